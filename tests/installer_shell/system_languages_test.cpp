// The preferred interface languages: the list splitter, the choice between
// the registry and the system, and the registry value on a temporary store.
#include "installer_shell/system_languages.h"

#include <fstream>

#include <gtest/gtest.h>

#include "installer_shell/registry_languages.h"
#include "installer_shell/shell_log_fixture.h"

namespace nolu::installer_shell {
namespace {

namespace fs = std::filesystem;
using Languages = std::vector<std::string>;

TEST(SplitLanguageList, Pieces) {
  struct Case {
    std::string name;
    std::u16string units;
    Languages expected;
  };
  const std::vector<Case> cases = {
      {"multi-string", std::u16string(u"fr-FR\0en-US\0\0", 13), {"fr-FR", "en-US"}},
      {"last piece without NUL", std::u16string(u"ja-JP\0en", 8), {"ja-JP", "en"}},
      {"only empty texts", std::u16string(u"\0\0\0", 3), {}},
      {"nothing", u"", {}},
      {"repeats kept", std::u16string(u"en-US\0en-US\0", 12), {"en-US", "en-US"}},
      {"unpaired high surrogate dropped", std::u16string(u"de\0x\xD800y\0th", 9), {"de", "th"}},
      {"unpaired low surrogate dropped", std::u16string(u"\xDC00\0ko", 4), {"ko"}},
      {"pair decoded", std::u16string(u"a\xD83D\xDE00", 3), {"a\xF0\x9F\x98\x80"}},
      {"nothing trimmed or folded", std::u16string(u" Zh-CN \0", 8), {" Zh-CN "}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_language_list(c.units), c.expected) << c.name;
}

TEST(PreferredLanguages, RegistryAloneWhenItNamesOne) {
  int system_asked = 0;
  const auto system = [&] {
    ++system_asked;
    return Languages{"de-DE"};
  };
  EXPECT_EQ(preferred_system_ui_languages(std::u16string(u"fr-FR\0en-US\0\0", 13), system),
            (Languages{"fr-FR", "en-US"}));
  EXPECT_EQ(system_asked, 0);
  EXPECT_EQ(preferred_system_ui_languages(std::nullopt, system), Languages{"de-DE"});
  EXPECT_EQ(preferred_system_ui_languages(std::u16string(u"\0\0", 2), system), Languages{"de-DE"});
  EXPECT_EQ(preferred_system_ui_languages(std::nullopt, [] { return Languages{}; }), Languages{});
}

TEST(PreferredLanguages, LogLine) {
  EXPECT_EQ(preferred_languages_log_line({"ja", "en-US"}), R"(system preferred languages=["ja", "en-US"])");
  EXPECT_EQ(preferred_languages_log_line({}), "system preferred languages=[]");
}

using RegistryStore = testing_support::ShellLogFixture;

TEST_F(RegistryStore, LanguagesValueOfTheUserProfile) {
  const fs::path hive = root_ / "NoluMoxleRegistry" / "HKEY_CURRENT_USER.json";
  const auto store = [&](const std::string& json) {
    fs::create_directories(hive.parent_path());
    std::ofstream(hive) << json;
    return read_user_profile_languages(hive);
  };
  EXPECT_EQ(store(R"({"Control Panel\\International\\User Profile":
                      {"Languages": {"type": "multi_string", "data": ["fr-FR", "en-US"]}}})"),
            std::u16string(u"fr-FR\0en-US\0\0", 13));
  EXPECT_EQ(store(R"({"control panel\\INTERNATIONAL\\user profile":
                      {"languages": {"type": "multi_string", "data": ["日本語"]}}})"),
            std::u16string(u"日本語\0\0", 5));
  EXPECT_EQ(store(R"({"Control Panel\\International\\User Profile":
                      {"Languages": {"type": "multi_string", "data": []}}})"),
            std::u16string());
  const std::vector<std::string> nothing = {
      R"({"Control Panel\\International\\User Profile": {"Languages": {"type": "string", "data": "fr-FR"}}})",
      R"({"Control Panel\\International\\User Profile": {"Other": {"type": "multi_string", "data": ["x"]}}})",
      R"({"Control Panel\\International": {}})",
      R"({"Control Panel\\International\\User Profile": {"Languages": {"type": "multi_string", "data": [1]}}})",
      "not json",
  };
  for (const std::string& json : nothing) EXPECT_EQ(store(json), std::nullopt) << json;
  fs::remove(hive);
  EXPECT_EQ(read_user_profile_languages(hive), std::nullopt);
}

TEST(RegistryStoreFile, UnderTheRoamingFolder) {
  EXPECT_EQ(current_user_registry_file([](const std::string& name) -> std::optional<std::string> {
              return name == "APPDATA" ? std::optional<std::string>("/home/u/.config") : std::nullopt;
            }),
            fs::path("/home/u/.config/NoluMoxleRegistry/HKEY_CURRENT_USER.json"));
  EXPECT_EQ(current_user_registry_file([](const std::string&) { return std::optional<std::string>(); }),
            std::nullopt);
}

}  // namespace
}  // namespace nolu::installer_shell
