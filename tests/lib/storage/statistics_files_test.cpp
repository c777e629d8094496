#include "lib/storage/statistics_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lib/commands/command_dispatcher.h"
#include "lib/commands/fake_command_context.h"
#include "lib/storage/child_run.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The error text of a result, or "loaded"/"saved" when there is none.
template <class T>
std::string answer_of(const Result<T>& result) {
  if (result) return std::is_same_v<T, Unit> ? "saved" : "loaded";
  return result.error();
}

class StatisticsFiles : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nolu-statistics-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // Two levels that do not exist yet: the first save creates both.
    folder = root / "roaming" / "com.fendral.nolumoxle.global";
    store.data_folder = [this]() -> Result<fs::path> {
      ++folder_lookups;
      return folder;
    };
    store.warn = [this](std::string_view line) { warnings.emplace_back(line); };
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path key_file(std::string_view tag) const {
    return folder / ("key_press_count_" + std::string(tag) + ".dat");
  }
  fs::path cumulative_file(std::string_view tag) const {
    return folder / ("cumulative_click_" + std::string(tag) + ".dat");
  }
  void store_key_record(std::string_view tag, std::string_view json) {
    fs::create_directories(folder);
    write_bytes(key_file(tag), xor_scramble_key_press(json));
  }
  void store_cumulative_record(std::string_view tag, std::string_view json) {
    fs::create_directories(folder);
    write_bytes(cumulative_file(tag), xor_scramble_cumulative_click(json));
  }

  fs::path root;
  fs::path folder;
  StatisticsStore store;
  std::vector<std::string> warnings;
  int folder_lookups = 0;
};

const std::string kKeyEmptyWarning = "[STORAGE] event=load_fallback store=key_press reason_code=empty_file";
const std::string kKeyMismatchWarning =
    "[STORAGE] event=load_fallback store=key_press reason_code=environment_mismatch";
const std::string kCumulativeEmptyWarning =
    "[STORAGE] event=load_fallback store=cumulative_click reason_code=empty_file";
const std::string kCumulativeMismatchWarning =
    "[STORAGE] event=load_fallback store=cumulative_click reason_code=environment_mismatch";

TEST_F(StatisticsFiles, largest_count_survives_save_and_load) {
  ASSERT_TRUE(save_key_press_count(store, kMaxCount, "prod"));
  auto count = load_key_press_count(store, "prod");
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(count.value(), kMaxCount);

  ASSERT_TRUE(save_cumulative_click_count(store, kMaxCount, "账号-7", "prod"));
  auto record = load_cumulative_click_count(store, "prod");
  ASSERT_TRUE(record) << record.error();
  EXPECT_EQ(record.value(), (CumulativeClickPayload{kMaxCount, "账号-7", "prod"}));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(StatisticsFiles, files_hold_scrambled_compact_records_in_field_order) {
  ASSERT_TRUE(save_key_press_count(store, 5, "dev"));
  ASSERT_TRUE(save_cumulative_click_count(store, 7, "u\"1", "dev"));
  const std::string key_bytes = read_bytes(key_file("dev"));
  const std::string cumulative_bytes = read_bytes(cumulative_file("dev"));
  EXPECT_EQ(xor_scramble_key_press(key_bytes), R"({"t":5,"environment":"dev"})");
  EXPECT_EQ(xor_scramble_cumulative_click(cumulative_bytes),
            R"({"count":7,"cuid":"u\"1","environment":"dev"})");
  EXPECT_EQ(key_bytes.find("environment"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "key_press_count_dev.tmp"));
  EXPECT_FALSE(fs::exists(folder / "cumulative_click_dev.tmp"));
}

TEST_F(StatisticsFiles, scrambler_keys_have_25_and_27_bytes) {
  const std::string zeros(27 * 25, '\0');
  const std::string key_press = xor_scramble_key_press(zeros);
  const std::string cumulative = xor_scramble_cumulative_click(zeros);
  EXPECT_EQ(key_press.substr(0, 25), key_press.substr(25, 25));
  EXPECT_NE(key_press.substr(0, 24), key_press.substr(1, 24));
  EXPECT_EQ(cumulative.substr(0, 27), cumulative.substr(27, 27));
  EXPECT_NE(key_press.substr(0, 25), cumulative.substr(0, 25));
  for (char c : key_press + cumulative) EXPECT_TRUE(c >= 0x21 && c <= 0x7E);
}

