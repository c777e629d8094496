#include "updater/release_manifest.h"

#include <string>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

Result<RemoteRelease> read(const std::string& text) {
  auto value = strict_json::parse(text);
  EXPECT_TRUE(value.ok()) << text << ": " << value.error();
  return parse_remote_release(value.ok() ? std::move(value).value() : strict_json::Value());
}

RemoteRelease accepted(const std::string& text) {
  auto release = read(text);
  EXPECT_TRUE(release.ok()) << text << ": " << release.error();
  return release.ok() ? std::move(release).value() : RemoteRelease{};
}

std::string semver_error(const char* text) { return parse_version(text).error(); }

struct RefusedCase {
  std::string json;
  std::string error;
};

class ManifestRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(ManifestRefused, names_the_first_fault) {
  const auto release = read(GetParam().json);
  ASSERT_FALSE(release.ok()) << GetParam().json;
  EXPECT_EQ(release.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestRefused,
    testing::Values(
        RefusedCase{"null", "invalid type: unit value, expected struct InnerRemoteRelease"},
        RefusedCase{"\"1.0.0\"", "invalid type: string \"1.0.0\", expected struct InnerRemoteRelease"},
        RefusedCase{"3", "invalid type: integer `3`, expected struct InnerRemoteRelease"},
        RefusedCase{"{}", "missing field `version`"},
        RefusedCase{R"({"url":"https://a/p","signature":"s"})", "missing field `version`"},
        RefusedCase{R"({"version":140})", "invalid type: integer `140`, expected a string"},
        RefusedCase{R"({"version":"V1.4.0","url":"https://a/p","signature":"s"})", semver_error("V1.4.0")},
        RefusedCase{R"({"version":" 1.4.0","url":"https://a/p","signature":"s"})", semver_error(" 1.4.0")},
        RefusedCase{R"({"version":"1.4","url":"https://a/p","signature":"s"})", semver_error("1.4")},
        RefusedCase{R"({"version":"v","url":"https://a/p","signature":"s"})", semver_error("")},
        RefusedCase{R"({"name":"1.4.0","version":"1.4.0"})", "duplicate field `version`"},
        RefusedCase{R"({"name":"Winter release","version":"1.4.0"})", semver_error("Winter release")},
        RefusedCase{R"({"version":"1.4.0"})", "the `url` field was not set on the updater response"},
        RefusedCase{R"({"version":"1.4.0","signature":"s"})",
                    "the `url` field was not set on the updater response"},
        RefusedCase{R"({"version":"1.4.0","url":"https://a/p"})",
                    "the `signature` field was not set on the updater response"},
        RefusedCase{R"({"version":"1.4.0","url":"https://a/p","signature":null})",
                    "the `signature` field was not set on the updater response"},
        RefusedCase{R"({"version":"1.4.0","url":7,"signature":"s"})",
                    "invalid type: integer `7`, expected a string representing an URL"},
        RefusedCase{R"({"url":7,"version":5})",
                    "invalid type: integer `7`, expected a string representing an URL"},
        RefusedCase{R"({"version":"1.4.0","url":"/p","signature":"s"})",
                    "relative URL without a base: \"/p\""},
        RefusedCase{R"({"version":"1.4.0","platforms":{},"url":"p"})", "relative URL without a base: \"p\""},
        RefusedCase{R"({"version":"1.4.0","url":"https://a/p","signature":true})",
                    "invalid type: boolean `true`, expected a string"},
        RefusedCase{R"({"version":"1.4.0","pub_date":1,"url":"https://a/p","signature":"s"})",
                    "invalid type: integer `1`, expected a string"},
        RefusedCase{R"({"version":"1.4.0","pub_date":"","url":"https://a/p","signature":"s"})",
                    "invalid value for `pub_date`: " + parse_rfc3339("").error()},
        RefusedCase{R"({"version":"1.4.0","pub_date":"2024-05-06","url":"https://a/p","signature":"s"})",
                    "invalid value for `pub_date`: " + parse_rfc3339("2024-05-06").error()},
        RefusedCase{R"({"version":"1.4.0","platforms":[]})", "invalid type: sequence, expected a map"},
        RefusedCase{R"({"version":"1.4.0","platforms":{"windows-x86_64":"https://a/p"}})",
                    "invalid type: string \"https://a/p\", expected struct ReleaseManifestPlatform"},
        RefusedCase{R"({"version":"1.4.0","platforms":{"windows-x86_64":{"url":"https://a/p"}}})",
                    "missing field `signature`"},
        RefusedCase{R"({"version":"1.4.0","platforms":{"windows-x86_64":{}}})", "missing field `url`"},
        RefusedCase{R"({"version":"1.4.0","platforms":{"windows-x86_64":{"url":null,"signature":"s"}}})",
                    "invalid type: unit value, expected a string representing an URL"},
        RefusedCase{
            R"({"version":"1.4.0","platforms":{"windows-x86_64":{"url":"https://a/p","signature":null}}})",
            "invalid type: unit value, expected a string"},
        RefusedCase{R"({"version":"1.4.0","platforms":{"windows-x86_64":["https://a/p"]}})",
                    "invalid length 1, expected struct ReleaseManifestPlatform with 2 elements"},
        RefusedCase{R"({"version":"1.4.0","platforms":{"windows-x86_64":["https://a/p","s","x"]}})",
                    "invalid length 3, expected fewer elements in array"},
        RefusedCase{R"({"version":"1.4.0","platforms":{"windows-x86_64":[null,"s"]}})",
                    "invalid type: unit value, expected a string representing an URL"},
        RefusedCase{R"(["1.4.0",null,null,null,"https://a/p"])",
                    "invalid length 5, expected struct InnerRemoteRelease with 6 elements"},
        RefusedCase{R"(["1.4.0",null,null,null,"https://a/p","s",null])",
                    "invalid length 7, expected fewer elements in array"},
        RefusedCase{R"([])", "invalid length 0, expected struct InnerRemoteRelease with 6 elements"},
        RefusedCase{R"([null])", "invalid type: unit value, expected a string"},
        RefusedCase{R"(["1.4.0",null,null,null,null,null])",
                    "the `url` field was not set on the updater response"}));

TEST(Manifest, keyed_document_with_top_level_package_is_dynamic) {
  const RemoteRelease r = accepted(
      R"({"version":"vv1.4.0","url":"HTTPS://Cdn.Example/pkg","signature":"c2ln","force_manual_download":true,
          "min_ota_client_version":"9.9.9","extra":{"deep":[1,2]}})");
  EXPECT_EQ(version_text(r.version), "1.4.0");
  EXPECT_FALSE(r.notes);
  EXPECT_FALSE(r.pub_date);
  const auto* dynamic = std::get_if<DynamicRelease>(&r.data);
  ASSERT_TRUE(dynamic);
  EXPECT_EQ(url_text(dynamic->platform.url), "https://cdn.example/pkg");
  EXPECT_EQ(dynamic->platform.signature, "c2ln");
}

TEST(Manifest, name_stands_in_for_version) {
  EXPECT_EQ(version_text(accepted(R"({"name":"1.4.0","url":"https://a/p","signature":"s"})").version),
            "1.4.0");
}

TEST(Manifest, platforms_decide_alone_and_may_be_empty) {
  const RemoteRelease r = accepted(R"({"version":"1.0.5","platforms":{
      "windows-x86_64":{"signature":"s1","url":"https://a/x64","other":0},
      "linux-x86_64":["https://a/linux","s2"]},"url":"https://a/top","signature":"top"})");
  const auto* fixed = std::get_if<StaticRelease>(&r.data);
  ASSERT_TRUE(fixed);
  ASSERT_EQ(fixed->platforms.size(), 2u);
  EXPECT_EQ(url_text(fixed->platforms.at("windows-x86_64").url), "https://a/x64");
  EXPECT_EQ(fixed->platforms.at("linux-x86_64").signature, "s2");

  const RemoteRelease empty = accepted(R"({"version":"1.0.5","platforms":{}})");
  ASSERT_TRUE(std::holds_alternative<StaticRelease>(empty.data));
  EXPECT_TRUE(std::get<StaticRelease>(empty.data).platforms.empty());

  EXPECT_TRUE(std::holds_alternative<DynamicRelease>(
      accepted(R"({"version":"1.0.5","platforms":null,"url":"https://a/p","signature":"s"})").data));
}

struct NotesCase {
  const char* notes;  // the JSON text after "notes":, or nullptr for no key
  std::optional<std::string> expected;
};

class ManifestNotes : public testing::TestWithParam<NotesCase> {};

TEST_P(ManifestNotes, only_a_string_becomes_notes) {
  std::string json = R"({"version":"1.0.5","url":"https://a/p","signature":"s")";
  if (GetParam().notes) json += std::string(",\"notes\":") + GetParam().notes;
  EXPECT_EQ(accepted(json + "}").notes, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ManifestNotes,
                         testing::Values(NotesCase{nullptr, std::nullopt}, NotesCase{"null", std::nullopt},
                                         NotesCase{"\"\"", ""}, NotesCase{"\"Fixes\\nmore\"", "Fixes\nmore"},
                                         NotesCase{R"({"en":"Fixes","zh-cn":"修复"})", std::nullopt},
                                         NotesCase{"[1]", std::nullopt}, NotesCase{"7", std::nullopt}));

TEST(Manifest, publication_date_keeps_its_offset) {
  const RemoteRelease r = accepted(
      R"({"version":"1.0.5","pub_date":"2026-01-15T08:30:00.25+08:00","url":"https://a/p","signature":"s"})");
  ASSERT_TRUE(r.pub_date);
  EXPECT_EQ(r.pub_date->offset_seconds, 8 * 3600);
  EXPECT_EQ(r.pub_date->nanosecond, 250'000'000u);
  EXPECT_FALSE(
      accepted(R"({"version":"1.0.5","pub_date":null,"url":"https://a/p","signature":"s"})").pub_date);
}

TEST(Manifest, positional_document_reads_by_slot) {
  const RemoteRelease r = accepted(R"(["v1.4.0",null,null,null,"https://a/p","s"])");
  EXPECT_EQ(version_text(r.version), "1.4.0");
  ASSERT_TRUE(std::holds_alternative<DynamicRelease>(r.data));
  EXPECT_EQ(std::get<DynamicRelease>(r.data).platform.signature, "s");

  const RemoteRelease full = accepted(
      R"(["1.4.0","notes","2024-05-06T07:08:09Z",{"windows-x86_64":["https://a/p","s"]},null,null])");
  EXPECT_EQ(full.notes, "notes");
  EXPECT_TRUE(full.pub_date);
  EXPECT_TRUE(std::holds_alternative<StaticRelease>(full.data));
}

TEST(Manifest, parse_release_version_strips_only_lower_case_v) {
  EXPECT_EQ(version_text(parse_release_version(strict_json::Value("vvv2.0.0-rc.1")).value()), "2.0.0-rc.1");
  EXPECT_FALSE(parse_release_version(strict_json::Value("V2.0.0")).ok());
  EXPECT_EQ(parse_release_version(strict_json::Value(nullptr)).error(),
            "invalid type: unit value, expected a string");
}

TEST(Manifest, diagnostic_rendering_names_the_fields_in_order) {
  const std::string text = describe_remote_release(accepted(
      R"({"version":"1.0.5","notes":"n","pub_date":"2024-05-06T07:08:09Z","url":"https://a/p","signature":"s"})"));
  EXPECT_EQ(text,
            "RemoteRelease { version: 1.0.5, notes: Some(\"n\"), pub_date: Some(2024-05-06T07:08:09Z), data: "
            "Dynamic(ReleaseManifestPlatform { url: \"https://a/p\", signature: \"s\" }) }");
}

}  // namespace
}  // namespace nolu::updater
