#include "lib/storage/registry_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "lib/storage/child_run.h"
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

// A hive near the store's size limit: many keys, all below one long path and
// told apart only near their end, and one key with many values.
std::string large_hive(std::string_view last_key, std::string_view last_value) {
  std::string text = R"({"format": "nolu-registry-1", "keys": [)";
  constexpr int kKeys = 80'000;
  for (int i = 0; i < kKeys; ++i)
    text += R"({"path": "Software\\fendral\\NoluMoxle\\Cache\\entry-)" + std::to_string(i) +
            R"(", "values": []}, )";
  text += R"({"path": "Software\\fendral\\NoluMoxle\\Wide", "values": [)";
  for (int i = 0; i < kKeys / 4; ++i)
    text += R"({"name": "value-)" + std::to_string(i) + R"(", "type": "REG_DWORD", "data": 1}, )";
  text += R"({"name": ")" + std::string(last_value) + R"(", "type": "REG_DWORD", "data": 7}]}, )";
  text += R"({"path": ")" + std::string(last_key) + R"(", "values": []}]})";
  return text;
}

TEST(RegistryDocuments, a_large_hive_of_distinct_names_is_read_and_one_name_twice_still_refused) {
  const struct {
    const char* last_key;
    const char* last_value;
    const char* expected;
  } cases[] = {
      {"Software\\\\fendral\\\\Last", "value-last", "80002 keys, 20001 values, 7"},
      {"SOFTWARE\\\\fendral\\\\NoluMoxle\\\\Cache\\\\ENTRY-79999", "value-last",
       "error: the key SOFTWARE\\fendral\\NoluMoxle\\Cache\\ENTRY-79999 twice"},
      {"Software\\\\fendral\\\\Last", "VALUE-19999",
       "error: the value VALUE-19999 twice in Software\\fendral\\NoluMoxle\\Wide"},
  };
  for (const auto& c : cases) {
    const std::string text = large_hive(c.last_key, c.last_value);
    ASSERT_LT(text.size(), 8u * 1024 * 1024);
    // In a child: a reader that took minutes fails here instead of holding up the run.
    const std::string answer = testing_support::run_in_child(
        [&]() -> std::string {
          auto read = parse_registry_document(text);
          if (!read) return "error: " + read.error();
          const RegistryValue* value =
              find_registry_value(read.value(), "software\\fendral\\nolumoxle\\wide", "VALUE-LAST");
          return std::to_string(read.value().keys.size()) + " keys, " +
                 std::to_string(read.value().keys[80'000].values.size()) + " values, " +
                 (value ? std::to_string(value->dword) : "none");
        },
        std::chrono::seconds(60));
    EXPECT_EQ(answer, c.expected) << c.last_key << " " << c.last_value;
  }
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

// The names in the folder other than the hives' lock files.
std::vector<std::string> stored_files(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (!entry.path().filename().string().ends_with(".lock")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RegistryStore, a_damaged_hive_refuses_every_change_and_stays_as_it_was) {
  const std::string damaged = R"({"format": "nolu-registry-1", "keys": [ truncated)";
  write_file(folder / "HKEY_CURRENT_USER.json", damaged);
  auto read = read_registry_value(folder, kRun, "x");
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().find("is damaged"), std::string::npos) << read.error();
  EXPECT_FALSE(write_registry_value(folder, kRun, "x", registry_dword(1)));
  EXPECT_FALSE(delete_registry_key(folder, kRun));
  EXPECT_FALSE(delete_registry_value(folder, kRun, "x"));
  EXPECT_EQ(read_file(folder / "HKEY_CURRENT_USER.json"), damaged);
  EXPECT_EQ(stored_files(folder), std::vector<std::string>{"HKEY_CURRENT_USER.json"}) << "nothing set aside";
}

// The install's write: the damaged file goes aside whole, under a name of its
// own each time, and the value lands in a fresh hive the others can read.
TEST_F(RegistryStore, an_install_write_sets_a_damaged_hive_aside_and_starts_a_fresh_one) {
  const std::filesystem::path hive = folder / "HKEY_CURRENT_USER.json";
  const std::string first(std::string(R"({"format": "nolu-registry-1", "keys": [ cut)") + '\0' + "\xff");
  const std::string second = "not a hive at all";
  std::vector<SetAsideHive> set_aside;
  const auto report = [&](const SetAsideHive& moved) { set_aside.push_back(moved); };

  const auto write = [&](const char* name, std::uint32_t number) {
    Status written =
        write_registry_value_setting_aside_damaged(folder, kRun, name, registry_dword(number), report);
    return written ? "written" : written.error();
  };
  write_file(hive, first);
  ASSERT_EQ(write("x", 1), "written");
  // Damaged again within the same second: the earlier copy is not overwritten.
  write_file(hive, second);
  ASSERT_EQ(write("y", 2), "written");

  ASSERT_EQ(set_aside.size(), 2u);
  for (const SetAsideHive& moved : set_aside) {
    EXPECT_EQ(moved.damaged, hive);
    EXPECT_EQ(moved.kept_as.parent_path(), folder);
    EXPECT_TRUE(moved.kept_as.filename().string().starts_with("HKEY_CURRENT_USER.json.damaged-"))
        << moved.kept_as;
  }
  EXPECT_NE(set_aside[0].kept_as, set_aside[1].kept_as);
  EXPECT_EQ(read_file(set_aside[0].kept_as), first);
  EXPECT_EQ(read_file(set_aside[1].kept_as), second);
  EXPECT_EQ(stored_files(folder).size(), 3u) << "the hive and the two damaged files";
  EXPECT_EQ(read_registry_value(folder, kRun, "x").value(), std::nullopt) << "the second fresh hive";
  EXPECT_EQ(read_registry_value(folder, kRun, "y").value(), registry_dword(2));

  // A sound hive is written in place, as by any write.
  ASSERT_EQ(write("z", 3), "written");
  EXPECT_EQ(set_aside.size(), 2u);
  EXPECT_EQ(read_registry_value(folder, kRun, "y").value(), registry_dword(2));
}

// A file the store cannot write past (a full disk) still fails the write; the
// damaged bytes are kept whole aside and the next write starts the fresh hive.
TEST_F(RegistryStore, an_install_write_that_cannot_be_stored_fails_and_keeps_the_damaged_bytes) {
  const std::filesystem::path hive = folder / "HKEY_CURRENT_USER.json";
  const std::string damaged = "{ damaged";
  write_file(hive, damaged);
  std::vector<SetAsideHive> set_aside;
  const auto report = [&](const SetAsideHive& moved) { set_aside.push_back(moved); };
  const std::string answer = testing_support::run_in_child(
      [&]() -> std::string {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};  // no file past 4 bytes, as on a full disk
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Status status =
            write_registry_value_setting_aside_damaged(folder, kRun, "x", registry_dword(1), report);
        return status ? "written" : status.error();
      },
      std::chrono::seconds(60));
  EXPECT_NE(answer.find("cannot write " + hive.string()), std::string::npos) << answer;
  std::vector<std::string> kept;
  for (const std::string& name : stored_files(folder))
    if (name.starts_with("HKEY_CURRENT_USER.json.damaged-")) kept.push_back(read_file(folder / name));
  EXPECT_EQ(kept, std::vector<std::string>{damaged});

  ASSERT_TRUE(write_registry_value_setting_aside_damaged(folder, kRun, "x", registry_dword(1), report));
  EXPECT_EQ(read_registry_value(folder, kRun, "x").value(), registry_dword(1));
}

TEST_F(RegistryStore, a_link_in_place_of_the_hive_is_refused) {
  write_file(temp / "elsewhere.json", "");
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(temp / "elsewhere.json", folder / "HKEY_CURRENT_USER.json");
  EXPECT_FALSE(write_registry_value(folder, kRun, "x", registry_dword(1)));
  // Not a damaged hive: whoever put the link there keeps it, even for an install.
  bool set_aside = false;
  EXPECT_FALSE(write_registry_value_setting_aside_damaged(folder, kRun, "x", registry_dword(1),
                                                          [&](const SetAsideHive&) { set_aside = true; }));
  EXPECT_FALSE(set_aside);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "HKEY_CURRENT_USER.json"));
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

TEST_F(RegistryStore, a_hive_held_by_another_program_is_given_up_after_a_while) {
  ASSERT_TRUE(write_registry_value(folder, kRun, "x", registry_dword(1)));
  // Another program holds the hive's lock and never lets go.
  const int held = ::open((folder / ".HKEY_CURRENT_USER.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::string read = testing_support::run_in_child(
      [&]() -> std::string {
        auto value = read_registry_value(folder, kRun, "x");
        return value ? "read" : value.error();
      },
      std::chrono::seconds(60));
  const std::string written = testing_support::run_in_child(
      [&]() -> std::string {
        Status status = write_registry_value(folder, kRun, "y", registry_dword(2));
        return status ? "written" : status.error();
      },
      std::chrono::seconds(60));
  ::close(held);
  for (const std::string& answer : {read, written})
    EXPECT_EQ(answer.rfind("cannot lock " + (folder / ".HKEY_CURRENT_USER.lock").string(), 0), 0u) << answer;
  EXPECT_EQ(read_registry_value(folder, kRun, "x").value(), registry_dword(1)) << "free again, it is read";
}

}  // namespace
}  // namespace nolu