TEST_F(StatisticsFiles, loading_before_the_first_save_gives_the_empty_result_quietly) {
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 0u);
  EXPECT_EQ(load_cumulative_click_count(store, "prod").value(), CumulativeClickPayload{});
  EXPECT_TRUE(warnings.empty());
}

TEST_F(StatisticsFiles, tag_is_trimmed_before_it_names_and_guards_the_file) {
  ASSERT_TRUE(save_key_press_count(store, 3, " \t\u3000dev-1_A\u00A0\n"));
  EXPECT_TRUE(fs::exists(key_file("dev-1_A")));
  EXPECT_EQ(xor_scramble_key_press(read_bytes(key_file("dev-1_A"))), R"({"t":3,"environment":"dev-1_A"})");
  EXPECT_EQ(load_key_press_count(store, "dev-1_A").value(), 3u);
  EXPECT_EQ(load_key_press_count(store, "\u2003dev-1_A ").value(), 3u);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(StatisticsFiles, bad_tags_are_refused_before_any_file_is_touched) {
  const std::string tag80(80, 'a');
  ASSERT_TRUE(save_key_press_count(store, 1, tag80));
  EXPECT_EQ(load_key_press_count(store, tag80).value(), 1u);
  fs::remove_all(root / "roaming");
  folder_lookups = 0;

  const std::vector<std::string> bad = {
      std::string(81, 'a'),  "", "   ", "a.b", "a b", "dé", "..", "../x", "a/b", "a\\b", "\u00A0", "a\u3000b",
      std::string("a\0b", 3)};
  for (const std::string& tag : bad) {
    EXPECT_EQ(load_key_press_count(store, tag).error(), kInvalidEnvironmentError) << tag;
    EXPECT_EQ(save_key_press_count(store, 1, tag).error(), kInvalidEnvironmentError) << tag;
    EXPECT_EQ(load_cumulative_click_count(store, tag).error(), kInvalidEnvironmentError) << tag;
    EXPECT_EQ(save_cumulative_click_count(store, 1, "u", tag).error(), kInvalidEnvironmentError) << tag;
  }
  EXPECT_EQ(folder_lookups, 0);
  EXPECT_FALSE(fs::exists(root / "roaming"));
}

TEST_F(StatisticsFiles, zero_byte_file_reads_as_empty_with_one_warning) {
  fs::create_directories(folder);
  write_bytes(key_file("prod"), "");
  write_bytes(cumulative_file("prod"), "");
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 0u);
  EXPECT_EQ(load_cumulative_click_count(store, "prod").value(), CumulativeClickPayload{});
  EXPECT_EQ(warnings, (std::vector<std::string>{kKeyEmptyWarning, kCumulativeEmptyWarning}));
}

TEST_F(StatisticsFiles, record_of_another_environment_reads_as_empty_with_a_warning) {
  ASSERT_TRUE(save_key_press_count(store, 42, "staging"));
  fs::copy_file(key_file("staging"), key_file("prod"));
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 0u);
  store_key_record("bare", R"({"t":9})");
  EXPECT_EQ(load_key_press_count(store, "bare").value(), 0u);
  store_cumulative_record("prod", R"({"count":9,"cuid":"u","environment":"Prod"})");
  EXPECT_EQ(load_cumulative_click_count(store, "prod").value(), CumulativeClickPayload{});
  EXPECT_EQ(warnings,
            (std::vector<std::string>{kKeyMismatchWarning, kKeyMismatchWarning, kCumulativeMismatchWarning}));
}

struct RecordRow {
  const char* json;
  std::optional<std::uint64_t> count;  // none: the file is invalid
};

class KeyPressRecords : public StatisticsFiles, public testing::WithParamInterface<RecordRow> {};

