// Embeds a web build folder into a program: every file Brotli-compressed into
// one blob linked with .incbin, plus a sorted key/offset/size index that forms a
// framework::AssetTable. File bytes never become C arrays, so compiling the
// index stays instant whatever the size of the fonts and images.
//
//   nolu_asset_embedder --input DIR --output-dir DIR --name NAME --namespace NS [--depfile FILE]
//
// Writes NAME_embedded_assets.bin, NAME_embedded_assets.S, NAME_embedded_assets.h and
// NAME_embedded_assets.cpp; the header declares `const ::nolu::framework::AssetTable& NS::embedded_assets()`.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <brotli/encode.h>

#include "codegen_support.h"

namespace fs = std::filesystem;
using nolu::tools::ToolError;

namespace {

struct InputFile {
  std::string key;  // "/" + path below the input folder, forward slashes
  fs::path path;
  std::string compressed;
  std::size_t original_size = 0;
};

struct Compression {
  int quality;
  int window_bits;
  BrotliEncoderMode mode;
};

std::string lower_extension(const fs::path& path) {
  std::string ext = path.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Formats that are compressed already gain nothing from the slow top quality;
// everything else gets it, with a larger window for large files.
Compression compression_for(const fs::path& path, std::size_t size) {
  const std::string ext = lower_extension(path);
  static const std::vector<std::string> kPacked = {"png",  "jpg",   "jpeg", "webp", "gif", "avif",
                                                   "woff", "woff2", "mp3",  "mp4",  "ogg", "zip"};
  static const std::vector<std::string> kText = {"html", "htm", "js",  "mjs", "css", "json",
                                                 "map",  "svg", "txt", "ts",  "xml"};
  const int window_bits = size > (4u << 20) ? 24 : BROTLI_DEFAULT_WINDOW;
  const BrotliEncoderMode mode =
      (ext == "woff" || ext == "woff2" || ext == "ttf" || ext == "otf") ? BROTLI_MODE_FONT
      : std::find(kText.begin(), kText.end(), ext) != kText.end()       ? BROTLI_MODE_TEXT
                                                                        : BROTLI_MODE_GENERIC;
  if (std::find(kPacked.begin(), kPacked.end(), ext) != kPacked.end()) return {5, window_bits, mode};
  return {BROTLI_MAX_QUALITY, window_bits, mode};
}

std::string compress(const std::string& bytes, const Compression& how, const std::string& key) {
  std::size_t out_size = std::max<std::size_t>(BrotliEncoderMaxCompressedSize(bytes.size()), 64);
  std::string out(out_size, '\0');
  const bool ok = BrotliEncoderCompress(how.quality, how.window_bits, how.mode, bytes.size(),
                                        reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  if (!ok) throw ToolError("brotli could not compress " + key);
  out.resize(out_size);
  return out;
}

std::vector<InputFile> collect_files(const fs::path& root) {
  if (!fs::is_directory(root)) throw ToolError("web build folder not found: " + root.string());
  std::vector<InputFile> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = entry.symlink_status();
    if (fs::is_directory(status)) continue;
    // Only plain files: a link could pull something from outside the build into the program.
    if (!fs::is_regular_file(status)) throw ToolError("not a regular file: " + entry.path().string());
    const std::string relative = fs::relative(entry.path(), root).generic_string();
    if (relative.find('\\') != std::string::npos) {
      throw ToolError("a backslash in a file name cannot be served: " + entry.path().string());
    }
    files.push_back({"/" + relative, entry.path(), {}, 0});
  }
  std::sort(files.begin(), files.end(), [](const InputFile& a, const InputFile& b) { return a.key < b.key; });
  const bool has_index =
      std::any_of(files.begin(), files.end(), [](const InputFile& f) { return f.key == "/index.html"; });
  if (!has_index) throw ToolError("web build folder has no index.html: " + root.string());
  return files;
}

void compress_all(std::vector<InputFile>& files) {
  std::atomic<std::size_t> next{0};
  std::vector<std::string> errors(files.size());
  const auto worker = [&] {
    for (std::size_t i = next++; i < files.size(); i = next++) {
      try {
        const std::string bytes = nolu::tools::read_file(files[i].path);
        files[i].original_size = bytes.size();
        files[i].compressed = compress(bytes, compression_for(files[i].path, bytes.size()), files[i].key);
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    }
  };
  const unsigned count = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 16);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < count; ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  for (const std::string& error : errors) {
    if (!error.empty()) throw ToolError(error);
  }
}

std::string assembler_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::string assembler_source(const std::string& symbol, const fs::path& blob) {
  std::ostringstream out;
  out << "/* Generated by nolu_asset_embedder. Do not edit. */\n"
      << "  .section .rodata." << symbol << ",\"a\",@progbits\n"
      << "  .balign 16\n"
      << "  .globl " << symbol << "\n"
      << "  .hidden " << symbol << "\n"
      << "  .type " << symbol << ", @object\n"
      << symbol << ":\n"
      << "  .incbin " << assembler_string(blob.string()) << "\n"
      << "  .size " << symbol << ", . - " << symbol << "\n"
      << "  .section .note.GNU-stack,\"\",@progbits\n";
  return out.str();
}

std::string header_source(const std::string& ns) {
  return nolu::tools::generated_header("nolu_asset_embedder", "framework/asset_table.h", ns,
                                       "/// The embedded web interface, sorted by key.\n"
                                       "const ::nolu::framework::AssetTable& embedded_assets();");
}

std::string index_source(const std::string& name, const std::string& ns, const std::string& symbol,
                         const std::vector<InputFile>& files) {
  std::ostringstream out;
  out << "// Generated by nolu_asset_embedder. Do not edit.\n"
      << "#include \"" << name << "_embedded_assets.h\"\n\n"
      << "#include <iterator>\n"
      << "#include <string_view>\n\n"
      << "extern \"C\" const unsigned char " << symbol << "[];\n\n"
      << "namespace " << ns << " {\n"
      << "namespace {\n\n"
      << "using namespace std::string_view_literals;\n\n"
      << "// key, compressed bytes, compressed size, original size\n"
      << "const ::nolu::framework::AssetEntry kEntries[] = {\n";
  std::size_t offset = 0;
  for (const InputFile& file : files) {
    out << "    {" << nolu::tools::cpp_string_literal(file.key) << "sv, " << symbol << " + " << offset << ", "
        << file.compressed.size() << ", " << file.original_size << "},\n";
    offset += file.compressed.size();
  }
  out << "};\n\n"
      << "}  // namespace\n\n"
      << "const ::nolu::framework::AssetTable& embedded_assets() {\n"
      << "  static const ::nolu::framework::AssetTable table{kEntries, std::size(kEntries)};\n"
      << "  return table;\n"
      << "}\n\n"
      << "}  // namespace " << ns << "\n";
  return out.str();
}

int run(int argc, char** argv) {
  const auto options =
      nolu::tools::parse_options(argc, argv, {"input", "output-dir", "name", "namespace", "depfile"});
  const fs::path input = fs::absolute(options.get("input"));
  const fs::path output_dir = fs::absolute(options.get("output-dir"));
  const std::string name = options.get("name");
  const std::string ns = options.get("namespace");
  nolu::tools::check_identifier(name);
  nolu::tools::check_namespace_name(ns);
  const std::string symbol = "nolu_embedded_" + name + "_assets";

  const auto started = std::chrono::steady_clock::now();
  std::vector<InputFile> files = collect_files(input);
  compress_all(files);

  std::string blob;
  std::size_t original_total = 0;
  for (const InputFile& file : files) {
    blob += file.compressed;
    original_total += file.original_size;
  }

  const fs::path blob_path = output_dir / (name + "_embedded_assets.bin");
  nolu::tools::write_if_changed(blob_path, blob);
  nolu::tools::write_if_changed(output_dir / (name + "_embedded_assets.S"),
                                assembler_source(symbol, blob_path));
  nolu::tools::write_if_changed(output_dir / (name + "_embedded_assets.h"), header_source(ns));
  nolu::tools::write_if_changed(output_dir / (name + "_embedded_assets.cpp"),
                                index_source(name, ns, symbol, files));

  const std::string depfile = options.get_or("depfile", "");
  if (!depfile.empty()) {
    std::vector<fs::path> deps{input};
    for (const InputFile& file : files) deps.push_back(file.path);
    nolu::tools::write_if_changed(depfile, nolu::tools::make_depfile(blob_path, deps));
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "embedded %zu assets from %s: %zu bytes, %zu compressed (%.1f%%), in %.2f s\n", files.size(),
      input.string().c_str(), original_total, blob.size(),
      original_total ? 100.0 * static_cast<double>(blob.size()) / static_cast<double>(original_total) : 0.0,
      seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "nolu_asset_embedder: " << e.what() << "\n";
    return 1;
  }
}
