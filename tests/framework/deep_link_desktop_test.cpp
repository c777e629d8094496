#include "framework/plugins/deep_link_desktop.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace nolu::framework {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

ino_t inode_of(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class DeepLinkDesktopFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("nolu-deep-link-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  DeepLinkDesktopSetup setup() const {
    return {(root_ / "data").string(),      (root_ / "config").string(),
            "com.fendral.nolumoxle.global", "Nolu Moxle",
            "/opt/Nolu Moxle/NoluMoxle",    {"nolu-buddy"}};
  }
  fs::path entry() const {
    return root_ / "data/applications/com.fendral.nolumoxle.global-url-handler.desktop";
  }
  fs::path mimeapps() const { return root_ / "config/mimeapps.list"; }

  fs::path root_;
};

const MimeDefaultTool kNoTool = [](const std::string&, const std::string&) -> std::optional<Status> {
  return std::nullopt;
};

TEST(DeepLinkDesktop, only_well_formed_schemes_name_a_handler) {
  EXPECT_EQ(
      desktop_handler_schemes({"NOLU-Buddy", "nolu-buddy", "a+b.c-d", "", "1abc", "bad\nline", "sp ace"}),
      (std::vector<std::string>{"nolu-buddy", "a+b.c-d"}));
  EXPECT_EQ(scheme_handler_mime_types({"nolu-buddy"}),
            std::vector<std::string>{"x-scheme-handler/nolu-buddy"});
}

TEST(DeepLinkDesktop, entry_hands_the_url_to_the_quoted_executable) {
  EXPECT_EQ(
      deep_link_desktop_entry("Nolu\nMoxle", "/opt/Nolu Moxle/NoluMoxle", {"x-scheme-handler/nolu-buddy"}),
      "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Nolu Moxle\n"
      "Exec=\"/opt/Nolu Moxle/NoluMoxle\" %u\nTerminal=false\nNoDisplay=true\n"
      "MimeType=x-scheme-handler/nolu-buddy;\n");
}

TEST(DeepLinkDesktop, mimeapps_defaults_are_set_and_everything_else_kept) {
  const std::vector<std::string> types = {"x-scheme-handler/nolu-buddy"};
  const std::string id = "app-url-handler.desktop";
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"empty file", "", "[Default Applications]\nx-scheme-handler/nolu-buddy=app-url-handler.desktop;\n"},
      {"group added after the others", "[Added Associations]\ntext/plain=editor.desktop;\n\n",
       "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
       "x-scheme-handler/nolu-buddy=app-url-handler.desktop;\n"},
      {"old handler replaced, duplicates dropped, neighbours kept",
       "# mine\n[Default Applications]\ntext/html=browser.desktop;\nX-Scheme-Handler/Nolu-Buddy = "
       "old.desktop;\n"
       "x-scheme-handler/nolu-buddy=other.desktop;\n\n[Added "
       "Associations]\nx-scheme-handler/nolu-buddy=old.desktop;\n",
       "# mine\n[Default Applications]\ntext/html=browser.desktop;\n"
       "x-scheme-handler/nolu-buddy=app-url-handler.desktop;\n\n[Added Associations]\n"
       "x-scheme-handler/nolu-buddy=old.desktop;\n"},
      {"entry appended before the blank line that ends the group",
       "[Default Applications]\ntext/html=browser.desktop;\n\n[Removed Associations]\n",
       "[Default "
       "Applications]\ntext/html=browser.desktop;\nx-scheme-handler/nolu-buddy=app-url-handler.desktop;\n\n"
       "[Removed Associations]\n"},
  };
  for (const auto& c : cases) {
    std::string after = set_mimeapps_defaults(c.before, types, id);
    EXPECT_EQ(after, c.after) << c.name;
    EXPECT_EQ(set_mimeapps_defaults(after, types, id), after) << c.name << " (second run)";
  }
}