TEST_P(KeyPressRecords, reader_accepts_only_well_formed_records) {
  store_key_record("prod", GetParam().json);
  auto count = load_key_press_count(store, "prod");
  if (GetParam().count) {
    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(count.value(), *GetParam().count);
  } else {
    EXPECT_EQ(count.error(), kInvalidKeyPressFileError);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyPressRecords,
    testing::Values(RecordRow{R"({"t":18446744073709551615,"environment":"prod"})", kMaxCount},
                    RecordRow{" \r\n\t{\"environment\":\"prod\",\"t\":4} \n", 4},
                    RecordRow{R"({"t":4,"x":[1,{"y":null}],"environment":"prod"})", 4},
                    RecordRow{R"([6,"prod"])", 6},
                    RecordRow{R"({"t":-1,"environment":"prod"})", std::nullopt},
                    RecordRow{R"({"t":1.5,"environment":"prod"})", std::nullopt},
                    RecordRow{R"({"t":5.0,"environment":"prod"})", std::nullopt},
                    RecordRow{R"({"t":1e2,"environment":"prod"})", std::nullopt},
                    RecordRow{R"({"t":18446744073709551616,"environment":"prod"})", std::nullopt},
                    RecordRow{R"({"t":"5","environment":"prod"})", std::nullopt},
                    RecordRow{R"({"t":null,"environment":"prod"})", std::nullopt},
                    RecordRow{R"({"count":5,"environment":"prod"})", std::nullopt},
                    RecordRow{R"({"t":5,"t":6,"environment":"prod"})", std::nullopt},
                    RecordRow{R"({"t":5,"environment":"prod","environment":"prod"})", std::nullopt},
                    RecordRow{R"({"t":5,"environment":null})", std::nullopt},
                    RecordRow{R"({"t":5,"environment":"prod"}x)", std::nullopt},
                    RecordRow{R"({"t":5,"environment":"prod"})"
                              "\x0b",
                              std::nullopt},
                    RecordRow{R"([6,"prod",1])", std::nullopt}, RecordRow{R"([])", std::nullopt},
                    RecordRow{"   ", std::nullopt}, RecordRow{R"({"t":5,"environ)", std::nullopt},
                    RecordRow{"\xEF\xBB\xBF{\"t\":5,\"environment\":\"prod\"}", std::nullopt},
                    RecordRow{"7", std::nullopt}));

TEST_F(StatisticsFiles, array_record_without_environment_is_a_mismatch) {
  store_key_record("prod", "[6]");
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 0u);
  EXPECT_EQ(warnings, std::vector<std::string>{kKeyMismatchWarning});
}

TEST_F(StatisticsFiles, cumulative_reader_takes_nickname_for_cuid_and_arrays_in_field_order) {
  struct Row {
    const char* json;
    std::optional<CumulativeClickPayload> record;
  };
  const Row rows[] = {
      {R"({"count":3,"nickname":"nick","environment":"prod"})", CumulativeClickPayload{3, "nick", "prod"}},
      {R"({"environment":"prod","cuid":"","count":0})", CumulativeClickPayload{0, "", "prod"}},
      {R"([8,"c","prod"])", CumulativeClickPayload{8, "c", "prod"}},
      {R"({"count":3,"cuid":"a","nickname":"b","environment":"prod"})", std::nullopt},
      {R"({"count":3,"environment":"prod"})", std::nullopt},
      {R"({"cuid":"a","environment":"prod"})", std::nullopt},
      {R"({"count":3,"cuid":7,"environment":"prod"})", std::nullopt},
      {R"({"count":-1,"cuid":"a","environment":"prod"})", std::nullopt},
      {R"([8])", std::nullopt},
      {R"([8,"c","prod",0])", std::nullopt},
  };
  for (const Row& row : rows) {
    store_cumulative_record("prod", row.json);
    auto loaded = load_cumulative_click_count(store, "prod");
    if (row.record) {
      ASSERT_TRUE(loaded) << row.json << ": " << loaded.error();
      EXPECT_EQ(loaded.value(), *row.record) << row.json;
    } else {
      EXPECT_EQ(loaded.error(), kInvalidCumulativeClickFileError) << row.json;
    }
  }
  EXPECT_TRUE(warnings.empty());
}

TEST_F(StatisticsFiles, damaged_file_stays_until_the_next_save_replaces_it) {
  fs::create_directories(folder);
  write_bytes(key_file("prod"), "\x01\x02garbage");
  EXPECT_EQ(load_key_press_count(store, "prod").error(), kInvalidKeyPressFileError);
  EXPECT_EQ(read_bytes(key_file("prod")), "\x01\x02garbage");
  ASSERT_TRUE(save_key_press_count(store, 11, "prod"));
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 11u);
}

