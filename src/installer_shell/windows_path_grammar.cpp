#include "installer_shell/windows_path_grammar.h"

#include "updater/unicode_trim.h"

namespace nolu::installer_shell::windows {

namespace {

bool is_any_separator(char c) { return c == '\\' || c == '/'; }

bool is_drive(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// What follows the first `count` components of `text`, from the separator
// after the last of them (so that a root stays visible).
std::string_view after_components(std::string_view text, int count, bool verbatim) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (at >= text.size()) return {};
      ++at;
    }
    while (at < text.size() && !(verbatim ? text[at] == '\\' : is_any_separator(text[at]))) ++at;
  }
  return text.substr(at);
}

// Consumes the prefix of `text`; returns its kind and the rest.
std::pair<PrefixKind, std::string_view> take_prefix(std::string_view text) {
  if (text.starts_with("\\\\?\\")) {
    const std::string_view rest = text.substr(4);
    if (rest.starts_with("UNC\\"))
      return {PrefixKind::verbatim_unc, after_components(rest.substr(4), 2, true)};
    if (is_drive(rest)) return {PrefixKind::verbatim_disk, rest.substr(2)};
    return {PrefixKind::verbatim, after_components(rest, 1, true)};
  }
  if (text.starts_with("\\\\.\\")) return {PrefixKind::device, after_components(text.substr(4), 1, false)};
  if (text.starts_with("\\\\")) return {PrefixKind::unc, after_components(text.substr(2), 2, false)};
  if (is_drive(text)) return {PrefixKind::disk, text.substr(2)};
  return {PrefixKind::none, text};
}

bool has_normal(const WindowsPath& path) {
  for (const PathComponent& part : path.components) {
    if (part.kind == ComponentKind::normal) return true;
  }
  return false;
}

}  // namespace

WindowsPath parse_windows_path(std::string_view text) {
  WindowsPath path;
  auto [prefix, rest] = take_prefix(text);
  path.prefix = prefix;
  const bool verbatim = prefix == PrefixKind::verbatim || prefix == PrefixKind::verbatim_unc ||
                        prefix == PrefixKind::verbatim_disk;
  const auto separates = [verbatim](char c) { return verbatim ? c == '\\' : is_any_separator(c); };
  path.has_root = prefix != PrefixKind::none && prefix != PrefixKind::disk;
  if (!rest.empty() && separates(rest.front())) {
    path.has_root = true;
    rest.remove_prefix(1);
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && !separates(rest[i])) continue;
    const std::string_view piece = rest.substr(start, i - start);
    start = i + 1;
    if (piece.empty()) continue;
    if (piece == ".") {
      if (verbatim) path.components.push_back({ComponentKind::current, "."});
      continue;
    }
    path.components.push_back(
        {piece == ".." ? ComponentKind::parent : ComponentKind::normal, std::string(piece)});
  }
  return path;
}

bool is_absolute(const WindowsPath& path) { return path.prefix != PrefixKind::none && path.has_root; }

Status check_install_path_safety(std::string_view text, const CanonicalLookup& canonical) {
  const WindowsPath path = parse_windows_path(text);
  if (!is_absolute(path)) return fail("INSTALL_PATH_NOT_ABSOLUTE");
  for (const PathComponent& part : path.components) {
    if (part.kind == ComponentKind::parent) return fail("INSTALL_PATH_PARENT_REFERENCE");
  }
  if (!has_normal(path)) return fail("INSTALL_PATH_ROOT");
  const std::optional<std::string> resolved = canonical ? canonical(text) : std::nullopt;
  if (!resolved) return ok_status();
  const WindowsPath final_path = parse_windows_path(*resolved);
  if (is_absolute(final_path) && !has_normal(final_path)) return fail("INSTALL_PATH_ROOT");
  return ok_status();
}

Status validate_install_path(std::string_view text, const CanonicalLookup& canonical) {
  if (updater::trim_white_space(text).empty()) return fail("INSTALL_PATH_INVALID");
  if (!is_absolute(parse_windows_path(text))) return fail("INSTALL_PATH_INVALID");
  if (text.find('\0') != std::string_view::npos || text.find('"') != std::string_view::npos)
    return fail("INSTALL_PATH_UNSUPPORTED_CHARACTERS");
  return check_install_path_safety(text, canonical);
}

}  // namespace nolu::installer_shell::windows
