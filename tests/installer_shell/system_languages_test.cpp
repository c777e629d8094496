// The preferred interface languages: the list splitter, the choice between
// the registry and the system, and the registry value on a temporary store.
#include "installer_shell/system_languages.h"

#include <fstream>

#include <gtest/gtest.h>

#include "installer_shell/registry_languages.h"
#include "lib/storage/registry_store.h"
#include "setup_shells/shell_log_fixture.h"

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

using RegistryStore = setup_shells::testing_support::ShellLogFixture;

// The values are written by the store's own writer, as the programs and
// their tools write them.
TEST_F(RegistryStore, LanguagesValueOfTheUserProfile) {
  const fs::path store = root_ / "nolu-registry";
  const auto with = [&](const std::string& key, const std::string& name, RegistryValue value) {
    fs::remove_all(store);
    EXPECT_TRUE(write_registry_value(store, {RegistryHive::current_user, key}, name, value).ok());
    return read_user_profile_languages(store);
  };
  const std::string profile = "Control Panel\\International\\User Profile";
  RegistryValue listed{.type = RegistryValueType::multi_string, .strings = {"fr-FR", "en-US"}};
  EXPECT_EQ(with(profile, "Languages", listed), std::u16string(u"fr-FR\0en-US\0\0", 13));
  listed.strings = {"日本語"};
  EXPECT_EQ(with("control panel\\INTERNATIONAL\\user profile", "languages", listed),
            std::u16string(u"日本語\0\0", 5));
  listed.strings = {};
  EXPECT_EQ(with(profile, "Languages", listed), std::u16string());

  EXPECT_EQ(with(profile, "Languages", registry_string("fr-FR")), std::nullopt) << "a single text";
  listed.strings = {"x"};
  EXPECT_EQ(with(profile, "Other", listed), std::nullopt);
  EXPECT_EQ(with("Control Panel\\International", "Languages", listed), std::nullopt);
  RegistryValue machine{.type = RegistryValueType::multi_string, .strings = {"de-DE"}};
  fs::remove_all(store);
  ASSERT_TRUE(write_registry_value(store, {RegistryHive::local_machine, profile}, "Languages", machine).ok());
  EXPECT_EQ(read_user_profile_languages(store), std::nullopt) << "only the current user's hive";
  fs::remove_all(store);
  EXPECT_EQ(read_user_profile_languages(store), std::nullopt);

  // A damaged store file reads as nothing and is left as it is.
  fs::create_directories(store);
  std::ofstream(store / "HKEY_CURRENT_USER.json") << "not json";
  EXPECT_EQ(read_user_profile_languages(store), std::nullopt);
  std::ifstream damaged(store / "HKEY_CURRENT_USER.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(damaged), {}), "not json");
}

}  // namespace
}  // namespace nolu::installer_shell
