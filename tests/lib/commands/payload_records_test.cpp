#include "lib/commands/payload_records.h"

#include <string>

#include <gtest/gtest.h>

namespace nolu {
namespace {

template <class T>
Result<T> read_text(const std::string& text) {
  auto parsed = strict_json::parse(text);
  if (!parsed) return Error{"parse: " + parsed.error()};
  return strict_json::read<T>(parsed.value());
}

template <class T>
struct AcceptCase {
  const char* text;
  T expected;
};

template <class T>
void expect_accepts(const std::vector<AcceptCase<T>>& cases) {
  for (const auto& c : cases) {
    auto read = read_text<T>(c.text);
    ASSERT_TRUE(read.ok()) << c.text << ": " << read.error();
    EXPECT_EQ(read.value(), c.expected) << c.text;
  }
}

struct RefuseCase {
  const char* text;
  const char* error;  // a fragment of the error text
};

template <class T>
void expect_refuses(const std::vector<RefuseCase>& cases) {
  for (const auto& c : cases) {
    auto read = read_text<T>(c.text);
    ASSERT_FALSE(read.ok()) << c.text << " was accepted";
    EXPECT_NE(read.error().find(c.error), std::string::npos) << c.text << ": " << read.error();
  }
}

TEST(SetMainHitRegionPayloadReader, takes_defaults_in_object_and_array_form) {
  SetMainHitRegionPayload defaults{};
  SetMainHitRegionPayload no_native_update{};
  no_native_update.update_native_input = false;
  SetMainHitRegionPayload full{{{1, 2, 3, 4, std::nullopt}}, {{5, 6, 7, 8, 9}}, false, true, true};
  expect_accepts<SetMainHitRegionPayload>({
      {R"({"regions": []})", defaults},
      {"[[]]", defaults},
      {"[[], [], false]", no_native_update},
      {R"({"regions": [{"left": 1, "top": 2, "width": 3, "height": 4}],
           "inputRegions": [[5, 6, 7, 8, 9]], "updateNativeInput": false,
           "windowPassthrough": true, "nativeInput": true, "extra": 1})",
       full},
      {R"([[[1, 2, 3, 4]], [{"left": 5, "top": 6, "width": 7, "height": 8, "memberId": 9}], false, true, true])",
       full},
  });
  EXPECT_TRUE(defaults.update_native_input);
}

TEST(SetMainHitRegionPayloadReader, refuses_with_the_kind_and_key) {
  expect_refuses<SetMainHitRegionPayload>({
      {"{}", "missing field `regions`"},
      {R"({"Regions": []})", "missing field `regions`"},
      {R"({"regions": [], "updateNativeInput": null})", "invalid type: null, expected a boolean"},
      {R"({"regions": null})", "expected a sequence"},
      // inputRegions is taken before regions, so its fault is the one reported.
      {R"({"regions": 5, "inputRegions": "x"})",
       "invalid type: string \"x\", expected a sequence at `inputRegions`"},
      {R"({"regions": [], "regions": []})", "duplicate field `regions`"},
      {"[]", "invalid length 0, expected struct SetMainHitRegionPayload with 5 elements"},
      {"[[], [], true, false, false, 1]", "invalid length 6"},
  });
}

TEST(MainHitRegionReader, member_id_is_optional_in_both_forms) {
  MainHitRegion plain{1, 2, 3, 4, std::nullopt};
  MainHitRegion member{1, 2, 3, 4, 7};
  expect_accepts<MainHitRegion>({
      {R"({"left": 1, "top": 2, "width": 3, "height": 4})", plain},
      {R"({"left": 1, "top": 2, "width": 3, "height": 4, "memberId": null})", plain},
      {R"({"left": 1, "top": 2, "width": 3, "height": 4, "memberId": 7})", member},
      {"[1, 2, 3, 4]", plain},
      {"[1, 2, 3, 4, 7]", member},
      {"[1.0, 2.0, 3, 4, 18446744073709551615]", {1, 2, 3, 4, 18446744073709551615ull}},
  });
  expect_refuses<MainHitRegion>({
      {"[1, 2, 3]", "invalid length 3, expected struct MainHitRegion with 5 elements"},
      {"[1, 2, 3, 4, 7, 8]", "invalid length 6"},
      {R"({"left": 1, "top": 2, "width": 3, "height": 4, "memberId": -1})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"left": 1, "top": 2, "width": 3, "height": 4, "memberId": 1.5})",
       "invalid type: floating point `1.5`"},
      {R"({"left": 1, "top": 2, "width": 3, "height": 4, "memberId": 7.0})",
       "invalid type: floating point `7.0`"},
      {R"({"left": 1, "top": 2, "width": 3, "height": 4, "memberId": "7"})", "invalid type: string \"7\""},
      {R"({"left": "1", "top": 2, "width": 3, "height": 4})",
       "invalid type: string \"1\", expected f64 at `left`"},
      {R"({"left": null, "top": 2, "width": 3, "height": 4})", "invalid type: null, expected f64 at `left`"},
  });
}

