#include "system_tools/schtasks_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/autostart/task_definition.h"
#include "lib/storage/temp_folder.h"
#include "system_tools/task_xml_reader.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempFolder;
using testing_support::write_file;

constexpr const char* kTask = "NoluMoxleGlobal\\ElevatedAutostart";
constexpr const char* kDescription = "Nolu Moxle Global elevated autostart (align requireAdministrator)";

// A task file as the companion writes it, with the command given.
std::string task_file(const std::string& command) { return *task_definition_file(kDescription, command); }

// A UTF-16 file with the BOM around any document text.
std::string utf16_file(const std::string& xml) { return "\xff\xfe" + *utf16le_from_utf8(xml); }

class SchtasksTool : public testing::Test {
 protected:
  ToolOutcome run(const std::vector<std::string>& args) {
    return run_schtasks_tool(args, autostart, "host-1");
  }
  ToolOutcome create(const std::string& bytes) {
    write_file(xml, bytes);
    return run({"/Create", "/F", "/TN", kTask, "/XML", xml.string()});
  }
  fs::path entry() const { return autostart / "nolumoxleglobal-elevatedautostart.desktop"; }

  TempFolder temp;
  fs::path autostart = temp / "config" / "autostart";
  fs::path xml = temp / "task.xml";
};

TEST_F(SchtasksTool, create_writes_one_autostart_entry_that_starts_the_command) {
  const ToolOutcome created = create(task_file("/home/u/Nolu Moxle/NoluMoxle \"x\" $HOME 100%"));
  EXPECT_EQ(created.exit_code, 0) << created.err;
  EXPECT_EQ(
      created.out,
      "SUCCESS: The scheduled task \"NoluMoxleGlobal\\ElevatedAutostart\" has successfully been created.\n");
  EXPECT_EQ(read_file(entry()),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=NoluMoxleGlobal\\\\ElevatedAutostart\n"
            "Comment=Nolu Moxle Global elevated autostart (align requireAdministrator)\n"
            "Exec=\"/home/u/Nolu Moxle/NoluMoxle \\\\\"x\\\\\" \\\\$HOME 100%%\"\nTerminal=false\n"
            "X-GNOME-Autostart-enabled=true\nX-GNOME-Autostart-Delay=5\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(autostart), fs::directory_iterator()), 1);
}

TEST_F(SchtasksTool, create_twice_replaces_the_one_entry_and_without_F_refuses) {
  ASSERT_EQ(create(task_file("/opt/a/NoluMoxle")).exit_code, 0);
  ASSERT_EQ(create(task_file("/opt/b/NoluMoxle")).exit_code, 0);
  EXPECT_NE(read_file(entry()).find("Exec=\"/opt/b/NoluMoxle\""), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(autostart), fs::directory_iterator()), 1);
  const ToolOutcome again = run({"/Create", "/TN", kTask, "/XML", xml.string()});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err, "ERROR: Cannot create a file when that file already exists.\n");
}

TEST_F(SchtasksTool, query_and_delete_follow_the_entry) {
  const ToolOutcome missing = run({"/Query", "/TN", kTask, "/FO", "LIST"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "ERROR: The system cannot find the file specified.\n");
  ASSERT_EQ(create(task_file("/opt/NoluMoxle")).exit_code, 0);

  const ToolOutcome found = run({"/query", "/tn", "\\nolumoxleglobal\\ELEVATEDAUTOSTART", "/fo", "list"});
  EXPECT_EQ(found.exit_code, 0);
  EXPECT_NE(found.out.find("TaskName:      \\nolumoxleglobal\\ELEVATEDAUTOSTART\n"), std::string::npos)
      << found.out;
  EXPECT_NE(found.out.find("HostName:      host-1\n"), std::string::npos);

  const ToolOutcome deleted = run({"/Delete", "/F", "/TN", kTask});
  EXPECT_EQ(deleted.exit_code, 0);
  EXPECT_EQ(deleted.out,
            "SUCCESS: The scheduled task \"NoluMoxleGlobal\\ElevatedAutostart\" was successfully deleted.\n");
  EXPECT_FALSE(fs::exists(entry()));
  const ToolOutcome again = run({"/Delete", "/F", "/TN", kTask});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err, "ERROR: The system cannot find the file specified.\n");
}

