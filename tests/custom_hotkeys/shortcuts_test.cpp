// The bindings' rules and their file: validation, the strict reader, the
// byte-exact writer, and what start-up makes of a file it cannot use.
#include "custom_hotkeys/shortcuts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "custom_hotkeys/shortcuts_file.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

Shortcuts of(Binding game_mode, Binding switch_screen, Binding toggle_pet) {
  return Shortcuts{game_mode, switch_screen, toggle_pet};
}

struct ValidationCase {
  const char* name;
  Shortcuts shortcuts;
  const char* error;  // null: valid
};

class Validation : public testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, decides_by_key_class_then_equality) {
  Status result = validate_shortcuts(GetParam().shortcuts);
  if (GetParam().error) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), GetParam().error);
  } else {
    EXPECT_TRUE(result) << result.error();
  }
}

const Binding kF8{0, 119}, kF9{0, 120}, kUnbound{0, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, Validation,
    testing::Values(ValidationCase{"defaults", Shortcuts{}, nullptr},
                    ValidationCase{"shift_a", of({4, 0x41}, kF8, kF9), "invalid"},
                    ValidationCase{"ctrl_shift_a", of({6, 0x41}, kF8, kF9), nullptr},
                    ValidationCase{"alt_f4", of({1, 0x73}, kF8, kF9), nullptr},
                    ValidationCase{"all_four_modifiers_f24", of({15, 0x87}, kF8, kF9), nullptr},
                    ValidationCase{"modifier_16", of({16, 0x70}, kF8, kF9), "invalid"},
                    ValidationCase{"noRepeat_bit_given", of({0x4000, 0x70}, kF8, kF9), "invalid"},
                    ValidationCase{"numpad_0", of({2, 0x60}, kF8, kF9), "invalid"},
                    ValidationCase{"enter", of({2, 0x0D}, kF8, kF9), "invalid"},
                    ValidationCase{"escape", of({2, 0x1B}, kF8, kF9), "invalid"},
                    ValidationCase{"f25", of({0, 0x88}, kF8, kF9), "invalid"},
                    ValidationCase{"win_space", of({8, 0x20}, kF8, kF9), nullptr},
                    ValidationCase{"space_alone", of({0, 0x20}, kF8, kF9), "invalid"},
                    ValidationCase{"ctrl_insert", of({2, 0x2D}, kF8, kF9), nullptr},
                    ValidationCase{"ctrl_0x29_between_arrows_and_insert", of({2, 0x29}, kF8, kF9), "invalid"},
                    ValidationCase{"alt_digit", of({1, 0x35}, kF8, kF9), nullptr},
                    ValidationCase{"ctrl_oem_1_and_oem_7", of({2, 0xBA}, {2, 0xDE}, kF9), nullptr},
                    ValidationCase{"ctrl_0xc1_after_oem_3", of({2, 0xC1}, kF8, kF9), "invalid"},
                    ValidationCase{"key_0_with_ctrl", of({2, 0}, kF8, kF9), "invalid"},
                    ValidationCase{"two_unbound_are_no_duplicate", of(kUnbound, kUnbound, kF9), nullptr},
                    ValidationCase{"three_unbound", of(kUnbound, kUnbound, kUnbound), nullptr},
                    ValidationCase{"ctrl_1_twice", of({2, 0x31}, {2, 0x31}, kF9), "duplicate"},
                    ValidationCase{"toggle_equals_switch", of({0, 118}, kF8, kF8), "duplicate"},
                    ValidationCase{"toggle_equals_game_mode", of(kF9, kF8, kF9), "duplicate"},
                    ValidationCase{"same_key_other_modifiers", of({0, 123}, {2, 123}, {6, 123}), nullptr},
                    ValidationCase{"duplicate_before_invalid_toggle", of(kF8, kF8, {0, 0x0D}), "duplicate"},
                    ValidationCase{"invalid_switch_before_duplicate_toggle", of(kF8, {4, 0x41}, kF8),
                                   "invalid"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReaderCase {
  const char* name;
  std::string text;
  bool accepted;
};

class Reader : public testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, accepts_only_the_strict_shapes) {
  auto parsed = parse_shortcuts_file(GetParam().text);
  EXPECT_EQ(parsed.ok(), GetParam().accepted) << (parsed ? "accepted" : parsed.error());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reader,
    testing::Values(
        ReaderCase{"object",
                   R"({"gameMode":{"modifiers":0,"key":118},"switchScreen":{"modifiers":0,"key":119},
                                "togglePet":{"modifiers":2,"key":65}})",
                   true},
        ReaderCase{"keys_in_any_order_unknown_skipped",
                   R"({"togglePet":[0,120],"x":{"any":[1]},"switchScreen":{"key":119,"modifiers":0,"y":null},
                       "gameMode":[0,118]})",
                   true},
        ReaderCase{"array_of_arrays", "[[0,118],[0,119],[0,120]]", true},
        ReaderCase{"white_space_around", " \t\r\n[[0,118],[0,119],[0,120]]\n\r\t ", true},
        ReaderCase{"four_elements", "[[0,118],[0,119],[0,120],[0,121]]", false},
        ReaderCase{"two_elements", "[[0,118],[0,119]]", false},
        ReaderCase{"binding_of_three", "[[0,118,1],[0,119],[0,120]]", false},
        ReaderCase{"missing_key", R"([{"modifiers":0},[0,119],[0,120]])", false},
        ReaderCase{"missing_action", R"({"gameMode":[0,118],"switchScreen":[0,119]})", false},
        ReaderCase{"duplicate_action",
                   R"({"gameMode":[0,118],"switchScreen":[0,119],"togglePet":[0,120],"gameMode":[0,121]})",
                   false},
        ReaderCase{"duplicate_field", R"([{"modifiers":0,"key":118,"key":118},[0,119],[0,120]])", false},
        ReaderCase{"negative", "[[0,118],[0,119],[-1,120]]", false},
        ReaderCase{"fraction", "[[0,118],[0,119],[0,120.0]]", false},
        ReaderCase{"exponent", "[[0,118],[0,119],[0,1.2e2]]", false},
        ReaderCase{"string_number", R"([[0,118],[0,119],[0,"120"]])", false},
        ReaderCase{"null_number", "[[0,118],[0,119],[0,null]]", false},
        ReaderCase{"above_u32", "[[0,118],[0,119],[0,4294967296]]", false},
        ReaderCase{"text_after_value", "[[0,118],[0,119],[0,120]] x", false},
        ReaderCase{"second_value", "[[0,118],[0,119],[0,120]][]", false},
        ReaderCase{"byte_order_mark", "\xEF\xBB\xBF[[0,118],[0,119],[0,120]]", false},
        ReaderCase{"empty", "", false},
        ReaderCase{"valid_shape_failing_validation", "[[4,65],[0,119],[0,120]]", false},
        ReaderCase{"bindings_duplicating_each_other", "[[2,49],[2,49],[0,120]]", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortcutsReader, refuses_a_file_over_64_kib_however_well_formed) {
  std::string text = "[[0,118],[0,119],[0,120]]";
  text.append(64 * 1024 - text.size(), ' ');
  EXPECT_TRUE(parse_shortcuts_file(text));
  text.push_back(' ');
  EXPECT_FALSE(parse_shortcuts_file(text));
}