// Whatever stands in a statistics file's place that is not a small regular
// file reads as a damaged file, at once: links are not followed, a FIFO is
// not waited on, a huge file is not read. The next save replaces it.
TEST_F(StatisticsFiles, anything_but_a_small_regular_file_is_invalid) {
  const std::string valid = R"({"t":7,"environment":"prod"})";
  const std::string huge = R"({"t":7,"x":")" + std::string(1 << 20, 'a') + R"(","environment":"prod"})";
  struct Row {
    const char* what;
    std::function<void(const fs::path& file)> make;
  };
  const Row rows[] = {
      {"a link to a valid record",
       [&](const fs::path& file) {
         write_bytes(root / "elsewhere", xor_scramble_key_press(valid));
         fs::create_symlink(root / "elsewhere", file);
       }},
      {"a dangling link", [&](const fs::path& file) { fs::create_symlink(root / "nowhere", file); }},
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& file) { fs::create_directories(file / "inner"); }},
      {"a valid record of 1 MiB",
       [&](const fs::path& file) { write_bytes(file, xor_scramble_key_press(huge)); }},
  };
  fs::create_directories(folder);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path file = key_file("prod");
    fs::remove_all(file);
    row.make(file);
    EXPECT_EQ(testing_support::run_in_child([&] { return answer_of(load_key_press_count(store, "prod")); }),
              kInvalidKeyPressFileError);
    EXPECT_TRUE(fs::exists(fs::symlink_status(file)));

    auto saved = save_key_press_count(store, 9, "prod");
    if (fs::is_directory(fs::symlink_status(file))) {
      // The rename cannot replace a folder; its temporary file goes with it.
      EXPECT_EQ(saved.error(), "Is a directory");
    } else {
      ASSERT_TRUE(saved) << saved.error();
      EXPECT_EQ(load_key_press_count(store, "prod").value(), 9u);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "key_press_count_prod.tmp")));
  }
  // The save replaced the link, not the file it pointed to.
  EXPECT_EQ(read_bytes(root / "elsewhere"), xor_scramble_key_press(valid));

  ASSERT_EQ(mkfifo(cumulative_file("prod").c_str(), 0600), 0);
  EXPECT_EQ(
      testing_support::run_in_child([&] { return answer_of(load_cumulative_click_count(store, "prod")); }),
      kInvalidCumulativeClickFileError);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(StatisticsFiles, size_cap_is_64_kib) {
  const std::string record = R"({"t":7,"environment":"prod"})";
  std::string padded = record + std::string(kMaxStatisticsFileSize - record.size(), ' ');
  ASSERT_EQ(padded.size(), 65536u);
  store_key_record("prod", padded);
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 7u);
  store_key_record("prod", padded + " ");
  EXPECT_EQ(answer_of(load_key_press_count(store, "prod")), kInvalidKeyPressFileError);
}

TEST_F(StatisticsFiles, a_record_longer_than_the_reader_takes_is_refused_and_the_stored_one_stays) {
  ASSERT_TRUE(save_cumulative_click_count(store, 12, "u-7", "prod"));
  const std::size_t around = write_cumulative_click_record({13, "", "prod"}).value().size();
  const std::string longest(kMaxStatisticsFileSize - around, 'u');
  EXPECT_EQ(answer_of(save_cumulative_click_count(store, 13, longest + "u", "prod")),
            kCumulativeClickRecordTooLargeError);
  EXPECT_EQ(load_cumulative_click_count(store, "prod").value(), (CumulativeClickPayload{12, "u-7", "prod"}));
  ASSERT_TRUE(save_cumulative_click_count(store, 13, longest, "prod"));
  EXPECT_EQ(fs::file_size(cumulative_file("prod")), kMaxStatisticsFileSize);
  EXPECT_EQ(load_cumulative_click_count(store, "prod").value().cuid, longest);
}

TEST_F(StatisticsFiles, fifo_in_place_of_the_temporary_file_fails_the_save_at_once) {
  ASSERT_TRUE(save_key_press_count(store, 1, "prod"));
  ASSERT_EQ(mkfifo((folder / "key_press_count_prod.tmp").c_str(), 0600), 0);
  EXPECT_EQ(testing_support::run_in_child([&] { return answer_of(save_key_press_count(store, 2, "prod")); }),
            "No such device or address");
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 1u);
}

