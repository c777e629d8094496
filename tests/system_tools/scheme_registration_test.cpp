// Deleting a scheme's key with `reg` also takes the companion's desktop
// registration of that scheme, and nothing else.
#include "system_tools/scheme_registration.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace nolu {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SchemeRegistration, OnlyAWholeKeyDeleteOfAClassesSchemeCounts) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(deleted_scheme_key(Args{"delete", R"(HKCU\Software\Classes\nolu-buddy)", "/f"}), "nolu-buddy");
  EXPECT_EQ(deleted_scheme_key(Args{"DELETE", R"(HKEY_CURRENT_USER\software\classes\Nolu-Buddy\)", "/F"}),
            "nolu-buddy");
  for (const Args& args : {Args{"delete", R"(HKCU\Software\Classes\nolu-buddy)"},
                           Args{"delete", R"(HKCU\Software\Classes\nolu-buddy\shell)", "/f"},
                           Args{"delete", R"(HKCU\Software\Classes)", "/f"},
                           Args{"delete", R"(HKLM\Software\Classes\nolu-buddy)", "/f"},
                           Args{"delete", R"(HKCU\Software\Classes\nolu-buddy)", "/v", "URL Protocol", "/f"}})
    EXPECT_EQ(deleted_scheme_key(args), std::nullopt) << args[1];
}

TEST(SchemeRegistration, DropsOnlyTheCompanionsHandlersOfThatScheme) {
  const std::string text =
      "[Default Applications]\n"
      "x-scheme-handler/nolu-buddy=com.fendral.nolumoxle.global-url-handler.desktop;\n"
      "X-Scheme-Handler/Nolu-Buddy = other.desktop;com.fendral.nolumoxle.cn-url-handler.desktop;\n"
      "x-scheme-handler/https=com.fendral.nolumoxle.global-url-handler.desktop;\n"
      "# kept\n"
      "[Added Associations]\n"
      "x-scheme-handler/nolu-buddy=com.fendral.nolumoxle.cn-url-handler.desktop;\n";
  EXPECT_EQ(drop_scheme_handlers(text, "nolu-buddy", scheme_handler_desktop_ids()),
            "[Default Applications]\n"
            "X-Scheme-Handler/Nolu-Buddy =other.desktop;\n"
            "x-scheme-handler/https=com.fendral.nolumoxle.global-url-handler.desktop;\n"
            "# kept\n"
            "[Added Associations]\n");
}

TEST(SchemeRegistration, RemovesBothEditionsEntriesAndLeavesLinkedListsAlone) {
  const fs::path root = fs::temp_directory_path() / ("nolu-scheme-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "data/applications");
  fs::create_directories(root / "config");
  for (const std::string& id : scheme_handler_desktop_ids())
    std::ofstream(root / "data/applications" / id) << "x";
  std::ofstream(root / "data/applications/other.desktop") << "x";
  std::ofstream(root / "config/mimeapps.list")
      << "[Default "
         "Applications]\nx-scheme-handler/nolu-buddy=com.fendral.nolumoxle.global-url-handler.desktop;\n";

  remove_scheme_registration("nolu-buddy", root / "data", root / "config");
  for (const std::string& id : scheme_handler_desktop_ids())
    EXPECT_FALSE(fs::exists(root / "data/applications" / id));
  EXPECT_TRUE(fs::exists(root / "data/applications/other.desktop"));
  EXPECT_EQ(read(root / "config/mimeapps.list"), "[Default Applications]\n");
  EXPECT_FALSE(fs::exists(root / "config/mimeapps.list.tmp"));

  const std::string linked =
      "[Default Applications]\nx-scheme-handler/nolu-buddy=com.fendral.nolumoxle.cn-url-handler.desktop;\n";
  std::ofstream(root / "dotfiles-mimeapps.list") << linked;
  fs::remove(root / "config/mimeapps.list");
  fs::create_symlink(root / "dotfiles-mimeapps.list", root / "config/mimeapps.list");
  remove_scheme_registration("nolu-buddy", root / "data", root / "config");
  EXPECT_EQ(read(root / "dotfiles-mimeapps.list"), linked);
  fs::remove_all(root);
}

}  // namespace
}  // namespace nolu
