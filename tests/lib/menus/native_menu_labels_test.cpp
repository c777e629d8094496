// The reader of NativeMenuLabels: object and array forms, and the error that
// names the first faulty key or the count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/menus/native_menu_labels.h"

namespace nolu {
namespace {

const std::vector<std::string> kKeys = {
    "openBag",  "openAtlas",        "openExchange", "openRoom",   "hidePet",
    "showPet",  "trayOpenSettings", "dockSettings", "windowSize", "windowPassthrough",
    "gameMode", "windowOpacity",    "restart",      "quit",       "trayTooltip"};

nlohmann::json labels_object() {
  nlohmann::json object = nlohmann::json::object();
  for (std::size_t i = 0; i < kKeys.size(); ++i) object[kKeys[i]] = "t" + std::to_string(i);
  return object;
}

nlohmann::json labels_array(std::size_t count) {
  nlohmann::json array = nlohmann::json::array();
  for (std::size_t i = 0; i < count; ++i) array.push_back("t" + std::to_string(i));
  return array;
}

NativeMenuLabels numbered() {
  return {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10", "t11", "t12", "t13", "t14"};
}

std::string error_of(const nlohmann::json& value) {
  auto read = strict_json::read<NativeMenuLabels>(value);
  return read ? std::string("accepted") : read.error();
}

TEST(NativeMenuLabelsReader, both_forms_give_the_same_record) {
  EXPECT_EQ(strict_json::read<NativeMenuLabels>(labels_object()).value(), numbered());
  EXPECT_EQ(strict_json::read<NativeMenuLabels>(labels_array(15)).value(), numbered());
}

TEST(NativeMenuLabelsReader, texts_are_kept_unchanged_and_other_keys_ignored) {
  nlohmann::json object = labels_object();
  object["openRoom"] = "";
  object["hidePet"] = "  隐藏桌宠(F10)  ";
  object["extra"] = nlohmann::json::array({1, 2});
  auto read = strict_json::read<NativeMenuLabels>(object);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value().open_room, "");
  EXPECT_EQ(read.value().hide_pet, "  隐藏桌宠(F10)  ");
}

TEST(NativeMenuLabelsReader, refusals_name_the_kind_and_the_key_or_count) {
  nlohmann::json lower = labels_object();
  lower.erase("openBag");
  lower["openbag"] = "x";
  nlohmann::json number = labels_object();
  number["quit"] = 5;
  // Keys are taken in ascending byte order: "dockSettings" comes before "quit".
  nlohmann::json two_faults = labels_object();
  two_faults["quit"] = 5;
  two_faults["dockSettings"] = nullptr;
  nlohmann::json missing_two = labels_object();
  missing_two.erase("trayTooltip");
  missing_two.erase("openAtlas");
  nlohmann::json array_number = labels_array(15);
  array_number[3] = true;

  struct Case {
    nlohmann::json value;
    std::string error;
  };
  const std::vector<Case> cases = {
      {nullptr, "invalid type: null, expected struct NativeMenuLabels"},
      {"labels", "invalid type: string \"labels\", expected struct NativeMenuLabels"},
      {lower, "missing field `openBag`"},
      {number, "invalid type: integer `5`, expected a string at `quit`"},
      {two_faults, "invalid type: null, expected a string at `dockSettings`"},
      {missing_two, "missing field `openAtlas`"},
      {labels_array(14), "invalid length 14, expected struct NativeMenuLabels with 15 elements"},
      {labels_array(16), "invalid length 16, expected fewer elements in array"},
      {array_number, "invalid type: boolean `true`, expected a string at `[3]`"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.value), c.error) << c.value.dump();
}

TEST(NativeMenuLabelsReader, a_key_given_twice_is_refused_when_the_text_is_read) {
  std::string text = labels_object().dump();
  text.insert(1, R"("quit": "again", )");
  auto parsed = strict_json::parse(text);
  ASSERT_FALSE(parsed);
  EXPECT_NE(parsed.error().find("duplicate field `quit`"), std::string::npos) << parsed.error();
}

TEST(NativeMenuLabels, defaults_are_the_built_in_texts) {
  const NativeMenuLabels labels = default_native_menu_labels();
  EXPECT_EQ(labels.hide_pet, "隐藏桌宠(F9)");
  EXPECT_EQ(labels.show_pet, "显示桌宠(F9)");
  EXPECT_EQ(labels.quit, "退出应用");
  EXPECT_EQ(labels.tray_tooltip, "Nolu Moxle");
  EXPECT_EQ(labels.tray_open_settings, labels.dock_settings);
}

}  // namespace
}  // namespace nolu
