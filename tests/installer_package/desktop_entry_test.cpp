#include "desktop_entry.h"

#include <gtest/gtest.h>

namespace nolu::package {
namespace {

TEST(DesktopEntry, QuotesExecAndReadsItBack) {
  for (const char* program : {"/home/a b/Nolu Moxle/NoluMoxle.exe", "/opt/$x/`y`/100%/a\\b/NoluMoxle.exe"}) {
    const std::string text = desktop_entry_text(program);
    EXPECT_EQ(desktop_entry_target(text), program) << text;
    EXPECT_NE(text.find("\nStartupWMClass=Nolu Moxle\n"), std::string::npos);
  }
  EXPECT_NE(desktop_entry_text("/a b/NoluMoxle.exe").find("Exec=\"/a b/NoluMoxle.exe\"\n"),
            std::string::npos);
  EXPECT_EQ(desktop_entry_target("[Desktop Entry]\nExec=/opt/old.exe --flag\n"), "/opt/old.exe");
  EXPECT_FALSE(desktop_entry_target("[Desktop Entry]\nName=x\n"));
}

TEST(DesktopEntry, RepointingChangesOnlyExec) {
  const std::string text = "[Desktop Entry]\nName=Mine\nExec=/opt/old.exe\nIcon=x\n";
  const std::string repointed = repoint_desktop_entry(text, "/opt/new dir/NoluMoxle.exe");
  EXPECT_EQ(repointed, "[Desktop Entry]\nName=Mine\nExec=\"/opt/new dir/NoluMoxle.exe\"\nIcon=x\n");
}

}  // namespace
}  // namespace nolu::package
