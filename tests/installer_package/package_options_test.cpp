#include "package_options.h"

#include <gtest/gtest.h>

namespace nolu::package {
namespace {

TEST(ParsePackageOptions, TakesOneSwitchPerArgumentWithItsWholeValue) {
  auto install =
      parse_package_options({"/S", "/PROGRESSFILE=/tmp/a b/c/nsis-progress-1-2.status", "/DESKTOPSHORTCUT=0",
                             "/startmenushortcut=1", "/D=/opt/Nolu Moxle/x"});
  ASSERT_TRUE(install.ok()) << install.error();
  EXPECT_TRUE(install.value().silent);
  EXPECT_FALSE(install.value().passive) << "no /P inside /PROGRESSFILE=";
  EXPECT_EQ(install.value().progress_file, "/tmp/a b/c/nsis-progress-1-2.status");
  EXPECT_EQ(install.value().desktop_shortcut, "0");
  EXPECT_EQ(install.value().start_menu_shortcut, "1");
  EXPECT_EQ(install.value().install_dir, "/opt/Nolu Moxle/x");

  auto update = parse_package_options({"/S", "/P", "/UPDATE", "/ARGS", "--autostart", "/R", "/D=/opt/x"});
  ASSERT_TRUE(update.ok()) << update.error();
  EXPECT_TRUE(update.value().passive && update.value().update);
  EXPECT_FALSE(update.value().run_after) << "after /ARGS everything is forwarded";
  EXPECT_EQ(update.value().forwarded, (std::vector<std::string>{"--autostart", "/R"}));

  auto defaults = parse_package_options({"/S"});
  ASSERT_TRUE(defaults.ok());
  EXPECT_EQ(defaults.value().desktop_shortcut, "1");
  EXPECT_FALSE(defaults.value().install_dir);
  EXPECT_TRUE(defaults.value().progress_file.empty());
}

TEST(ParsePackageOptions, RefusesWhatItDoesNotKnow) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"/S", "/D=/opt/x", "/P"}, {"/S", "/PX"}, {"/S", "/S /P"}, {"/S", "stray"}}) {
    EXPECT_FALSE(parse_package_options(arguments).ok()) << arguments.back();
  }
  auto lower_s = parse_package_options({"/s"});
  EXPECT_FALSE(lower_s.ok()) << "/S is exact";
}

}  // namespace
}  // namespace nolu::package