TEST(ShortcutsWriter, writes_the_defaults_byte_for_byte_in_14_lines) {
  const std::string expected =
      "{\n"
      "  \"gameMode\": {\n"
      "    \"modifiers\": 0,\n"
      "    \"key\": 118\n"
      "  },\n"
      "  \"switchScreen\": {\n"
      "    \"modifiers\": 0,\n"
      "    \"key\": 119\n"
      "  },\n"
      "  \"togglePet\": {\n"
      "    \"modifiers\": 0,\n"
      "    \"key\": 120\n"
      "  }\n"
      "}";
  EXPECT_EQ(write_shortcuts_file(Shortcuts{}), expected);
}

TEST(ShortcutsWriter, writes_what_the_reader_reads_back) {
  const Shortcuts custom = of({6, 0x41}, {0, 0}, {15, 0x7B});
  const std::string text = write_shortcuts_file(custom);
  EXPECT_NE(text.find("\"modifiers\": 15,\n    \"key\": 123\n"), std::string::npos) << text;
  auto read = parse_shortcuts_file(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value(), custom);
}

class ShortcutsFolder : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nolu-shortcuts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const std::string& bytes) { std::ofstream(root / "shortcuts.json", std::ios::binary) << bytes; }
  std::string read() {
    std::ifstream in(root / "shortcuts.json", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  fs::path root;
};

TEST_F(ShortcutsFolder, a_file_start_cannot_use_means_the_defaults_and_stays_as_it_is) {
  const Shortcuts stored = of({2, 0x31}, {0, 119}, {0, 120});
  EXPECT_EQ(load_shortcuts(root), Shortcuts{}) << "missing";
  EXPECT_FALSE(fs::exists(root / "shortcuts.json")) << "nothing is created at start";

  std::string oversized = write_shortcuts_file(stored);
  oversized.append(64 * 1024, ' ');
  for (const std::string& bytes :
       {std::string(), "\xEF\xBB\xBF" + write_shortcuts_file(stored),
        std::string(R"({"gameMode":[2,49],"gameMode":[2,49],"switchScreen":[0,119],"togglePet":[0,120]})"),
        std::string("[[2,49],[0,119],[0,120],[0,121]]"), oversized}) {
    write(bytes);
    EXPECT_EQ(load_shortcuts(root), Shortcuts{}) << bytes.substr(0, 40);
    EXPECT_EQ(read(), bytes);
  }

  write(write_shortcuts_file(stored));
  EXPECT_EQ(load_shortcuts(root), stored);
  EXPECT_EQ(load_shortcuts(Result<fs::path>(fail("APPDATA is unavailable"))), Shortcuts{});
}

TEST_F(ShortcutsFolder, a_link_in_place_of_the_file_is_not_followed) {
  std::ofstream(root / "elsewhere.json") << write_shortcuts_file(of({2, 0x31}, {0, 119}, {0, 120}));
  fs::create_symlink(root / "elsewhere.json", root / "shortcuts.json");
  EXPECT_EQ(load_shortcuts(root), Shortcuts{});
}

TEST_F(ShortcutsFolder, save_creates_the_folder_and_replaces_the_file) {
  const fs::path folder = root / "roaming" / "com.example";
  const Shortcuts custom = of({6, 0x41}, {0, 119}, {0, 120});
  ASSERT_TRUE(save_shortcuts(folder, custom));
  EXPECT_EQ(load_shortcuts(folder), custom);
  EXPECT_FALSE(fs::exists(folder / "shortcuts.json.tmp"));
}

TEST_F(ShortcutsFolder, a_failed_save_keeps_the_old_file) {
  write(write_shortcuts_file(Shortcuts{}));
  AtomicWriteHooks refuse;
  refuse.refuse_rename_errno = EACCES;
  Status saved = save_shortcuts(root, of({6, 0x41}, {0, 119}, {0, 120}), refuse);
  ASSERT_FALSE(saved);
  EXPECT_EQ(read(), write_shortcuts_file(Shortcuts{}));
}

}  // namespace
}  // namespace nolu
