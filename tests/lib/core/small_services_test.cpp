#include "lib/core/small_services.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "lib/storage/child_run.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

TEST(OsVersion, takes_the_first_three_numbers_of_the_kernel_release) {
  const std::pair<const char*, const char*> cases[] = {
      {"6.1.0-18-amd64", "6.1.0"},
      {"5.15.133.1-microsoft-standard-WSL2", "5.15.133"},
      {"6.8-rc1", "6.8"},
      {"4.19.06", "4.19.6"},
      {"", ""},
      {"linux-6.1", ""},
      {"99999999999999999999.1.2", ""},
  };
  for (const auto& [release, version] : cases)
    EXPECT_EQ(os_version_from_kernel_release(release), version) << release;
}

TEST(OsVersion, track_os_info_is_linux_with_a_text_version) {
  auto info = track_os_info(std::nullopt);
  EXPECT_EQ(info.os, "Linux");
  EXPECT_EQ(info.os_version, "");
  EXPECT_EQ(strict_json::write(track_os_info(std::string("6.1.0-18-amd64"))).dump(),
            R"({"os":"Linux","osVersion":"6.1.0"})");
  ASSERT_TRUE(read_kernel_release().has_value());
}

TEST(InstallerLaunchLocale, takes_the_first_valid_argument) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> locale;
  };
  const Case cases[] = {
      {{"/p/NoluMoxle.exe"}, std::nullopt},
      {{"/p", "--installer-locale=en"}, "en"},
      {{"/p", "--installer-locale=zh"}, std::nullopt},  // not a global code
      {{"/p", "--installer-locale=english"}, std::nullopt},
      {{"/p", "--installer-locale=xx", "--installer-locale=fr"}, "fr"},
      {{"/p", "--installer-locale=th", "--installer-locale=fr"}, "th"},
      {{"/p", "--installer-locale=EN"}, std::nullopt},
      {{"/p", "--installer-locale="}, std::nullopt},
      {{"/p", "--Installer-locale=en"}, std::nullopt},
      {{"--installer-locale=kr"}, "kr"},  // the program path is an argument like the others
  };
  for (const Case& c : cases)
    EXPECT_EQ(installer_launch_locale(c.args), c.locale) << testing::PrintToString(c.args);
}

TEST(UiLocale, each_edition_accepts_its_own_codes) {
  const std::string foreign(kForeignIdentifier), inland(kInlandIdentifier);
  for (const char* code : {"en", "tw", "jp", "kr", "fr", "de", "es", "pt", "th"}) {
    EXPECT_TRUE(check_ui_locale(foreign, code)) << code;
    EXPECT_FALSE(check_ui_locale(inland, code)) << code;
  }
  EXPECT_TRUE(check_ui_locale(inland, "zh"));
  EXPECT_FALSE(check_ui_locale(foreign, "zh"));
  EXPECT_FALSE(check_ui_locale(foreign, "EN"));
  EXPECT_FALSE(check_ui_locale(foreign, "en "));
  EXPECT_FALSE(check_ui_locale("com.fendral.nolumoxle.Global", "en"));
  EXPECT_FALSE(check_ui_locale("com.fendral.nolumoxle.installer", "en"));
}

TEST(UiLocale, path_needs_a_known_identifier_and_an_absolute_appdata) {
  auto env = env_of({{"APPDATA", "/home/ana/.config"}});
  EXPECT_EQ(ui_locale_path(kForeignIdentifier, env).value(),
            fs::path("/home/ana/.config/com.fendral.nolumoxle.global/ui-locale.txt"));
  EXPECT_EQ(ui_locale_path("com.other", env).error(), "Unknown application identifier");
  EXPECT_EQ(ui_locale_path(kInlandIdentifier, env_of({})).error(), "APPDATA is unavailable");
  EXPECT_EQ(ui_locale_path(kInlandIdentifier, env_of({{"APPDATA", ""}})).error(), "APPDATA is unavailable");
  EXPECT_EQ(ui_locale_path(kInlandIdentifier, env_of({{"APPDATA", "relative"}})).error(),
            "APPDATA is unavailable");
}

