#include "updater/config.h"

#include <string>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

const char kInsecure[] = "The configured updater endpoint must use a secure protocol like `https`.";

Result<Config> read(const std::string& text) {
  auto value = strict_json::parse(text);
  EXPECT_TRUE(value.ok()) << text << ": " << value.error();
  return read_updater_config(value.ok() ? value.value() : strict_json::Value());
}

struct RefusedCase {
  const char* json;
  const char* error;
};

class ConfigRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(ConfigRefused, names_the_first_fault) {
  const auto config = read(GetParam().json);
  ASSERT_FALSE(config.ok()) << GetParam().json;
  EXPECT_EQ(config.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigRefused,
    testing::Values(
        RefusedCase{"null", "invalid type: null, expected struct Config"},
        RefusedCase{"\"k\"", "invalid type: string \"k\", expected struct Config"},
        RefusedCase{"5", "invalid type: integer `5`, expected struct Config"},
        RefusedCase{"{}", "missing field `pubkey`"},
        RefusedCase{"{\"pubKey\":\"k\"}", "missing field `pubkey`"},
        RefusedCase{"{\"pubkey\":7}", "invalid type: integer `7`, expected a string"},
        RefusedCase{"{\"pubkey\":\"k\",\"dangerousAcceptInvalidCerts\":null}",
                    "invalid type: null, expected a boolean"},
        RefusedCase{
            "{\"pubkey\":\"k\",\"dangerous-accept-invalid-certs\":true,\"dangerousAcceptInvalidCerts\":true}",
            "duplicate field `dangerousAcceptInvalidCerts`"},
        RefusedCase{"{\"pubkey\":\"k\",\"dangerous-insecure-transport-protocol\":false,"
                    "\"dangerousInsecureTransportProtocol\":\"yes\"}",
                    "duplicate field `dangerousInsecureTransportProtocol`"},
        RefusedCase{"{\"pubkey\":\"k\",\"endpoints\":\"https://a/\"}",
                    "invalid type: string \"https://a/\", expected a sequence"},
        RefusedCase{"{\"pubkey\":\"k\",\"endpoints\":null}", "invalid type: null, expected a sequence"},
        RefusedCase{"{\"pubkey\":\"k\",\"endpoints\":[5]}",
                    "invalid type: integer `5`, expected a string representing an URL"},
        RefusedCase{"{\"pubkey\":\"k\",\"endpoints\":[\"update/latest.json\"]}",
                    "relative URL without a base: \"update/latest.json\""},
        RefusedCase{"{\"pubkey\":\"k\",\"endpoints\":[\"https://exa mple/\\\"x\\\\\"]}",
                    "invalid domain character: \"https://exa mple/\\\"x\\\\\""},
        RefusedCase{"{\"pubkey\":\"k\",\"endpoints\":[\"http://a/\"]}", kInsecure},
        RefusedCase{"{\"pubkey\":\"k\",\"endpoints\":[\"https://a/\",\"http://b/\"]}", kInsecure},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":true}",
                    "invalid type: boolean `true`, expected struct WindowsConfig"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"installMode\":\"Passive\"}}",
                    "unknown variant `Passive`, expected one of `basicUi`, `quiet`, `passive`"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"installMode\":{\"quiet\":null,\"passive\":null}}}",
                    "invalid value: map, expected map with a single key"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"installMode\":{}}}",
                    "invalid value: map, expected map with a single key"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"installMode\":{\"quiet\":1}}}",
                    "invalid type: integer `1`, expected unit"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"installMode\":{\"loud\":null}}}",
                    "unknown variant `loud`, expected one of `basicUi`, `quiet`, `passive`"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"installMode\":null}}",
                    "invalid type: null, expected string or map"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"installMode\":[\"quiet\"]}}",
                    "invalid type: sequence, expected string or map"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"install-mode\":\"quiet\",\"installMode\":\"quiet\"}}",
                    "duplicate field `installMode`"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"installer-args\":[],\"installerArgs\":[]}}",
                    "duplicate field `installerArgs`"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"installerArgs\":null}}",
                    "invalid type: null, expected a sequence"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":{\"installerArgs\":[\"/S\",1]}}",
                    "invalid type: integer `1`, expected a string"},
        RefusedCase{"{\"pubkey\":\"k\",\"windows\":[[],\"quiet\",3]}",
                    "invalid length 3, expected fewer elements in array"},
        // Keys are taken in ascending byte order: "endpoints" before "pubkey".
        RefusedCase{"{\"pubkey\":1,\"endpoints\":2}", "invalid type: integer `2`, expected a sequence"},
        RefusedCase{"[false,false,false,[],\"k\"]",
                    "invalid length 5, expected struct Config with 6 elements"},
        RefusedCase{"[false,false,false,[]]", "invalid length 4, expected struct Config with 6 elements"},
        RefusedCase{"[]", "invalid length 4, expected struct Config with 6 elements"},
        RefusedCase{"[false,false,false,[],\"k\",null,1]",
                    "invalid length 7, expected fewer elements in array"},
        RefusedCase{"[1,false,false,[],\"k\",null,1]", "invalid type: integer `1`, expected a boolean"},
        RefusedCase{"[false,false,false,[\"http://a/\"],\"k\",null]", kInsecure}));

