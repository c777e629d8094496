#include "lib/storage/registry_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lib/storage/temp_folder.h"

namespace nolu {
namespace {

using testing_support::read_file;
using testing_support::TempFolder;
using testing_support::write_file;

const RegistryKeyPath kRun{RegistryHive::current_user, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"};

struct PathCase {
  const char* text;
  std::optional<RegistryKeyPath> expected;
};

TEST(RegistryKeyPaths, roots_are_read_in_both_spellings_and_any_case) {
  const PathCase cases[] = {
      {"HKCU\\Software\\fendral", RegistryKeyPath{RegistryHive::current_user, "Software\\fendral"}},
      {"hkey_current_user\\Software\\fendral\\",
       RegistryKeyPath{RegistryHive::current_user, "Software\\fendral"}},
      {"HKLM\\SOFTWARE", RegistryKeyPath{RegistryHive::local_machine, "SOFTWARE"}},
      {"HKEY_CLASSES_ROOT\\nolu-buddy", RegistryKeyPath{RegistryHive::classes_root, "nolu-buddy"}},
      {"HKCU", RegistryKeyPath{RegistryHive::current_user, ""}},
      {"HKU\\x", std::nullopt},
      {"Software\\fendral", std::nullopt},
      {"HKCU\\Software\\\\fendral", std::nullopt},
      {"HKCU\\\\Software", std::nullopt},
      {"", std::nullopt},
  };
  for (const PathCase& c : cases) EXPECT_EQ(parse_registry_key_path(c.text), c.expected) << c.text;
}

TEST(RegistryDocuments, every_value_type_survives_a_round_trip) {
  RegistryDocument document;
  RegistryValue multi{RegistryValueType::multi_string, "", {"a", "", "ü"}, 0, ""};
  RegistryValue binary{RegistryValueType::binary, "", {}, 0, std::string("\x00\xff\x10", 3)};
  RegistryValue expand{RegistryValueType::expand_string, "%APPDATA%\\x", {}, 0, ""};
  set_registry_value(document, "Software\\A", "", registry_string("default"));
  set_registry_value(document, "Software\\A", "Count", registry_dword(4294967295u));
  set_registry_value(document, "Software\\A", "List", multi);
  set_registry_value(document, "Software\\B", "Blob", binary);
  set_registry_value(document, "Software\\B", "Path", expand);

  auto read = parse_registry_document(write_registry_document(document));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(write_registry_document(read.value()), write_registry_document(document));
  EXPECT_EQ(*find_registry_value(read.value(), "software\\a", "COUNT"), registry_dword(4294967295u));
  EXPECT_EQ(*find_registry_value(read.value(), "Software\\A", "List"), multi);
  EXPECT_EQ(*find_registry_value(read.value(), "Software\\B", "Blob"), binary);
  EXPECT_EQ(*find_registry_value(read.value(), "Software\\B", "path"), expand);
  EXPECT_EQ(find_registry_value(read.value(), "Software", "Count"), nullptr);
}

TEST(RegistryDocuments, names_keep_their_first_case_and_match_without_it) {
  RegistryDocument document;
  set_registry_value(document, "Software\\Run", "NoluMoxle", registry_string("1"));
  set_registry_value(document, "SOFTWARE\\run", "nolumoxle", registry_string("2"));
  ASSERT_EQ(document.keys.size(), 1u);
  EXPECT_EQ(document.keys[0].path, "Software\\Run");
  ASSERT_EQ(document.keys[0].values.size(), 1u);
  EXPECT_EQ(document.keys[0].values[0].first, "NoluMoxle");
  EXPECT_EQ(document.keys[0].values[0].second, registry_string("2"));
}

TEST(RegistryDocuments, deleting_a_key_takes_its_subkeys_and_nothing_beside_it) {
  RegistryDocument document;
  set_registry_value(document, "Software\\fendral\\NoluMoxle", "InstallDir", registry_string("/opt"));
  set_registry_value(document, "Software\\fendral\\NoluMoxle\\Sub", "x", registry_dword(1));
  set_registry_value(document, "Software\\fendral\\NoluMoxleGlobal", "InstallDir", registry_string("/g"));
  EXPECT_TRUE(remove_registry_key(document, "software\\FENDRAL\\nolumoxle"));
  EXPECT_EQ(find_registry_value(document, "Software\\fendral\\NoluMoxle", "InstallDir"), nullptr);
  EXPECT_EQ(find_registry_value(document, "Software\\fendral\\NoluMoxle\\Sub", "x"), nullptr);
  ASSERT_NE(find_registry_value(document, "Software\\fendral\\NoluMoxleGlobal", "InstallDir"), nullptr);
  EXPECT_FALSE(remove_registry_key(document, "Software\\fendral\\NoluMoxle"));
  // A parent that only exists through its subkeys goes with them.
  EXPECT_TRUE(remove_registry_key(document, "Software"));
  EXPECT_TRUE(document.keys.empty());
}

TEST(RegistryDocuments, damaged_texts_are_errors_not_empty_hives) {
  const char* damaged[] = {
      "{",
      "[]",
      R"({"format": "other", "keys": []})",
      R"({"format": "nolu-registry-1", "keys": [{"path": "A", "values": [{"name": "x", "type": "REG_QWORD", "data": 1}]}]})",
      R"({"format": "nolu-registry-1", "keys": [{"path": "A", "values": [{"name": "x", "type": "REG_DWORD", "data": 4294967296}]}]})",
      R"({"format": "nolu-registry-1", "keys": [{"path": "A", "values": [{"name": "x", "type": "REG_BINARY", "data": "0G"}]}]})",
      R"({"format": "nolu-registry-1", "keys": [{"path": "A", "values": [{"name": "x", "type": "REG_SZ", "data": 1}]}]})",
      R"({"format": "nolu-registry-1", "keys": [{"path": "A", "values": []}, {"path": "a", "values": []}]})",
      R"({"format": "nolu-registry-1", "keys": [{"path": "A", "values": [{"name": "x", "type": "REG_SZ", "data": ""}, {"name": "X", "type": "REG_SZ", "data": ""}]}]})",
      R"({"format": "nolu-registry-1", "keys": [{"path": "A\\\\B", "values": []}]})",
  };
  for (const char* text : damaged) EXPECT_FALSE(parse_registry_document(text)) << text;
  EXPECT_TRUE(parse_registry_document(""));
}

class RegistryStore : public testing::Test {
 protected:
  TempFolder temp;
  std::filesystem::path folder = temp / "config" / "nolu-registry";
};

TEST_F(RegistryStore, values_are_written_read_and_deleted_in_the_hive_file) {
  EXPECT_EQ(read_registry_value(folder, kRun, "NoluMoxle").value(), std::nullopt);
  EXPECT_FALSE(delete_registry_value(folder, kRun, "NoluMoxle").value());
  EXPECT_FALSE(std::filesystem::exists(folder)) << "a lookup or a delete creates nothing";

  ASSERT_TRUE(write_registry_value(folder, kRun, "NoluMoxle", registry_string("\"/opt/NoluMoxle.exe\"")));
  ASSERT_TRUE(write_registry_value(folder, kRun, "Nolu Moxle", registry_string("x")));
  EXPECT_EQ(read_registry_value(folder, kRun, "nolumoxle").value(),
            registry_string("\"/opt/NoluMoxle.exe\""));
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(folder / "HKEY_CURRENT_USER.json"));

  EXPECT_TRUE(delete_registry_value(folder, kRun, "NOLUMOXLE").value());
  EXPECT_FALSE(delete_registry_value(folder, kRun, "NoluMoxle").value());
  EXPECT_EQ(read_registry_value(folder, kRun, "Nolu Moxle").value(), registry_string("x"));
  const RegistryKeyPath other_hive{RegistryHive::local_machine, kRun.key};
  EXPECT_EQ(read_registry_value(folder, other_hive, "Nolu Moxle").value(), std::nullopt);
}

TEST_F(RegistryStore, a_damaged_hive_refuses_every_change_and_stays_as_it_was) {
  const std::string damaged = R"({"format": "nolu-registry-1", "keys": [ truncated)";
  write_file(folder / "HKEY_CURRENT_USER.json", damaged);
  auto read = read_registry_value(folder, kRun, "x");
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().find("is damaged"), std::string::npos) << read.error();
  EXPECT_FALSE(write_registry_value(folder, kRun, "x", registry_dword(1)));
  EXPECT_FALSE(delete_registry_key(folder, kRun));
  EXPECT_EQ(read_file(folder / "HKEY_CURRENT_USER.json"), damaged);
}

TEST_F(RegistryStore, a_link_in_place_of_the_hive_is_refused) {
  write_file(temp / "elsewhere.json", "");
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(temp / "elsewhere.json", folder / "HKEY_CURRENT_USER.json");
  EXPECT_FALSE(write_registry_value(folder, kRun, "x", registry_dword(1)));
  EXPECT_EQ(read_file(temp / "elsewhere.json"), "");
}

TEST_F(RegistryStore, the_root_of_a_hive_is_never_deleted) {
  ASSERT_TRUE(write_registry_value(folder, kRun, "x", registry_dword(1)));
  EXPECT_FALSE(delete_registry_key(folder, RegistryKeyPath{RegistryHive::current_user, ""}));
  EXPECT_TRUE(read_registry_value(folder, kRun, "x").value().has_value());
}

TEST_F(RegistryStore, programs_writing_at_once_lose_none_of_each_others_values) {
  constexpr int kWriters = 4, kValuesEach = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool all = true;
      for (int i = 0; i < kValuesEach; ++i)
        all = all && write_registry_value(folder, kRun, "v" + std::to_string(w) + "-" + std::to_string(i),
                                          registry_dword(static_cast<std::uint32_t>(i)))
                         .ok();
      ::_exit(all ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kValuesEach; ++i) {
      auto value = read_registry_value(folder, kRun, "v" + std::to_string(w) + "-" + std::to_string(i));
      ASSERT_TRUE(value && value.value()) << w << "-" << i;
    }
  }
}

}  // namespace
}  // namespace nolu