class SaveUiLocale : public testing::Test {
 protected:
  void SetUp() override {
    app_data = fs::path(testing::TempDir()) /
               ("ui-locale-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(app_data);
  }
  EnvLookup env() const { return env_of({{"APPDATA", app_data.string()}}); }
  fs::path file() const { return app_data / std::string(kForeignIdentifier) / "ui-locale.txt"; }

  fs::path app_data;
};

TEST_F(SaveUiLocale, writes_exactly_the_two_bytes_and_replaces_the_old_file) {
  ASSERT_TRUE(save_app_ui_locale(kForeignIdentifier, "en", env()).ok());
  EXPECT_EQ(read_file(file()), "en");
  ASSERT_TRUE(save_app_ui_locale(kForeignIdentifier, "pt", env()).ok());
  EXPECT_EQ(read_file(file()), "pt");
  EXPECT_FALSE(fs::exists(fs::path(file()).concat(".tmp")));
  EXPECT_EQ(read_ui_locale(kForeignIdentifier, env()), "pt");
}

TEST_F(SaveUiLocale, refused_code_leaves_the_file_untouched) {
  ASSERT_TRUE(save_app_ui_locale(kForeignIdentifier, "de", env()).ok());
  EXPECT_EQ(save_app_ui_locale(kForeignIdentifier, "zh", env()).error(), "Unsupported application locale");
  EXPECT_EQ(save_app_ui_locale("com.other", "en", env()).error(), "Unsupported application locale");
  EXPECT_EQ(read_file(file()), "de");
}

TEST_F(SaveUiLocale, failed_write_keeps_the_previous_file) {
  ASSERT_TRUE(save_app_ui_locale(kForeignIdentifier, "fr", env()).ok());
  // A folder where the temporary file would go makes the write fail.
  fs::create_directories(fs::path(file()).concat(".tmp"));
  auto status = save_app_ui_locale(kForeignIdentifier, "es", env());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Is a directory");
  EXPECT_EQ(read_file(file()), "fr");
}

TEST_F(SaveUiLocale, folder_that_cannot_be_made_gives_the_system_text) {
  fs::create_directories(app_data);
  std::ofstream(app_data / std::string(kForeignIdentifier)) << "a file in the way";
  auto status = save_app_ui_locale(kForeignIdentifier, "en", env());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Not a directory");
}

TEST_F(SaveUiLocale, reader_trims_and_checks_the_edition) {
  fs::create_directories(file().parent_path());
  std::ofstream(file()) << "  jp\r\n";
  EXPECT_EQ(read_ui_locale(kForeignIdentifier, env()), "jp");
  std::ofstream(file()) << "zh";
  EXPECT_EQ(read_ui_locale(kForeignIdentifier, env()), std::nullopt);
  fs::remove(file());
  EXPECT_EQ(read_ui_locale(kForeignIdentifier, env()), std::nullopt);
}

// A link, FIFO, folder or huge file in the locale file's place means no saved
// locale, at once: the uninstaller must not follow it, wait on it or read it whole.
TEST_F(SaveUiLocale, reader_takes_only_a_small_regular_file) {
  fs::create_directories(file().parent_path());
  std::ofstream(app_data / "elsewhere.txt") << "jp";
  struct Row {
    const char* what;
    std::function<void(const fs::path& file)> make;
  };
  const Row rows[] = {
      {"a link to a valid file",
       [&](const fs::path& f) { fs::create_symlink(app_data / "elsewhere.txt", f); }},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& f) { fs::create_directories(f); }},
      {"1 MiB around a valid code",
       [](const fs::path& f) {
         std::ofstream(f) << std::string(1 << 19, ' ') << "jp" << std::string(1 << 19, ' ');
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(file());
    row.make(file());
    EXPECT_EQ(testing_support::run_in_child(
                  [&] { return read_ui_locale(kForeignIdentifier, env()).value_or("none"); }),
              "none");
  }
}

}  // namespace
}  // namespace nolu
