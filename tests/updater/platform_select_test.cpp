#include "updater/platform_select.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

using Keys = std::vector<std::string>;

ReleaseManifestPlatform entry(const std::string& name) {
  return ReleaseManifestPlatform{parse_url("https://cdn.example/" + name).value(), "sig-" + name};
}

RemoteRelease static_release(const Keys& keys) {
  RemoteRelease release;
  release.version = parse_version("1.0.5").value();
  StaticRelease data;
  for (const auto& key : keys) data.platforms.emplace(key, entry(key));
  release.data = std::move(data);
  return release;
}

RemoteRelease dynamic_release() {
  RemoteRelease release;
  release.version = parse_version("1.0.5").value();
  release.data = DynamicRelease{entry("any")};
  return release;
}

Updater updater_with(std::optional<std::string> target = std::nullopt) {
  Updater updater;
  updater.arch = "x86_64";
  updater.target = std::move(target);
  return updater;
}

struct Recorder {
  std::vector<std::string> debug;
  bool debug_enabled = true;
  LogSink sink() {
    return LogSink{[this](LogLevel level) { return level != LogLevel::debug || debug_enabled; },
                   [this](LogLevel level, std::string_view text) {
                     if (level == LogLevel::debug) debug.emplace_back(text);
                   }};
  }
};

std::string searching(const std::string& key) {
  return "Searching for updater target '" + key + "' in release data";
}

struct SelectCase {
  const char* name;
  RemoteRelease release;
  std::optional<std::string> target;
  std::optional<PackageKind> kind;
  std::optional<std::string> chosen;  // the entry's name, or none when refused
  std::string error;
  Keys logged;
};

class SelectPlatform : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectPlatform, picks_the_entry_or_names_the_keys) {
  const auto& c = GetParam();
  Recorder log;
  const auto chosen = select_release_platform(updater_with(c.target), c.release, c.kind, log.sink());
  if (c.chosen) {
    ASSERT_TRUE(chosen.ok()) << format_updater_error(chosen.error());
    EXPECT_EQ(chosen.value(), entry(*c.chosen));
  } else {
    ASSERT_FALSE(chosen.ok());
    EXPECT_EQ(format_updater_error(chosen.error()), c.error);
  }
  EXPECT_EQ(log.debug, c.logged);
}

const std::string kOnlyWindowsKey =
    "None of the fallback platforms `[\"windows-x86_64\"]` were found in the response `platforms` object";

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectPlatform,
    testing::Values(
        SelectCase{
            "dynamic_unknown_kind", dynamic_release(), {}, {}, "any", "", {searching("windows-x86_64")}},
        SelectCase{"dynamic_nsis",
                   dynamic_release(),
                   {},
                   PackageKind::nsis,
                   "any",
                   "",
                   {searching("windows-x86_64-nsis")}},
        SelectCase{"dynamic_other_target", dynamic_release(), "linux-aarch64", {}, "any", "", {}},
        SelectCase{"static_fallback_key",
                   static_release({"windows-x86_64"}),
                   {},
                   PackageKind::nsis,
                   "windows-x86_64",
                   "",
                   {searching("windows-x86_64-nsis"), searching("windows-x86_64")}},
        SelectCase{"static_kind_key_first",
                   static_release({"windows-x86_64", "windows-x86_64-nsis"}),
                   {},
                   PackageKind::nsis,
                   "windows-x86_64-nsis",
                   "",
                   {searching("windows-x86_64-nsis")}},
        SelectCase{"static_unknown_kind_skips_kind_keys",
                   static_release({"windows-x86_64", "windows-x86_64-msi"}),
                   {},
                   {},
                   "windows-x86_64",
                   "",
                   {searching("windows-x86_64")}},
        SelectCase{
            "static_empty", static_release({}), {}, {}, {}, kOnlyWindowsKey, {searching("windows-x86_64")}},
        SelectCase{"static_only_linux",
                   static_release({"linux-x86_64"}),
                   {},
                   {},
                   {},
                   kOnlyWindowsKey,
                   {searching("windows-x86_64")}},
        SelectCase{"static_near_misses",
                   static_release({"Windows-x86_64", "windows-x86_64 ", "windows-x86-64"}),
                   {},
                   {},
                   {},
                   kOnlyWindowsKey,
                   {searching("windows-x86_64")}},
        SelectCase{
            "static_known_kind_lists_both",
            static_release({}),
            {},
            PackageKind::msi,
            {},
            "None of the fallback platforms `[\"windows-x86_64-msi\", \"windows-x86_64\"]` were found in the "
            "response `platforms` object",
            {searching("windows-x86_64-msi"), searching("windows-x86_64")}},
        SelectCase{"target_only_its_key",
                   static_release({"windows-x86_64"}),
                   "windows-x86_64-msi",
                   {},
                   {},
                   "the platform `windows-x86_64-msi` was not found in the response `platforms` object",
                   {}},
        SelectCase{"target_found",
                   static_release({"windows-x86_64", "custom"}),
                   "custom",
                   PackageKind::nsis,
                   "custom",
                   "",
                   {}},
        SelectCase{"empty_target",
                   static_release({"windows-x86_64"}),
                   "",
                   {},
                   {},
                   "the platform `` was not found in the response `platforms` object",
                   {}}),
    [](const testing::TestParamInfo<SelectCase>& info) { return info.param.name; });

