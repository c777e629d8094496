#include "system_tools/reg_tool.h"

#include <gtest/gtest.h>

#include "lib/storage/registry_store.h"
#include "lib/storage/temp_folder.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

constexpr const char* kRun = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegTool : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(write_registry_value(folder, key(kRun), "Nolu Moxle", registry_string("\"/opt/NoluMoxle\"")));
    ASSERT_TRUE(write_registry_value(folder, key(kRun), "Other", registry_string("x")));
    ASSERT_TRUE(write_registry_value(folder, key("HKCU\\Software\\fendral\\NoluMoxleGlobal"), "InstallDir",
                                     registry_string("/opt")));
    ASSERT_TRUE(write_registry_value(folder, key("HKCU\\Software\\fendral\\NoluMoxleGlobal\\Sub"), "x",
                                     registry_dword(1)));
  }
  static RegistryKeyPath key(const char* text) { return *parse_registry_key_path(text); }
  bool has(const char* key_text, const char* name) {
    auto value = read_registry_value(folder, key(key_text), name);
    return value && value.value().has_value();
  }

  TempFolder temp;
  fs::path folder = temp / "nolu-registry";
};

TEST_F(RegTool, deletes_one_value_and_then_reports_it_missing) {
  const ToolOutcome deleted = run_reg_tool({"delete", kRun, "/v", "nolu moxle", "/f"}, folder);
  EXPECT_EQ(deleted.exit_code, 0);
  EXPECT_EQ(deleted.out, "The operation completed successfully.\n");
  EXPECT_FALSE(has(kRun, "Nolu Moxle"));
  EXPECT_TRUE(has(kRun, "Other"));

  const ToolOutcome again = run_reg_tool({"DELETE", kRun, "/V", "Nolu Moxle", "/F"}, folder);
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err, "ERROR: The system was unable to find the specified registry key or value.\n");
}

TEST_F(RegTool, deletes_a_whole_key_with_its_subkeys) {
  EXPECT_EQ(run_reg_tool({"delete", "HKEY_CURRENT_USER\\Software\\fendral\\NoluMoxleGlobal", "/f"}, folder)
                .exit_code,
            0);
  EXPECT_FALSE(has("HKCU\\Software\\fendral\\NoluMoxleGlobal", "InstallDir"));
  EXPECT_FALSE(has("HKCU\\Software\\fendral\\NoluMoxleGlobal\\Sub", "x"));
  EXPECT_TRUE(has(kRun, "Other"));
  EXPECT_EQ(run_reg_tool({"delete", "HKCU\\Software\\fendral\\NoluMoxle", "/f"}, folder).exit_code, 1);
}

TEST_F(RegTool, refuses_what_it_does_not_do_and_changes_nothing) {
  const std::vector<std::vector<std::string>> refused = {
      {},
      {"query", kRun},
      {"delete"},
      {"delete", kRun, "/v", "Other"},
      {"delete", "HKCU", "/f"},
      {"delete", "HKU\\x", "/f"},
      {"delete", kRun, "/v"},
      {"delete", kRun, "/va", "/f"},
  };
  for (const auto& args : refused) {
    const ToolOutcome outcome = run_reg_tool(args, folder);
    EXPECT_EQ(outcome.exit_code, 1) << testing::PrintToString(args);
    EXPECT_TRUE(outcome.err.starts_with("ERROR: ")) << outcome.err;
  }
  EXPECT_TRUE(has(kRun, "Other"));
  EXPECT_TRUE(has("HKCU\\Software\\fendral\\NoluMoxleGlobal", "InstallDir"));
}

TEST(RegToolWithoutStore, a_registry_never_written_has_nothing_to_delete) {
  TempFolder temp;
  const ToolOutcome outcome = run_reg_tool({"delete", kRun, "/v", "NoluMoxle", "/f"}, temp / "nolu-registry");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_FALSE(fs::exists(temp / "nolu-registry"));
}

}  // namespace
}  // namespace nolu