TEST(Config, only_pubkey_gives_the_defaults) {
  const auto config = read("{\"pubkey\":\"RWQ=\"}");
  ASSERT_TRUE(config.ok()) << config.error();
  Config expected;
  expected.pubkey = "RWQ=";
  EXPECT_EQ(config.value(), expected);
  EXPECT_FALSE(config.value().dangerous_insecure_transport_protocol);
  EXPECT_TRUE(config.value().endpoints.empty());
  EXPECT_FALSE(config.value().windows);
}

TEST(Config, array_form_equals_the_object_form) {
  const auto array = read("[false,false,false,[],\"k\",null]");
  ASSERT_TRUE(array.ok()) << array.error();
  EXPECT_EQ(array.value(), read("{\"pubkey\":\"k\"}").value());
}

TEST(Config, reads_every_field_in_both_key_spellings) {
  const auto config = read(R"({
    "dangerous-insecure-transport-protocol": true,
    "dangerousAcceptInvalidCerts": true,
    "dangerous-accept-invalid-hostnames": true,
    "endpoints": ["http://b.example/x", "HTTPS://A.example/{{target}}", "https://a.example/"],
    "pubkey": "",
    "dangerous_accept_invalid_certs": "ignored",
    "Pubkey": 5,
    "windows": {"installer-args": ["/S", "", "/D=C:\\x"], "install-mode": "basicUi", "other": 1}
  })");
  ASSERT_TRUE(config.ok()) << config.error();
  const Config& c = config.value();
  EXPECT_TRUE(c.dangerous_insecure_transport_protocol);
  EXPECT_TRUE(c.dangerous_accept_invalid_certs);
  EXPECT_TRUE(c.dangerous_accept_invalid_hostnames);
  ASSERT_EQ(c.endpoints.size(), 3u);
  EXPECT_EQ(url_text(c.endpoints[0]), "http://b.example/x");
  EXPECT_EQ(url_text(c.endpoints[1]), "https://a.example/%7B%7Btarget%7D%7D");
  EXPECT_EQ(c.pubkey, "");
  ASSERT_TRUE(c.windows);
  EXPECT_EQ(c.windows->installer_args, (std::vector<std::string>{"/S", "", "/D=C:\\x"}));
  EXPECT_EQ(c.windows->install_mode, WindowsUpdateInstallMode::basic_ui);
}

struct WindowsCase {
  const char* windows;
  std::optional<WindowsConfig> expected;
};

class ConfigWindows : public testing::TestWithParam<WindowsCase> {};

TEST_P(ConfigWindows, reads_the_windows_options) {
  const auto config = read(std::string("{\"pubkey\":\"k\",\"windows\":") + GetParam().windows + "}");
  ASSERT_TRUE(config.ok()) << GetParam().windows << ": " << config.error();
  EXPECT_EQ(config.value().windows, GetParam().expected) << GetParam().windows;
}

using enum WindowsUpdateInstallMode;

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigWindows,
    testing::Values(WindowsCase{"null", std::nullopt}, WindowsCase{"{}", WindowsConfig{{}, passive}},
                    WindowsCase{"[]", WindowsConfig{{}, passive}},
                    WindowsCase{"[[\"/a\"]]", WindowsConfig{{"/a"}, passive}},
                    WindowsCase{"[[], \"quiet\"]", WindowsConfig{{}, quiet}},
                    WindowsCase{"{\"installMode\":{\"quiet\":null}}", WindowsConfig{{}, quiet}},
                    WindowsCase{"{\"installMode\":\"passive\"}", WindowsConfig{{}, passive}},
                    WindowsCase{"{\"installerArgs\":[\"b\",\"a\",\"b\"]}",
                                WindowsConfig{{"b", "a", "b"}, passive}}));

TEST(Config, transport_rule) {
  auto urls = [](std::initializer_list<const char*> texts) {
    std::vector<Url> out;
    for (const char* t : texts) out.push_back(parse_url(t).value());
    return out;
  };
  EXPECT_TRUE(check_endpoint_transport({}, false).ok());
  EXPECT_TRUE(check_endpoint_transport(urls({"HTTPS://a/", "https://b/"}), false).ok());
  EXPECT_TRUE(check_endpoint_transport(urls({"http://a/", "ftp://b/"}), true).ok());
  const auto refused = check_endpoint_transport(urls({"https://a/", "wss://b/"}), false);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, UpdaterErrorKind::InsecureEndpoint);
}

}  // namespace
}  // namespace nolu::updater
