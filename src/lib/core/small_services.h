#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_paths.h"
#include "base/result.h"
#include "base/strict_json.h"

namespace nolu {

inline constexpr std::string_view kForeignIdentifier = "com.fendral.nolumoxle.global";
inline constexpr std::string_view kInlandIdentifier = "com.fendral.nolumoxle.cn";

/// The operating system as analytics reports it: {"os": "Linux", "osVersion": "6.1.0"}.
struct TrackOsInfo {
  std::string os;
  std::string os_version;
};
const strict_json::RecordSpec<TrackOsInfo>& record_spec(strict_json::Tag<TrackOsInfo>);

/// The first three numbers of a kernel release ("6.1.0-18-amd64" gives "6.1.0");
/// fewer when the release has fewer; "" when it does not start with a number.
std::string os_version_from_kernel_release(std::string_view release);
/// The running kernel's release from uname; nullopt when it cannot be read.
std::optional<std::string> read_kernel_release();
/// "Linux" and the version of the given release ("" when there is none); never null.
TrackOsInfo track_os_info(const std::optional<std::string>& kernel_release);

/// The locale the installer handed over: the first argument that is exactly
/// "--installer-locale=" and one of the global edition's two-letter codes.
std::optional<std::string> installer_launch_locale(const std::vector<std::string>& args);

/// Whether the edition of `identifier` offers `locale`: the global edition en, tw,
/// jp, kr, fr, de, es, pt, th; the domestic edition zh; no other identifier.
bool check_ui_locale(std::string_view identifier, std::string_view locale);

/// APPDATA/<identifier>/ui-locale.txt. Errors: "Unknown application identifier",
/// "APPDATA is unavailable" (unset, empty or not an absolute path).
Result<std::filesystem::path> ui_locale_path(std::string_view identifier, const EnvLookup& env);

/// Records the interface language for the installer and uninstaller: the two
/// bytes of the code, written to a temporary file that then replaces the file,
/// so a failed write leaves the previous file whole.
Status save_app_ui_locale(std::string_view identifier, std::string_view locale, const EnvLookup& env);

/// The saved locale, trimmed, when the edition of `identifier` offers it. Only
/// a small regular file counts: a link, FIFO or folder reads as no saved locale.
std::optional<std::string> read_ui_locale(std::string_view identifier, const EnvLookup& env);

}  // namespace nolu