TEST(SetMainMonitorBoundsPayloadReader, checks_signed_and_unsigned_ranges) {
  expect_accepts<SetMainMonitorBoundsPayload>({
      {R"({"x": -1920, "y": 0, "width": 1920, "height": 1080})", {-1920, 0, 1920, 1080}},
      {"[-2147483648, 2147483647, 4294967295, 0]", {-2147483648, 2147483647, 4294967295u, 0}},
  });
  expect_refuses<SetMainMonitorBoundsPayload>({
      {R"({"x": 0, "y": 0, "width": -1, "height": 1})",
       "invalid value: integer `-1`, expected u32 at `width`"},
      {R"({"x": 2147483648, "y": 0, "width": 1, "height": 1})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"x": 10.5, "y": 0, "width": 1, "height": 1})",
       "invalid type: floating point `10.5`, expected i32"},
      {R"({"x": 0, "y": 0, "width": 4294967296, "height": 1})", "expected u32"},
      {"[0, 0, 1]", "invalid length 3, expected struct SetMainMonitorBoundsPayload with 4 elements"},
  });
}

TEST(SetMainContentBoundsPayloadReader, optional_positions_must_be_present_in_the_array_form) {
  SetMainContentBoundsPayload size_only{400, 400, std::nullopt, std::nullopt, false};
  expect_accepts<SetMainContentBoundsPayload>({
      {R"({"width": 400, "height": 400})", size_only},
      {"[400, 400, null, null]", size_only},
      {"[400, 400, 10, -5.5, true]", {400, 400, 10, -5.5, true}},
  });
  expect_refuses<SetMainContentBoundsPayload>({
      {"[400, 400]", "invalid length 2, expected struct SetMainContentBoundsPayload with 5 elements"},
      {R"({"width": 400, "height": 400, "skipPassthroughRefresh": null})", "expected a boolean"},
  });
}

TEST(SmallPayloadReaders, accept_and_refuse_as_their_fields_say) {
  expect_accepts<ResizeLoginWindowPayload>({
      {R"({"width": 498, "height": 396})", {498, 396, false}},
      {"[498, 396]", {498, 396, false}},
      {"[498, 396, true]", {498, 396, true}},
  });
  expect_refuses<ResizeLoginWindowPayload>(
      {{R"({"width": 498, "height": 396, "keepPosition": null})", "boolean"}});

  expect_accepts<OpenPanelWindowPayload>(
      {{"{}", {}}, {R"({"tab": null})", {}}, {R"({"tab": "bag"})", {"bag"}}, {"[null]", {}}});
  expect_refuses<OpenPanelWindowPayload>(
      {{"null", "expected struct OpenPanelWindowPayload"}, {"[]", "invalid length 0"}});

  expect_accepts<ApplyPositionPayload>(
      {{R"({"alwaysOnTop": true, "position": "anything", "applyPosition": false})",
        {true, "anything", false}},
       {R"([false, "topLeft", true])", {false, "topLeft", true}}});
  expect_refuses<ApplyPositionPayload>(
      {{R"([false, "topLeft"])", "invalid length 2"},
       {R"({"alwaysOnTop": 1, "position": "", "applyPosition": true})", "boolean"}});

  expect_accepts<ScreenPointPayload>({{R"({"x": -5, "y": 7})", {-5, 7}}, {"[1, 2]", {1, 2}}});
  expect_accepts<SetPanelCollapsedPayload>({{R"({"collapsed": true})", {true}}, {"[false]", {false}}});
  expect_refuses<SetPanelCollapsedPayload>({{"{}", "missing field `collapsed`"}});
}

TEST(MaintenanceNoticePayloadReader, needs_all_five_positions_in_the_array_form) {
  expect_accepts<MaintenanceNoticePayload>({
      {"{}", {}},
      {"[null, null, null, null, null]", {}},
      {R"({"assetsHost": "h", "contentKey": "k"})", {"h", std::nullopt, std::nullopt, std::nullopt, "k"}},
  });
  expect_refuses<MaintenanceNoticePayload>({{"[null, null, null, null]", "invalid length 4"}});
}

TEST(AppUpdateAvailableDetailReader, requires_the_three_texts) {
  AppUpdateAvailableDetail minimal{"1.0.4", "1.0.5", "n", std::nullopt, std::nullopt, std::nullopt};
  expect_accepts<AppUpdateAvailableDetail>({
      {R"({"currentVersion": "1.0.4", "newVersion": "1.0.5", "notes": "n"})", minimal},
      {R"({"currentVersion": "1.0.4", "newVersion": "1.0.5", "notes": "n", "notesByLocale": null,
           "installerUrl": null, "requiresManualDownload": null})",
       minimal},
      {R"(["1.0.4", "1.0.5", "n", null, null, null])", minimal},
      {R"(["1.0.4", "1.0.5", "n", {}, "https://x", false])",
       {"1.0.4", "1.0.5", "n", std::map<std::string, std::string>{}, "https://x", false}},
  });
  expect_refuses<AppUpdateAvailableDetail>({
      {R"({"currentVersion": "1", "newVersion": "2"})", "missing field `notes`"},
      {R"({"currentVersion": "1", "newVersion": "2", "notes": null})",
       "invalid type: null, expected a string"},
      {R"({"currentVersion": "1", "newVersion": "2", "notes": "n", "notesByLocale": {"en": "a", "jp": 5}})",
       "invalid type: integer `5`, expected a string at `notesByLocale.jp`"},
      {R"(["1", "2", "n"])", "invalid length 3, expected struct AppUpdateAvailableDetail with 6 elements"},
      {R"({"currentVersion": "1", "currentVersion": "1", "newVersion": "2", "notes": "n"})",
       "duplicate field"},
  });
}