TEST_F(DeepLinkDesktopFiles, write_if_changed_leaves_an_up_to_date_file_alone) {
  fs::path path = root_ / "a/b/file.txt";
  auto first = write_file_if_changed(path.string(), "one\n");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_TRUE(first.value());
  ino_t inode = inode_of(path);
  auto again = write_file_if_changed(path.string(), "one\n");
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(again.value());
  EXPECT_EQ(inode_of(path), inode);
  EXPECT_TRUE(write_file_if_changed(path.string(), "two\n").value());
  EXPECT_EQ(read_text(path), "two\n");
  EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

TEST_F(DeepLinkDesktopFiles, write_if_changed_never_writes_through_links) {
  fs::path victim = root_ / "victim.txt";
  write_text(victim, "precious\n");
  fs::path path = root_ / "target.txt";
  fs::create_symlink(victim, path);
  fs::create_symlink(victim, path.string() + ".tmp");
  auto written = write_file_if_changed(path.string(), "new\n");
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(read_text(victim), "precious\n");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(read_text(path), "new\n");
}

TEST_F(DeepLinkDesktopFiles, read_regular_file_refuses_links) {
  write_text(root_ / "real", "x");
  fs::create_symlink(root_ / "real", root_ / "link");
  EXPECT_FALSE(read_regular_file((root_ / "link").string()).ok());
  auto absent = read_regular_file((root_ / "none").string());
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent.value().has_value());
  EXPECT_EQ(read_regular_file((root_ / "real").string()).value().value_or(""), "x");
}

TEST_F(DeepLinkDesktopFiles, registers_the_entry_and_the_default_without_a_desktop_tool) {
  write_text(mimeapps(), "[Default Applications]\ntext/html=browser.desktop;\n");
  ASSERT_TRUE(register_deep_link_desktop_files(setup(), kNoTool).ok());
  EXPECT_EQ(read_text(entry()), deep_link_desktop_entry("Nolu Moxle", "/opt/Nolu Moxle/NoluMoxle",
                                                        {"x-scheme-handler/nolu-buddy"}));
  EXPECT_EQ(read_text(mimeapps()),
            "[Default Applications]\ntext/html=browser.desktop;\n"
            "x-scheme-handler/nolu-buddy=com.fendral.nolumoxle.global-url-handler.desktop;\n");

  ino_t entry_inode = inode_of(entry());
  ino_t list_inode = inode_of(mimeapps());
  ASSERT_TRUE(register_deep_link_desktop_files(setup(), kNoTool).ok());
  EXPECT_EQ(inode_of(entry()), entry_inode);
  EXPECT_EQ(inode_of(mimeapps()), list_inode);
}

TEST_F(DeepLinkDesktopFiles, a_moved_program_rewrites_its_entry) {
  ASSERT_TRUE(register_deep_link_desktop_files(setup(), kNoTool).ok());
  auto moved = setup();
  moved.executable = "/home/u/.local/share/NoluMoxleGlobal/NoluMoxle.exe";
  ASSERT_TRUE(register_deep_link_desktop_files(moved, kNoTool).ok());
  EXPECT_NE(read_text(entry()).find("Exec=\"/home/u/.local/share/NoluMoxleGlobal/NoluMoxle.exe\" %u\n"),
            std::string::npos);
}

TEST_F(DeepLinkDesktopFiles, a_linked_mimeapps_list_is_left_alone) {
  fs::path dotfile = root_ / "dotfiles/mimeapps.list";
  write_text(dotfile, "[Default Applications]\n");
  fs::create_directories(mimeapps().parent_path());
  fs::create_symlink(dotfile, mimeapps());
  Status status = register_deep_link_desktop_files(setup(), kNoTool);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.error().find("is a link"), std::string::npos);
  EXPECT_TRUE(fs::exists(entry()));
  EXPECT_TRUE(fs::is_symlink(mimeapps()));
  EXPECT_EQ(read_text(dotfile), "[Default Applications]\n");
}

TEST_F(DeepLinkDesktopFiles, the_desktop_tool_sets_the_default_when_there_is_one) {
  std::vector<std::string> asked;
  MimeDefaultTool tool = [&](const std::string& type, const std::string& id) -> std::optional<Status> {
    asked.push_back(type + " " + id);
    return ok_status();
  };
  ASSERT_TRUE(register_deep_link_desktop_files(setup(), tool).ok());
  EXPECT_EQ(asked, std::vector<std::string>{
                       "x-scheme-handler/nolu-buddy com.fendral.nolumoxle.global-url-handler.desktop"});
  EXPECT_FALSE(fs::exists(mimeapps()));

  MimeDefaultTool failing = [](const std::string&, const std::string&) -> std::optional<Status> {
    return Status(fail("exit 4"));
  };
  Status status = register_deep_link_desktop_files(setup(), failing);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.error().find("exit 4"), std::string::npos);
}

TEST_F(DeepLinkDesktopFiles, nothing_is_written_without_schemes) {
  auto none = setup();
  none.schemes = {"not a scheme"};
  ASSERT_TRUE(register_deep_link_desktop_files(none, kNoTool).ok());
  EXPECT_FALSE(fs::exists(root_ / "data"));
  EXPECT_FALSE(fs::exists(root_ / "config"));
}

}  // namespace
}  // namespace nolu::framework