TEST_F(SchtasksTool, the_framework_autostart_entry_is_another_file) {
  write_file(autostart / "com.fendral.nolumoxle.global.desktop", "[Desktop Entry]\n");
  ASSERT_EQ(create(task_file("/opt/NoluMoxle")).exit_code, 0);
  fs::remove(autostart / "com.fendral.nolumoxle.global.desktop");  // the pages' legacy clean-up
  EXPECT_EQ(run({"/Query", "/TN", kTask, "/FO", "LIST"}).exit_code, 0);
}

struct BadFile {
  const char* name;
  std::string bytes;
  const char* error_part;
};

TEST_F(SchtasksTool, a_task_file_it_cannot_use_writes_nothing) {
  const std::string good_xml = task_definition_xml(kDescription, "/opt/NoluMoxle");
  std::string without_command = good_xml;
  const std::size_t start = without_command.find("      <Command>");
  without_command.erase(start, without_command.find("</Command>\n") + 11 - start);
  const BadFile cases[] = {
      {"no byte-order mark", *utf16le_from_utf8(good_xml), "byte-order mark"},
      {"UTF-8 text", good_xml, "byte-order mark"},
      {"no Command", utf16_file(without_command), "missing a required element or attribute: Command"},
      {"relative command", task_file("NoluMoxle"), "not an absolute path"},
      {"empty command", task_file(""), "not an absolute path"},
      {"truncated", task_file("/opt/NoluMoxle").substr(0, 400), "malformed"},
      {"odd length", task_file("/opt/NoluMoxle") + "x", "not UTF-16"},
      {"unknown entity",
       utf16_file("<Task><Actions><Exec><Command>/x&bogus;</Command></Exec></Actions></Task>"), "malformed"},
      {"mismatched tags", utf16_file("<Task><Actions><Exec><Command>/x</Exec></Command></Actions></Task>"),
       "malformed"},
      {"document type", utf16_file("<!DOCTYPE Task [<!ENTITY e \"/x\">]><Task/>"), "malformed"},
      {"bad delay",
       utf16_file("<Task><Triggers><LogonTrigger><Delay>soon</Delay></LogonTrigger></Triggers>"
                  "<Actions><Exec><Command>/x</Command></Exec></Actions></Task>"),
       "Delay"},
  };
  for (const BadFile& c : cases) {
    const ToolOutcome outcome = create(c.bytes);
    EXPECT_NE(outcome.exit_code, 0) << c.name;
    EXPECT_TRUE(outcome.err.starts_with("ERROR: ")) << c.name << ": " << outcome.err;
    EXPECT_NE(outcome.err.find(c.error_part), std::string::npos) << c.name << ": " << outcome.err;
    EXPECT_FALSE(fs::exists(autostart)) << c.name;
  }
}

TEST_F(SchtasksTool, a_missing_task_file_is_the_missing_file_error) {
  const ToolOutcome outcome = run({"/Create", "/F", "/TN", kTask, "/XML", (temp / "absent.xml").string()});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "ERROR: The system cannot find the file specified.\n");
}

struct NameCase {
  const char* task;
  std::optional<std::string> file;
};