TEST(AppUpdateAvailableDetailWriter, omits_absent_members_and_orders_the_map) {
  AppUpdateAvailableDetail minimal{"1.0.4", "1.0.5", "n", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(write_app_update_available_detail(minimal),
            R"({"currentVersion":"1.0.4","newVersion":"1.0.5","notes":"n"})");

  AppUpdateAvailableDetail full{
      "1",           "2",  "n", std::map<std::string, std::string>{{"zh", "c"}, {"en", "b"}, {"de", "a"}},
      "https://x/y", false};
  EXPECT_EQ(
      write_app_update_available_detail(full),
      R"({"currentVersion":"1","newVersion":"2","notes":"n","notesByLocale":{"de":"a","en":"b","zh":"c"},)"
      R"("installerUrl":"https://x/y","requiresManualDownload":false})");

  full.notes_by_locale = std::map<std::string, std::string>{};
  EXPECT_NE(write_app_update_available_detail(full).find(R"("notesByLocale":{})"), std::string::npos);
  auto back = read_text<AppUpdateAvailableDetail>(write_app_update_available_detail(full));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), full);
}

TEST(MaintenanceNoticePayloadWriter, writes_all_five_keys) {
  MaintenanceNoticePayload payload{"h", std::nullopt, "t", std::nullopt, std::nullopt};
  EXPECT_EQ(write_maintenance_notice_payload(payload),
            R"({"assetsHost":"h","titleGroup":null,"titleKey":"t","contentGroup":null,"contentKey":null})");
}

TEST(AppLogLevelReader, takes_a_name_or_a_single_key_object) {
  struct Case {
    const char* text;
    std::optional<AppLogLevel> level;
    const char* error;
  };
  const Case cases[] = {
      {R"("info")", AppLogLevel::info, nullptr},
      {R"("warn")", AppLogLevel::warn, nullptr},
      {R"("error")", AppLogLevel::error, nullptr},
      {R"({"error": null})", AppLogLevel::error, nullptr},
      {R"("Warn")", std::nullopt, "unknown variant `Warn`, expected one of `info`, `warn`, `error`"},
      {R"("debug")", std::nullopt, "unknown variant `debug`"},
      {R"({"error": 1})", std::nullopt, "invalid type: integer `1`"},
      {R"({"info": null, "warn": null})", std::nullopt, "invalid value: map, expected map with a single key"},
      {R"({})", std::nullopt, "expected map with a single key"},
      {"3", std::nullopt, "invalid type: integer `3`, expected string or map"},
      {"null", std::nullopt, "invalid type: null"},
  };
  for (const Case& c : cases) {
    auto read = read_text<AppLogLevel>(c.text);
    EXPECT_EQ(read.ok() ? std::optional(read.value()) : std::nullopt, c.level) << c.text;
    if (c.error) {
      ASSERT_FALSE(read.ok()) << c.text;
      EXPECT_NE(read.error().find(c.error), std::string::npos) << c.text << ": " << read.error();
    }
  }
}

TEST(PointerEventPayloads, are_compact_with_member_id_only_when_present) {
  EXPECT_EQ(write_mouse_move_payload(12.0, -3.5, 42), R"({"x":12.0,"y":-3.5,"memberId":42})");
  EXPECT_EQ(write_mouse_move_payload(12.0, -3.5, std::nullopt), R"({"x":12.0,"y":-3.5})");
  EXPECT_EQ(write_mouse_move_payload(0.1, 1e21, std::nullopt), R"({"x":0.1,"y":1e+21})");
  EXPECT_EQ(write_mouse_move_payload(std::nan(""), INFINITY, 18446744073709551615ull),
            R"({"x":null,"y":null,"memberId":18446744073709551615})");
  EXPECT_EQ(write_mouse_button_payload("left", "press", std::nullopt),
            R"({"button":"left","action":"press"})");
  EXPECT_EQ(write_mouse_button_payload("right", "release", 3),
            R"({"button":"right","action":"release","memberId":3})");
}

TEST(PointerEventPayloads, floats_read_back_to_the_same_value) {
  for (double value : {0.1, 1.0 / 3.0, -1234.5678, 5e-324, 1.7976931348623157e308}) {
    auto parsed = strict_json::parse(write_mouse_move_payload(value, value, std::nullopt));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value()["x"].get<double>(), value);
  }
}

}  // namespace
}  // namespace nolu
