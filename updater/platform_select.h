#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "updater/release_manifest.h"
#include "updater/updater_builder.h"
#include "updater/updater_error.h"
#include "updater/updater_log.h"

// Which package of a release this build installs.
namespace nolu::updater {

/// The kind of package that installed the running build.
enum class PackageKind { appimage, deb, rpm, msi, nsis };

/// The 27-byte bundle-type marker embedded in the program; a packager may
/// rewrite its last three letters. This build carries "UNK": no kind.
extern const char kBundleTypeMarker[28];

/// The kind named by a marker's last three letters ("APP", "DEB", "RPM",
/// "MSI", "NSS"); none for any other ending or a marker not 27 bytes long.
std::optional<PackageKind> package_kind_from_marker(std::string_view marker);

/// The kind of the running build, from the embedded marker.
std::optional<PackageKind> running_package_kind();

/// The kind's word in platform keys: "appimage", "deb", "rpm", "msi", "nsis".
std::string_view package_kind_name(PackageKind kind);

/// The bundle name of the endpoint templates: the kind's word, or "unknown".
std::string_view bundle_type_name(std::optional<PackageKind> kind);

/// A key's entry: Dynamic data answers every key; Static data only its exact
/// key, else PlatformNotFound naming it.
UpdaterResult<Url> release_download_url(const RemoteRelease& release, std::string_view key);
UpdaterResult<std::string> release_signature(const RemoteRelease& release, std::string_view key);

/// The download URL and signature to install. A custom target (even empty)
/// is the only key tried; otherwise "windows-<arch>-<kind>" (when the kind is
/// known) and then "windows-<arch>", each announced with a debug record, and
/// NoFallbackPlatform listing them when none is present.
UpdaterResult<ReleaseManifestPlatform> select_release_platform(const Updater& updater,
                                                               const RemoteRelease& release,
                                                               std::optional<PackageKind> kind,
                                                               const LogSink& log);

}  // namespace nolu::updater
