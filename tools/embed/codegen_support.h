#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nolu::tools {

/// A fault in the input of a build tool: reported as one line, the build stops.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The whole file as bytes; a ToolError naming the file when it cannot be read.
std::string read_file(const std::filesystem::path& path);

/// Writes the file only when its bytes differ, so unchanged outputs do not trigger rebuilds.
/// Written to a temporary beside it and renamed.
void write_if_changed(const std::filesystem::path& path, std::string_view bytes);

/// A C++ string literal holding exactly these bytes (escapes everything outside printable ASCII).
std::string cpp_string_literal(std::string_view bytes);

/// A C++ qualified namespace name such as "nolu::generated::companion"; ToolError otherwise.
void check_namespace_name(const std::string& name);

/// A C identifier fragment: letters, digits and "_" only; ToolError otherwise.
void check_identifier(const std::string& name);

/// A make-style dependency file: `target: dep dep ...`, spaces escaped.
/// A generated header: the tool's banner, one include and one declaration inside a namespace.
std::string generated_header(std::string_view tool, std::string_view include, const std::string& ns,
                             std::string_view declaration);

std::string make_depfile(const std::filesystem::path& target, const std::vector<std::filesystem::path>& deps);

/// Parses "--name value" pairs; every option must be known and given once.
struct Options {
  std::vector<std::pair<std::string, std::string>> values;
  std::string get(const std::string& name) const;  // ToolError when missing
  std::string get_or(const std::string& name, const std::string& fallback) const;
};
Options parse_options(int argc, char** argv, const std::vector<std::string>& known);

}  // namespace nolu::tools