TEST(SchtasksTaskNames, map_to_one_file_in_the_folder_or_are_refused) {
  const NameCase cases[] = {
      {"NoluMoxleGlobal\\ElevatedAutostart", "nolumoxleglobal-elevatedautostart.desktop"},
      {"\\NoluMoxle\\ElevatedAutostart", "nolumoxle-elevatedautostart.desktop"},
      {"Single", "single.desktop"},
      {"..\\x", std::nullopt},
      {"a\\..\\b", std::nullopt},
      {"a\\.", std::nullopt},
      {"../../.bashrc", std::nullopt},
      {"a/b", std::nullopt},
      {"a\\\\b", std::nullopt},
      {"a\nb", std::nullopt},
      {"", std::nullopt},
      {"\\", std::nullopt},
  };
  for (const NameCase& c : cases) EXPECT_EQ(task_entry_file_name(c.task), c.file) << c.task;
}

TEST_F(SchtasksTool, refused_names_and_arguments_exit_1_with_a_message) {
  const std::vector<std::vector<std::string>> refused = {
      {"/Query", "/TN", "../evil", "/FO", "LIST"},
      {"/Delete", "/F", "/TN", "..\\evil"},
      {"/Query"},
      {"/Query", "/TN"},
      {"/Create", "/TN", kTask},
      {"/Delete", "/TN", kTask},
      {"/Query", "/TN", kTask, "/FO", "CSV"},
      {"/Run", "/TN", kTask},
      {"/TN", kTask},
      {},
  };
  for (const auto& args : refused) {
    const ToolOutcome outcome = run(args);
    EXPECT_EQ(outcome.exit_code, 1) << testing::PrintToString(args);
    EXPECT_TRUE(outcome.err.starts_with("ERROR: ")) << outcome.err;
  }
  EXPECT_FALSE(fs::exists(autostart));
}

TEST(TaskXmlReader, reads_what_the_companion_writes) {
  auto definition = read_task_definition(*task_definition_file(kDescription, "/home/a&b/<x>/it's/NoluMoxle"));
  ASSERT_TRUE(definition) << definition.error();
  EXPECT_EQ(definition.value().command, "/home/a&b/<x>/it's/NoluMoxle");
  EXPECT_EQ(definition.value().description, kDescription);
  EXPECT_EQ(definition.value().logon_delay_seconds, 5);
}

TEST(TaskXmlReader, reads_references_cdata_comments_and_prefixed_names) {
  auto definition = read_task_definition(utf16_file(
      "<?xml version='1.0' encoding='UTF-16'?>\n<!-- c -->\n<t:Task xmlns:t='x'><t:Actions Context='Author'>"
      "<t:Exec><t:Command>/opt/&#x4E2D;&#65;<![CDATA[<&>]]></t:Command></t:Exec></t:Actions></t:Task>"));
  ASSERT_TRUE(definition) << definition.error();
  EXPECT_EQ(definition.value().command, "/opt/中A<&>");
  EXPECT_EQ(definition.value().logon_delay_seconds, std::nullopt);
}

TEST(TaskXmlReader, durations_are_days_hours_minutes_and_seconds) {
  EXPECT_EQ(xml_duration_seconds("PT5S"), 5);
  EXPECT_EQ(xml_duration_seconds("PT1M30S"), 90);
  EXPECT_EQ(xml_duration_seconds("P1DT1H"), 90000);
  EXPECT_EQ(xml_duration_seconds("PT0S"), 0);
  for (const char* bad : {"", "P", "PT", "5S", "PT5", "PTS", "P1H", "PT1D", "PT-1S", "PT1.5S"})
    EXPECT_EQ(xml_duration_seconds(bad), std::nullopt) << bad;
}

TEST(TaskXmlReader, a_duration_past_the_largest_count_of_seconds_is_refused) {
  // Each part stays under its own limit; together they pass 2^63 seconds.
  std::string days = "P";
  for (int part = 0; part < 1'100'000; ++part) days += "100000000D";
  EXPECT_EQ(xml_duration_seconds(days), std::nullopt);
  std::string hours = "PT";
  for (int part = 0; part < 1'000; ++part) hours += "100000000H";
  EXPECT_EQ(xml_duration_seconds(hours), 360'000'000'000'000);
}

}  // namespace
}  // namespace nolu
