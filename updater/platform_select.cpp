#include "updater/platform_select.h"

#include <vector>

namespace nolu::updater {

// Kept in the binary as one run of bytes so that a packager can find and patch it.
[[gnu::used]] const char kBundleTypeMarker[28] = "__NOLU_BUNDLE_KIND_MARK_UNK";

namespace {

// The manifest's platform keys name the operating system the way the pages
// read them; Linux packages are published under the same key.
constexpr std::string_view kOsWord = "windows";

const ReleaseManifestPlatform* find_platform(const RemoteRelease& release, std::string_view key) {
  if (const auto* dynamic = std::get_if<DynamicRelease>(&release.data)) return &dynamic->platform;
  const auto& platforms = std::get<StaticRelease>(release.data).platforms;
  const auto found = platforms.find(std::string(key));
  return found == platforms.end() ? nullptr : &found->second;
}

UpdaterError platform_not_found(std::string_view key) {
  return updater_error(UpdaterErrorKind::PlatformNotFound, std::string(key));
}

}  // namespace

std::optional<PackageKind> package_kind_from_marker(std::string_view marker) {
  if (marker.size() != 27) return std::nullopt;
  const std::string_view letters = marker.substr(24);
  if (letters == "APP") return PackageKind::appimage;
  if (letters == "DEB") return PackageKind::deb;
  if (letters == "RPM") return PackageKind::rpm;
  if (letters == "MSI") return PackageKind::msi;
  if (letters == "NSS") return PackageKind::nsis;
  return std::nullopt;
}

std::optional<PackageKind> running_package_kind() {
  // Read through volatile so the compiler cannot fold in the built-in letters.
  char marker[sizeof kBundleTypeMarker - 1];
  const volatile char* source = kBundleTypeMarker;
  for (std::size_t i = 0; i < sizeof marker; ++i) marker[i] = source[i];
  return package_kind_from_marker(std::string_view(marker, sizeof marker));
}

std::string_view package_kind_name(PackageKind kind) {
  switch (kind) {
    case PackageKind::appimage:
      return "appimage";
    case PackageKind::deb:
      return "deb";
    case PackageKind::rpm:
      return "rpm";
    case PackageKind::msi:
      return "msi";
    case PackageKind::nsis:
      return "nsis";
  }
  return "unknown";
}

std::string_view bundle_type_name(std::optional<PackageKind> kind) {
  return kind ? package_kind_name(*kind) : "unknown";
}

UpdaterResult<Url> release_download_url(const RemoteRelease& release, std::string_view key) {
  const ReleaseManifestPlatform* platform = find_platform(release, key);
  if (!platform) return platform_not_found(key);
  return platform->url;
}

UpdaterResult<std::string> release_signature(const RemoteRelease& release, std::string_view key) {
  const ReleaseManifestPlatform* platform = find_platform(release, key);
  if (!platform) return platform_not_found(key);
  return platform->signature;
}

UpdaterResult<ReleaseManifestPlatform> select_release_platform(const Updater& updater,
                                                               const RemoteRelease& release,
                                                               std::optional<PackageKind> kind,
                                                               const LogSink& log) {
  auto lookup = [&release](std::string_view key) -> UpdaterResult<ReleaseManifestPlatform> {
    auto url = release_download_url(release, key);
    auto signature = release_signature(release, key);
    if (!url) return std::move(url).error();
    if (!signature) return std::move(signature).error();
    return ReleaseManifestPlatform{std::move(url).value(), std::move(signature).value()};
  };
  if (updater.target) return lookup(*updater.target);

  std::vector<std::string> candidates;
  const std::string os_arch = std::string(kOsWord) + '-' + updater.arch;
  if (kind) candidates.push_back(os_arch + '-' + std::string(package_kind_name(*kind)));
  candidates.push_back(os_arch);
  for (const std::string& key : candidates) {
    log_record(log, LogLevel::debug,
               [&] { return "Searching for updater target '" + key + "' in release data"; });
    if (auto found = lookup(key)) return found;
  }
  return no_fallback_platform(std::move(candidates));
}

}  // namespace nolu::updater
