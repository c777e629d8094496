#include "framework/command_route.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/event_listeners.h"
#include "framework/invocation.h"
#include "framework/page_origin.h"
#include "framework/window_options.h"

namespace nolu::framework {
namespace {

TEST(PageOrigin, only_app_localhost_is_our_origin) {
  struct Case {
    const char* url;
    bool ours;
  } cases[] = {{"app://localhost/index.html", true},
               {"app://localhost/index.html#/panel", true},
               {"APP://LOCALHOST/", true},
               {"app://localhost", true},
               {"app://localhost:8080/index.html", false},
               {"app://user@localhost/index.html", false},
               {"app://localhost.evil.example/", false},
               {"app://evil.example/localhost", false},
               {"https://localhost/index.html", false},
               {"file:///index.html", false},
               {"about:blank", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(is_app_origin(c.url), c.ours) << c.url;
}

TEST(PageOrigin, system_browser_takes_http_https_and_mailto_only) {
  struct Case {
    const char* url;
    bool external;
  } cases[] = {{"https://example.com/x", true},
               {"http://example.com", true},
               {"mailto:a@b.c", true},
               {"HTTPS://EXAMPLE.COM", true},
               {"https:///nohost", false},
               {"javascript:alert(1)", false},
               {"file:///etc/passwd", false},
               {"app://localhost/", false},
               {"tel:123", false},
               {"mailto:", false},
               {"ftp://example.com", false}};
  for (const auto& c : cases) EXPECT_EQ(is_external_browser_url(c.url), c.external) << c.url;
}

TEST(CommandRoute, plugin_keys_split_into_area_and_command) {
  EXPECT_EQ(parse_command_key("plugin:window|set_size"), (CommandKey{"window", "set_size"}));
  EXPECT_EQ(parse_command_key("plugin:deep-link|get_current"), (CommandKey{"deep-link", "get_current"}));
  for (const char* bad :
       {"plugin:window", "plugin:|x", "plugin:window|", "plugin:a|b|c", "window|show", "get_x"})
    EXPECT_FALSE(parse_command_key(bad).has_value()) << bad;
  EXPECT_TRUE(is_plugin_command("plugin:x|y"));
  EXPECT_FALSE(is_plugin_command("exit_app"));
}

TEST(CommandRoute, call_arguments_must_be_a_json_object) {
  EXPECT_EQ(parse_call_arguments("cmd", "").value(), nlohmann::json::object());
  EXPECT_EQ(parse_call_arguments("cmd", R"({"a":1})").value()["a"], 1);
  auto malformed = parse_call_arguments("cmd", "{");
  ASSERT_FALSE(malformed.ok());
  EXPECT_EQ(malformed.error(), "invalid JSON in the arguments of command cmd");
  auto array = parse_call_arguments("cmd", "[1]");
  ASSERT_FALSE(array.ok());
  EXPECT_EQ(array.error(), "the arguments of command cmd must be a JSON object, not array");
  EXPECT_FALSE(parse_call_arguments("cmd", "null").ok());
}

TEST(CommandRoute, a_key_given_twice_is_refused_at_any_depth) {
  auto top = parse_call_arguments("cmd", R"({"a":1,"a":2})");
  ASSERT_FALSE(top.ok());
  EXPECT_EQ(top.error(), "the arguments of command cmd hold a duplicate field `a`");
  auto inner = parse_call_arguments("cmd", R"({"payload":{"installPath":"/a","installPath":"/b"}})");
  ASSERT_FALSE(inner.ok());
  EXPECT_NE(inner.error().find("duplicate field `installPath`"), std::string::npos) << inner.error();
  EXPECT_TRUE(parse_call_arguments("cmd", R"({"a":{"b":1},"c":{"b":2}})").ok());
}

// `levels` arrays inside one another, with a string of brackets at the bottom.
std::string nested_arrays(std::size_t levels) {
  return std::string(levels, '[') + "\"[{\\\"}]\"" + std::string(levels, ']');
}

TEST(CommandRoute, call_arguments_nest_at_most_128_levels) {
  // The argument object is the first level; brackets inside strings do not count.
  auto deepest = parse_call_arguments("cmd", "{\"a\":" + nested_arrays(127) + "}");
  ASSERT_TRUE(deepest.ok()) << deepest.error();
  EXPECT_TRUE(deepest.value()["a"].is_array());

  const std::string refused = "the arguments of command plugin:event|emit are nested deeper than 128 levels";
  for (std::size_t levels : {128u, 150000u}) {
    auto deep = parse_call_arguments("plugin:event|emit",
                                     "{\"event\":\"e\",\"payload\":" + nested_arrays(levels) + "}");
    ASSERT_FALSE(deep.ok()) << levels;
    EXPECT_EQ(deep.error(), refused);
  }
  auto objects = parse_call_arguments("cmd", [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "{\"k\":";
    return text + "1" + std::string(200, '}');
  }());
  ASSERT_FALSE(objects.ok());
  EXPECT_EQ(objects.error(), "the arguments of command cmd are nested deeper than 128 levels");
}

TEST(CommandRoute, nesting_counts_only_brackets_outside_strings) {
  struct Case {
    std::string text;
    std::size_t limit;
    bool exceeds;
  } cases[] = {
      {"{}", 1, false},
      {"{}", 0, true},
      {"[[]]", 1, true},
      {"[[],[],[]]", 2, false},
      {R"({"a":"[[[[", "b":[1]})", 2, false},
      {R"({"a":"\"[[[", "b":[[1]]})", 2, true},
      {R"(["\\", [[]]])", 2, true},
      {R"(["\\\"[[[[", []])", 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(json_nesting_exceeds(c.text, c.limit), c.exceeds) << c.text;
}

TEST(CommandRoute, a_channel_argument_belongs_to_the_calling_document) {
  const Invocation call{"update", "plugin:updater|download", {{"onEvent", 3}, {"rid", "x"}}, 7};
  auto channel = channel_argument(call, "onEvent");
  ASSERT_TRUE(channel.ok()) << channel.error();
  EXPECT_EQ(channel.value().window_label, "update");
  EXPECT_EQ(channel.value().document, 7u);
  EXPECT_EQ(channel.value().id, 3);
  for (const char* key : {"rid", "missing"}) {
    auto refused = channel_argument(call, key);
    ASSERT_FALSE(refused.ok()) << key;
    EXPECT_EQ(refused.error(), std::string("argument `") + key + "` must be a channel id");
  }
  EXPECT_FALSE(channel_argument({"update", "c", {{"onEvent", -1}}, 1}, "onEvent").ok());
  EXPECT_FALSE(channel_argument({"update", "c", {{"onEvent", 1.5}}, 1}, "onEvent").ok());
}

TEST(CommandRoute, error_texts_follow_the_bridge_contract) {
  EXPECT_EQ(command_not_allowed_error("plugin:process|exit", "about"),
            "command plugin:process|exit not allowed on window \"about\"");
  EXPECT_EQ(command_not_found_error("plugin:window|nope"), "command plugin:window|nope not found");
  EXPECT_EQ(plugin_not_available_error("dialog"), "plugin dialog not available");
}

TEST(CommandRoute, event_names) {
  const std::string longest(kMaxEventNameBytes, 'n');
  const std::vector<std::string> good = {"tray-quit", "deep-link://new-url", "a_b:c/d", "x1", longest};
  const std::vector<std::string> bad = {"",        "has space",   "semi;colon",
                                        "quote\"", longest + "n", std::string(16384, 'n')};
  for (const std::string& name : good) EXPECT_TRUE(is_valid_event_name(name)) << name.size();
  for (const std::string& name : bad) EXPECT_FALSE(is_valid_event_name(name)) << name.size();
}

TEST(CommandRoute, a_name_too_long_is_refused_by_its_length_alone) {
  EXPECT_EQ(invalid_event_name_error(std::string(16384, 'n')),
            "an event name of 16384 bytes refused: at most 256 bytes");
  EXPECT_EQ(invalid_event_name_error("has space"), "invalid event name \"has space\"");
}

TEST(EventListeners, events_reach_only_listening_windows_until_their_page_reloads) {
  EventListeners listeners;
  listeners.listen("main", "tray-quit", 1);
  listeners.listen("main", "tray-quit", 2);
  listeners.listen("panel", "tray-quit", 1);
  listeners.listen("panel", "about-open", 2);
  EXPECT_EQ(listeners.listeners_of("tray-quit"), (std::vector<std::string>{"main", "panel"}));
  EXPECT_EQ(listeners.listeners_of("nobody"), std::vector<std::string>{});

  // One of two registrations goes: the window still listens.
  listeners.unlisten("main", 1);
  EXPECT_TRUE(listeners.is_listening("main", "tray-quit"));
  listeners.unlisten("main", 2);
  EXPECT_FALSE(listeners.is_listening("main", "tray-quit"));

  listeners.forget_window("panel");
  EXPECT_FALSE(listeners.is_listening("panel", "about-open"));
  EXPECT_TRUE(listeners.listeners_of("tray-quit").empty());

  // An id registered again names its new event only.
  listeners.listen("main", "key-press", 7);
  listeners.listen("main", "key-release", 7);
  EXPECT_FALSE(listeners.is_listening("main", "key-press"));
  EXPECT_TRUE(listeners.is_listening("main", "key-release"));
  listeners.unlisten("main", 7);
  EXPECT_FALSE(listeners.is_listening("main", "key-release"));
}

TEST(EventListeners, a_window_holds_a_bounded_number_of_registrations) {
  EventListeners listeners;
  for (std::int64_t id = 1; id <= static_cast<std::int64_t>(kMaxListenersPerWindow); ++id)
    listeners.listen("about", "e" + std::to_string(id), id);
  const auto over = static_cast<std::int64_t>(kMaxListenersPerWindow) + 1;
  Status refused = listeners.add("about", "late", over);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "window about holds 4096 listeners, the most a page may register; unlisten some first");
  EXPECT_THROW(listeners.listen("about", "late", over), std::length_error);
  EXPECT_FALSE(listeners.is_listening("about", "late"));
  // A full window may still move a registration, another window is not held back,
  // and a freed place takes a new one.
  listeners.listen("about", "moved", 1);
  EXPECT_TRUE(listeners.is_listening("about", "moved"));
  listeners.listen("main", "late", over);
  EXPECT_TRUE(listeners.is_listening("main", "late"));
  listeners.unlisten("about", 2);
  listeners.listen("about", "late", over);
  EXPECT_TRUE(listeners.is_listening("about", "late"));
  // A new document starts empty.
  listeners.forget_window("about");
  listeners.listen("about", "fresh", over + 1);
  EXPECT_TRUE(listeners.is_listening("about", "fresh"));
}

TEST(WindowOptions, page_builder_options_map_to_the_config) {
  auto config = window_config_from_json({{"label", "panel"},
                                         {"url", "index.html#/panel"},
                                         {"width", 1100},
                                         {"height", 760},
                                         {"minWidth", 1100},
                                         {"visible", false},
                                         {"skipTaskbar", true},
                                         {"alwaysOnTop", true},
                                         {"x", 80},
                                         {"y", 80}});
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_EQ(config.value().label, "panel");
  EXPECT_EQ(config.value().min_width, 1100);
  EXPECT_FALSE(config.value().min_height.has_value());
  EXPECT_FALSE(config.value().visible);
  EXPECT_TRUE(config.value().skip_taskbar);
  EXPECT_TRUE(config.value().always_on_top);
  EXPECT_EQ(config.value().x, 80);
}

TEST(WindowOptions, refuses_foreign_pages_and_bad_values) {
  const nlohmann::json bad[] = {
      {{"url", "index.html"}},                            // no label
      {{"label", "x"}, {"url", "https://example.com/"}},  // another origin
      {{"label", "x"}, {"url", "//example.com/"}},        // scheme-relative
      {{"label", "x"}, {"url", "javascript:alert(1)"}},
      {{"label", "x"}, {"visible", "yes"}},  // wrong type
      {{"label", "bad label"}},
      {{"label", "x"}, {"width", 0}},
  };
  for (const auto& options : bad) EXPECT_FALSE(window_config_from_json(options).ok()) << options.dump();
  EXPECT_EQ(app_url_for("index.html#/about").value(), "app://localhost/index.html#/about");
  EXPECT_EQ(app_url_for("/index.html").value(), "app://localhost/index.html");
}

}  // namespace
}  // namespace nolu::framework