// An idle page saves the same count every few seconds: only a change is written.
TEST_F(StatisticsFiles, saving_what_the_file_already_holds_writes_nothing) {
  int writes = 0;
  store.write_hooks.before_rename = [&] { ++writes; };
  ASSERT_TRUE(save_key_press_count(store, 5, "prod"));
  ASSERT_TRUE(save_key_press_count(store, 5, "prod"));
  ASSERT_TRUE(save_cumulative_click_count(store, 9, "cuid-a", "prod"));
  ASSERT_TRUE(save_cumulative_click_count(store, 9, "cuid-a", "prod"));
  EXPECT_EQ(writes, 2);
  ASSERT_TRUE(save_cumulative_click_count(store, 9, "cuid-b", "prod"));
  ASSERT_TRUE(save_key_press_count(store, 6, "prod"));
  EXPECT_EQ(writes, 4);
  // A damaged file is replaced by the next save, even of the count it held.
  write_bytes(key_file("prod"), read_bytes(key_file("prod")) + "x");
  ASSERT_TRUE(save_key_press_count(store, 6, "prod"));
  EXPECT_EQ(writes, 5);
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 6u);
}

TEST_F(StatisticsFiles, refused_rename_keeps_the_previous_record) {
  ASSERT_TRUE(save_key_press_count(store, 1, "prod"));
  store.write_hooks.refuse_rename_errno = EACCES;
  EXPECT_EQ(save_key_press_count(store, 2, "prod").error(), "Permission denied");
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 1u);
  EXPECT_FALSE(fs::exists(folder / "key_press_count_prod.tmp"));
  store.write_hooks.refuse_rename_errno = 0;
  ASSERT_TRUE(save_key_press_count(store, 3, "prod"));
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 3u);
}

TEST_F(StatisticsFiles, unresolvable_or_uncreatable_folder_fails_with_its_text) {
  store.data_folder = []() -> Result<fs::path> { return fail("APPDATA is unavailable"); };
  EXPECT_EQ(load_key_press_count(store, "prod").error(), "APPDATA is unavailable");
  EXPECT_EQ(save_cumulative_click_count(store, 1, "u", "prod").error(), "APPDATA is unavailable");

  write_bytes(root / "file", "x");
  store.data_folder = [this]() -> Result<fs::path> { return root / "file" / "sub"; };
  EXPECT_EQ(save_key_press_count(store, 1, "prod").error(), "Not a directory");
  EXPECT_EQ(load_key_press_count(store, "prod").error(), "Not a directory");
}

TEST(StatisticsDataFolder, appdata_joined_with_the_identifier) {
  auto env = [](std::optional<std::string> value) {
    return [value](const std::string& name) { return name == "APPDATA" ? value : std::nullopt; };
  };
  EXPECT_EQ(statistics_data_folder(env("/home/u/.config"), "com.fendral.nolumoxle.cn").value(),
            fs::path("/home/u/.config/com.fendral.nolumoxle.cn"));
  for (auto bad :
       {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"rel"}}) {
    EXPECT_EQ(statistics_data_folder(env(bad), "id").error(), "APPDATA is unavailable");
  }
}

