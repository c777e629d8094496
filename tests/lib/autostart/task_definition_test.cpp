#include "lib/autostart/task_definition.h"

#include <gtest/gtest.h>

#include <string>

namespace nolu {
namespace {

// The whole document as the Task Scheduler gets it, for one description and command.
std::string expected_document(const std::string& description, const std::string& command) {
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <RegistrationInfo>\n"
         "    <Description>" +
         description +
         "</Description>\n"
         "  </RegistrationInfo>\n"
         "  <Triggers>\n"
         "    <LogonTrigger>\n"
         "      <Enabled>true</Enabled>\n"
         "      <Delay>PT5S</Delay>\n"
         "    </LogonTrigger>\n"
         "  </Triggers>\n"
         "  <Principals>\n"
         "    <Principal id=\"Author\">\n"
         "      <LogonType>InteractiveToken</LogonType>\n"
         "      <RunLevel>HighestAvailable</RunLevel>\n"
         "    </Principal>\n"
         "  </Principals>\n"
         "  <Settings>\n"
         "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
         "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
         "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
         "    <AllowHardTerminate>true</AllowHardTerminate>\n"
         "    <StartWhenAvailable>false</StartWhenAvailable>\n"
         "    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n"
         "    <IdleSettings>\n"
         "      <StopOnIdleEnd>false</StopOnIdleEnd>\n"
         "      <RestartOnIdle>false</RestartOnIdle>\n"
         "    </IdleSettings>\n"
         "    <AllowStartOnDemand>true</AllowStartOnDemand>\n"
         "    <Enabled>true</Enabled>\n"
         "    <Hidden>false</Hidden>\n"
         "    <RunOnlyIfIdle>false</RunOnlyIfIdle>\n"
         "    <WakeToRun>false</WakeToRun>\n"
         "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
         "    <Priority>7</Priority>\n"
         "  </Settings>\n"
         "  <Actions Context=\"Author\">\n"
         "    <Exec>\n"
         "      <Command>" +
         command +
         "</Command>\n"
         "    </Exec>\n"
         "  </Actions>\n"
         "</Task>\n";
}

// ASCII text as UTF-16 little endian.
std::string utf16le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(TaskDefinition, escape_xml_replaces_the_five_characters_ampersands_first) {
  EXPECT_EQ(escape_xml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
  EXPECT_EQ(escape_xml("&lt;"), "&amp;lt;");
  EXPECT_EQ(escape_xml("/opt/Nolu Moxle/NoluMoxle.exe"), "/opt/Nolu Moxle/NoluMoxle.exe");
}

TEST(TaskDefinition, the_file_is_bom_then_the_utf16le_document_byte_for_byte) {
  const auto file = task_definition_file("Nolu Moxle Global elevated autostart (align requireAdministrator)",
                                         "/home/a&b/<x>/\"q\"/it's/NoluMoxle");
  ASSERT_TRUE(file);
  const std::string expected =
      "\xff\xfe" +
      utf16le(expected_document("Nolu Moxle Global elevated autostart (align requireAdministrator)",
                                "/home/a&amp;b/&lt;x&gt;/&quot;q&quot;/it&apos;s/NoluMoxle"));
  ASSERT_EQ(file->size(), expected.size());
  EXPECT_EQ(*file, expected);
  // Line feeds only, one after the closing tag.
  EXPECT_EQ(file->find(utf16le("\r")), std::string::npos);
  EXPECT_EQ(file->substr(file->size() - 16), utf16le("</Task>\n"));
}

TEST(TaskDefinition, the_description_is_escaped_like_the_command) {
  EXPECT_NE(
      task_definition_xml("a<b & 'c'", "/x").find("<Description>a&lt;b &amp; &apos;c&apos;</Description>"),
      std::string::npos);
}

TEST(TaskDefinition, texts_beyond_ascii_take_utf16_units_and_surrogate_pairs) {
  const auto file = task_definition_file("d", "/home/中/😀");
  ASSERT_TRUE(file);
  EXPECT_NE(file->find(std::string("\x2d\x4e", 2)), std::string::npos) << "U+4E2D";
  EXPECT_NE(file->find(std::string("\x3d\xd8\x00\xde", 4)), std::string::npos) << "U+1F600";
  EXPECT_EQ(utf8_from_utf16le(file->substr(2)), task_definition_xml("d", "/home/中/😀"));
}

TEST(TaskDefinition, text_that_is_not_utf8_makes_no_file) {
  EXPECT_FALSE(task_definition_file("d", "/home/\xff/x"));
  EXPECT_FALSE(task_definition_file("d", "/home/\xed\xa0\x80"));  // an encoded surrogate
  EXPECT_FALSE(task_definition_file("d", "/home/\xc0\xaf"));      // an overlong "/"
  EXPECT_FALSE(utf8_from_utf16le(std::string("\x00\xd8", 2)));    // an unpaired surrogate
  EXPECT_FALSE(utf8_from_utf16le(std::string("a", 1)));
  EXPECT_EQ(utf8_lossy("a\xff"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
}

struct NameCase {
  const char* identifier;
  const char* task;
  const char* description;
};

TEST(TaskDefinition, names_follow_the_identifier) {
  const NameCase cases[] = {
      {"com.fendral.nolumoxle.global", "NoluMoxleGlobal\\ElevatedAutostart",
       "Nolu Moxle Global elevated autostart (align requireAdministrator)"},
      {"com.fendral.nolumoxle.cn", "NoluMoxle\\ElevatedAutostart",
       "Nolu Moxle elevated autostart (align requireAdministrator)"},
      {"x.nolumoxle.global.test", "NoluMoxleGlobal\\ElevatedAutostart",
       "Nolu Moxle Global elevated autostart (align requireAdministrator)"},
      {"com.fendral.NoluMoxle.Global", "NoluMoxle\\ElevatedAutostart",
       "Nolu Moxle elevated autostart (align requireAdministrator)"},
  };
  for (const NameCase& c : cases) {
    const ElevatedAutostartNames names = elevated_autostart_names(c.identifier);
    EXPECT_EQ(names.task_name, c.task) << c.identifier;
    EXPECT_EQ(names.description, c.description) << c.identifier;
  }
}

}  // namespace
}  // namespace nolu
