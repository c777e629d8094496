#include "codegen_support.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace nolu::tools {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError("cannot read " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ToolError("cannot read " + path.string());
  return bytes;
}

void write_if_changed(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in && old == bytes) return;
  }
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw ToolError("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) throw ToolError("cannot rename " + tmp.string() + ": " + ec.message());
}

std::string cpp_string_literal(std::string_view bytes) {
  std::string out = "\"";
  for (const unsigned char c : bytes) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '?':
        out += "\\?";
        break;  // no trigraphs
      default:
        if (c < 0x20 || c >= 0x7f) {
          // Always three octal digits, so a following digit never joins the escape.
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\%03o", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += "\"";
  return out;
}

void check_identifier(const std::string& name) {
  const bool ok =
      !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
      std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
  if (!ok) throw ToolError("not an identifier: '" + name + "'");
}

void check_namespace_name(const std::string& name) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = name.find("::", start);
    check_identifier(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
}

namespace {
std::string escape_make_path(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == ' ' || c == '#') out.push_back('\\');
    if (c == '$') out.push_back('$');
    out.push_back(c);
  }
  return out;
}
}  // namespace

std::string make_depfile(const std::filesystem::path& target,
                         const std::vector<std::filesystem::path>& deps) {
  std::ostringstream out;
  out << escape_make_path(target.generic_string()) << ":";
  for (const auto& dep : deps) out << " \\\n  " << escape_make_path(dep.generic_string());
  out << "\n";
  return out.str();
}

std::string Options::get(const std::string& name) const {
  for (const auto& [key, value] : values) {
    if (key == name) return value;
  }
  throw ToolError("missing option --" + name);
}

std::string Options::get_or(const std::string& name, const std::string& fallback) const {
  for (const auto& [key, value] : values) {
    if (key == name) return value;
  }
  return fallback;
}

Options parse_options(int argc, char** argv, const std::vector<std::string>& known) {
  Options options;
  for (int i = 1; i < argc; i += 2) {
    const std::string arg = argv[i];
    if (!arg.starts_with("--") || i + 1 >= argc)
      throw ToolError("expected --option value, got '" + arg + "'");
    const std::string name = arg.substr(2);
    if (std::find(known.begin(), known.end(), name) == known.end()) throw ToolError("unknown option " + arg);
    for (const auto& [key, value] : options.values) {
      if (key == name) throw ToolError("option " + arg + " given twice");
    }
    options.values.emplace_back(name, argv[i + 1]);
  }
  return options;
}

}  // namespace nolu::tools