TEST(SelectPlatform, builds_no_log_text_when_debug_is_off) {
  Recorder log;
  log.debug_enabled = false;
  ASSERT_TRUE(select_release_platform(updater_with(), dynamic_release(), {}, log.sink()).ok());
  EXPECT_TRUE(log.debug.empty());
  EXPECT_TRUE(select_release_platform(updater_with(), dynamic_release(), {}, LogSink{}).ok());
}

TEST(SelectPlatform, single_key_lookups) {
  EXPECT_EQ(release_download_url(dynamic_release(), "").value(), entry("any").url);
  EXPECT_EQ(release_signature(static_release({"k"}), "k").value(), "sig-k");
  const auto missing = release_signature(static_release({"k"}), "K");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), updater_error(UpdaterErrorKind::PlatformNotFound, "K"));
}

struct MarkerCase {
  const char* marker;
  std::optional<PackageKind> kind;
  const char* bundle_name;
};

class BundleMarker : public testing::TestWithParam<MarkerCase> {};

TEST_P(BundleMarker, maps_the_last_three_letters) {
  EXPECT_EQ(package_kind_from_marker(GetParam().marker), GetParam().kind) << GetParam().marker;
  EXPECT_EQ(bundle_type_name(package_kind_from_marker(GetParam().marker)), GetParam().bundle_name);
}

INSTANTIATE_TEST_SUITE_P(Cases, BundleMarker,
                         testing::Values(MarkerCase{"__NOLU_BUNDLE_KIND_MARK_DEB", PackageKind::deb, "deb"},
                                         MarkerCase{"__NOLU_BUNDLE_KIND_MARK_RPM", PackageKind::rpm, "rpm"},
                                         MarkerCase{"__NOLU_BUNDLE_KIND_MARK_APP", PackageKind::appimage,
                                                    "appimage"},
                                         MarkerCase{"__NOLU_BUNDLE_KIND_MARK_MSI", PackageKind::msi, "msi"},
                                         MarkerCase{"__NOLU_BUNDLE_KIND_MARK_NSS", PackageKind::nsis, "nsis"},
                                         MarkerCase{"__NOLU_BUNDLE_KIND_MARK_UNK", std::nullopt, "unknown"},
                                         MarkerCase{"__NOLU_BUNDLE_KIND_MARK_nss", std::nullopt, "unknown"},
                                         MarkerCase{"_NOLU_BUNDLE_KIND_MARK_NSS", std::nullopt, "unknown"},
                                         MarkerCase{"", std::nullopt, "unknown"}));

TEST(BundleMarker, this_build_names_no_package_kind) {
  EXPECT_EQ(std::strlen(kBundleTypeMarker), 27u);
  EXPECT_EQ(std::string(kBundleTypeMarker).substr(24), "UNK");
  EXPECT_EQ(running_package_kind(), std::nullopt);
}

}  // namespace
}  // namespace nolu::updater