// The commands as the program's dispatcher runs them: arguments read by name
// and type, the store taken from APPDATA and the identifier, warnings to the log.
TEST_F(StatisticsFiles, commands_run_through_the_dispatcher) {
  using Program = args::Serves<ProgramContext>;
  using args::Required;
  testing_support::FakeCommandContext app;
  app.environment["APPDATA"] = (root / "roaming").string();
  const CommandRow load_key = command("load_key_press_count", RunMode::sync, load_key_press_count_command,
                                      Program{}, Required<std::string>{"environment"});
  const CommandRow save_key =
      command("save_key_press_count", RunMode::sync, save_key_press_count_command, Program{},
              Required<std::uint64_t>{"count"}, Required<std::string>{"environment"});
  const CommandRow load_cumulative =
      command("load_cumulative_click_count", RunMode::sync, load_cumulative_click_count_command, Program{},
              Required<std::string>{"environment"});
  const CommandRow save_cumulative = command(
      "save_cumulative_click_count", RunMode::sync, save_cumulative_click_count_command, Program{},
      Required<std::uint64_t>{"count"}, Required<std::string>{"cuid"}, Required<std::string>{"environment"});
  using nlohmann::json;

  auto saved =
      run_command(save_key, json{{"count", 18446744073709551615ull}, {"environment", " prod "}}, app);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved.value(), json(nullptr));
  EXPECT_TRUE(fs::exists(key_file("prod")));
  EXPECT_EQ(run_command(load_key, json{{"environment", "prod"}}, app).value(), json(kMaxCount));
  EXPECT_FALSE(run_command(save_key, json::parse(R"({"count":1.5,"environment":"prod"})"), app));
  EXPECT_FALSE(run_command(save_key, json::parse(R"({"count":-1,"environment":"prod"})"), app));
  EXPECT_EQ(run_command(load_key, json{{"environment", "a/b"}}, app).error(), kInvalidEnvironmentError);

  ASSERT_TRUE(
      run_command(save_cumulative, json{{"count", 12}, {"cuid", "c-1"}, {"environment", "prod"}}, app));
  EXPECT_EQ(run_command(load_cumulative, json{{"environment", "prod"}}, app).value().dump(),
            R"({"count":12,"cuid":"c-1","environment":"prod"})");
  EXPECT_EQ(run_command(load_cumulative, json{{"environment", "other"}}, app).value().dump(),
            R"({"count":0,"cuid":"","environment":""})");

  write_bytes(cumulative_file("empty"), "");
  ASSERT_TRUE(run_command(load_cumulative, json{{"environment", "empty"}}, app));
  ASSERT_EQ(app.logged.size(), 1u);
  EXPECT_EQ(app.logged[0].level, LogLevel::warn);
  EXPECT_EQ(app.logged[0].target, "app");
  EXPECT_EQ(app.logged[0].message, kCumulativeEmptyWarning);

  app.environment.erase("APPDATA");
  EXPECT_EQ(run_command(load_key, json{{"environment", "prod"}}, app).error(), "APPDATA is unavailable");
}

// A child process saves a new record and is killed between writing the
// temporary file and renaming it: the old record must still be there.
TEST_F(StatisticsFiles, save_killed_before_rename_leaves_the_old_record) {
  ASSERT_TRUE(save_key_press_count(store, 100, "prod"));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    store.write_hooks.before_rename = [&] {
      char one = 1;
      [[maybe_unused]] auto n = write(ready[1], &one, 1);
      for (;;) pause();
    };
    [[maybe_unused]] auto saved = save_key_press_count(store, 200, "prod");
    _exit(0);
  }
  close(ready[1]);
  char signal_byte = 0;
  ASSERT_EQ(read(ready[0], &signal_byte, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 100u);
  EXPECT_EQ(xor_scramble_key_press(read_bytes(folder / "key_press_count_prod.tmp")),
            R"({"t":200,"environment":"prod"})");
  // The stray temporary file does not get in the way of the next save.
  ASSERT_TRUE(save_key_press_count(store, 300, "prod"));
  EXPECT_EQ(load_key_press_count(store, "prod").value(), 300u);
}

// Children that save ever larger counts are killed at arbitrary moments; the
// file always reads as one whole record.
TEST_F(StatisticsFiles, save_killed_at_any_moment_leaves_a_whole_record) {
  ASSERT_TRUE(save_cumulative_click_count(store, 0, "acct", "prod"));
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  std::uint64_t last = 0;
  for (int round = 0; round < 20; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (std::uint64_t count = last + 1;; ++count) {
        if (!save_cumulative_click_count(store, count, "acct", "prod")) _exit(1);
      }
    }
    usleep(static_cast<useconds_t>(delay_us(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    auto loaded = load_cumulative_click_count(store, "prod");
    ASSERT_TRUE(loaded) << "round " << round << ": " << loaded.error();
    EXPECT_EQ(loaded.value().cuid, "acct");
    EXPECT_EQ(loaded.value().environment, "prod");
    EXPECT_GE(loaded.value().count, last);
    last = loaded.value().count;
  }
}

}  // namespace
}  // namespace nolu
