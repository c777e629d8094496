#pragma once

// What the fuzz targets share: the input as text, argument lists, a check
// that stops the run with its reason, and a private folder for targets whose
// parser reads files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace nolu::fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// The parts of `text` between `separator` bytes (an argument list: NUL, as argv can hold none).
inline std::vector<std::string> split(std::string_view text, char separator = '\0') {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

/// A property that must hold: its failure ends the run as a crash, so that libFuzzer keeps the input.
[[noreturn]] inline void failed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
  std::abort();
}
#define NOLU_FUZZ_CHECK(condition) ((condition) ? void() : ::nolu::fuzz::failed(#condition, __FILE__, __LINE__))

/// A folder of this process under the temporary folder. libFuzzer ends a run without exit
/// handlers, so tools/fuzz.sh gives every run a TMPDIR of its own and removes it afterwards.
inline const std::filesystem::path& private_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "nolu-fuzz.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) failed("a private temporary folder", __FILE__, __LINE__);
    return std::filesystem::path(pattern);
  }();
  return folder;
}

/// Replaces the file's bytes.
inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) failed("writing the input to a file", __FILE__, __LINE__);
}

}  // namespace nolu::fuzz
