// The install request and the folder record as the strict reader takes them
// from a call's arguments.
#include "installer_shell/command_records.h"

#include <gtest/gtest.h>

#include "framework/command_route.h"

namespace nolu::installer_shell {
namespace {

Result<StartSilentNsisPayload> read_payload(const std::string& json) {
  auto value = strict_json::parse(json);
  if (!value) return Error{value.error()};
  return strict_json::read<StartSilentNsisPayload>(value.value());
}

TEST(StartSilentNsisPayloadReader, Accepts) {
  struct Case {
    std::string json;
    bool ota_update;
  };
  const std::vector<Case> cases = {
      {R"({"installPath":"/home/u/Apps","createDesktopShortcut":true,"createStartMenuShortcut":false,
           "domestic":false,"locale":"en"})",
       false},
      {R"({"installPath":"/a","createDesktopShortcut":true,"createStartMenuShortcut":true,"domestic":true,
           "locale":"jp","otaUpdate":true,"extra":null})",
       true},
      {R"(["/home/u/Apps",true,true,false,"en"])", false},
      {R"(["/home/u/Apps",true,true,false,"en",true])", true},
  };
  for (const Case& c : cases) {
    auto read = read_payload(c.json);
    ASSERT_TRUE(read.ok()) << c.json << ": " << read.error();
    EXPECT_EQ(read.value().ota_update, c.ota_update) << c.json;
  }
  const auto first = read_payload(cases[0].json).value();
  EXPECT_EQ(first.install_path, "/home/u/Apps");
  EXPECT_TRUE(first.create_desktop_shortcut);
  EXPECT_FALSE(first.create_start_menu_shortcut);
  EXPECT_EQ(first.locale, "en");
}

TEST(StartSilentNsisPayloadReader, Refuses) {
  struct Case {
    std::string name, json, error;
  };
  const std::vector<Case> cases = {
      {"null otaUpdate",
       R"({"installPath":"/a","createDesktopShortcut":true,"createStartMenuShortcut":true,"domestic":false,
           "locale":"en","otaUpdate":null})",
       "invalid type: null, expected a boolean at `otaUpdate`"},
      {"1 as boolean",
       R"({"installPath":"/a","createDesktopShortcut":1,"createStartMenuShortcut":true,"domestic":false,
           "locale":"en"})",
       "invalid type: integer `1`, expected a boolean at `createDesktopShortcut`"},
      {"four elements", R"(["/a",true,true,false])",
       "invalid length 4, expected struct StartSilentNsisPayload with 6 elements"},
      {"seven elements", R"(["/a",true,true,false,"en",false,1])", "invalid length 7"},
      {"first missing key",
       R"({"createDesktopShortcut":true,"createStartMenuShortcut":true,"domestic":false})",
       "missing field `installPath`"},
      {"missing locale",
       R"({"installPath":"/a","createDesktopShortcut":true,"createStartMenuShortcut":true,"domestic":false})",
       "missing field `locale`"},
      {"not a record", R"("/a")", "expected struct StartSilentNsisPayload"},
  };
  for (const Case& c : cases) {
    auto read = read_payload(c.json);
    ASSERT_FALSE(read.ok()) << c.name;
    EXPECT_NE(read.error().find(c.error), std::string::npos) << c.name << ": " << read.error();
  }
}

TEST(StartSilentNsisPayloadReader, ADuplicateKeyNeverReachesTheReader) {
  auto args = framework::parse_call_arguments(
      "start_silent_nsis_install",
      R"({"payload":{"installPath":"/a","installPath":"/b","createDesktopShortcut":true,
          "createStartMenuShortcut":true,"domestic":false,"locale":"en"}})");
  ASSERT_FALSE(args.ok());
  EXPECT_NE(args.error().find("duplicate field `installPath`"), std::string::npos) << args.error();
}

TEST(InspectInstallDirectoryPayloadReader, OneFolderAsObjectOrSingleElement) {
  auto read = [](const std::string& json) {
    return strict_json::read<InspectInstallDirectoryPayload>(strict_json::parse(json).value());
  };
  EXPECT_EQ(read(R"({"installPath":""})").value().install_path, "");
  EXPECT_EQ(read(R"({"installPath":" /a ","other":1})").value().install_path, " /a ");
  EXPECT_EQ(read(R"(["/a"])").value().install_path, "/a");
  EXPECT_FALSE(read(R"([])").ok());
  EXPECT_FALSE(read(R"(["/a","/b"])").ok());
  EXPECT_FALSE(read(R"({"installPath":null})").ok());
  EXPECT_NE(read(R"({})").error().find("missing field `installPath`"), std::string::npos);
}

}  // namespace
}  // namespace nolu::installer_shell
