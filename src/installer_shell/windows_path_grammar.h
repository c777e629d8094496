#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// The Windows build's install path rules, kept as pure functions over text so
// that they stay tested on every platform.
namespace nolu::installer_shell::windows {

enum class PrefixKind { none, disk, unc, verbatim, verbatim_unc, verbatim_disk, device };
enum class ComponentKind { current, parent, normal };

struct PathComponent {
  ComponentKind kind = ComponentKind::normal;
  std::string text;
};

struct WindowsPath {
  PrefixKind prefix = PrefixKind::none;
  bool has_root = false;
  std::vector<PathComponent> components;
};

/// Splits a path by the Windows grammar: prefix (C:, \\server\share, \\?\name,
/// \\?\UNC\server\share, \\?\C:, \\.\name), root, then components; "\" and "/"
/// separate, only "\" after a verbatim prefix.
WindowsPath parse_windows_path(std::string_view text);

/// A prefix and a root; every prefix but a drive carries its root.
bool is_absolute(const WindowsPath& path);

/// The system's final path of an existing file or folder (links and
/// junctions resolved, verbatim form), or nothing when it cannot be had.
using CanonicalLookup = std::function<std::optional<std::string>(std::string_view)>;

Status check_install_path_safety(std::string_view path, const CanonicalLookup& canonical);
Status validate_install_path(std::string_view text, const CanonicalLookup& canonical);

}  // namespace nolu::installer_shell::windows
