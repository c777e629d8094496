#include "framework/event_batch.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace nolu::framework {
namespace {

const auto everyone = [](const std::string&, const std::string&) { return true; };

TEST(EventBatch, SplitsByWindowKeepingEachWindowsOrder) {
  const std::vector<QueuedEvent> batch = {
      {{"main"}, "key-press", "\"KeyA\""},
      {{"main", "panel"}, "locale", "\"de\""},
      {{"main"}, "key-release", "\"KeyA\""},
  };
  const auto shares = events_by_window(batch, everyone);
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[0].label, "main");
  ASSERT_EQ(shares[0].events.size(), 3u);
  EXPECT_EQ(shares[0].events[0]->name, "key-press");
  EXPECT_EQ(shares[0].events[1]->name, "locale");
  EXPECT_EQ(shares[0].events[2]->name, "key-release");
  EXPECT_EQ(shares[1].label, "panel");
  ASSERT_EQ(shares[1].events.size(), 1u);
  EXPECT_EQ(shares[1].events[0]->name, "locale");
}

TEST(EventBatch, LeavesOutWhatAWindowNoLongerListensTo) {
  const std::vector<QueuedEvent> batch = {
      {{"main", "panel"}, "locale", "\"de\""},
      {{"panel"}, "refresh", "null"},
  };
  const auto shares = events_by_window(batch, [](const std::string& label, const std::string& name) {
    return label == "panel" || name != "locale";
  });
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].label, "panel");
  EXPECT_EQ(shares[0].events.size(), 2u);
}

TEST(EventBatch, TheTextReadsBackAsTheEventsInOrder) {
  const std::vector<QueuedEvent> batch = {
      {{"main"}, "mouse-button", R"({"button":"left","action":"press"})"},
      {{"main"}, "odd\"name", "\"a \\\"quoted\\\" payload\""},
  };
  const auto shares = events_by_window(batch, everyone);
  const auto read = nlohmann::json::parse(event_batch_json(shares.at(0).events));
  EXPECT_EQ(read, nlohmann::json::parse(R"([["mouse-button",{"button":"left","action":"press"}],
                                             ["odd\"name","a \"quoted\" payload"]])"));
}

}  // namespace
}  // namespace nolu::framework
