#include "framework/call_batch.h"

#include <string>

#include <gtest/gtest.h>

namespace nolu::framework {
namespace {

TEST(CallBatch, ids_are_integers_a_page_number_holds_exactly) {
  struct Case {
    const char* id;
    bool taken;
  } cases[] = {{"0", true},
               {"1", true},
               {"9007199254740991", true},
               {"3.0", true},
               {"9007199254740992", false},
               {"18446744073709551615", false},
               {"-1", false},
               {"1.5", false},
               {"1e300", false},
               {"-1e300", false},
               {"1e-300", false}};
  for (const auto& c : cases) {
    const auto id = call_id_of(nlohmann::json::parse(c.id));
    EXPECT_EQ(id.has_value(), c.taken) << c.id;
  }
  EXPECT_EQ(call_id_of(nlohmann::json::parse("9007199254740991")), kMaxCallId);
  EXPECT_EQ(call_id_of(nlohmann::json::parse("3.0")), 3u);
}

TEST(CallBatch, a_call_with_an_id_out_of_range_is_refused_and_its_neighbours_run) {
  auto calls = read_call_batch(R"([[1,"a","{}"],[1e300,"b","{\"x\":1}"],[-4,"c","{}"],[2,"d","{\"y\":2}"]])");
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].refusal, "");
  EXPECT_EQ(calls[3].refusal, "");
  EXPECT_EQ(calls[3].body, R"({"y":2})");
  EXPECT_EQ(calls[1].refusal, "call id 1e+300 refused: ids are integers from 0 to 9007199254740991");
  EXPECT_EQ(calls[1].body, "");
  EXPECT_NE(calls[2].refusal, "");
  // The refusal names the id as the page sent it, so the page can settle that call.
  EXPECT_EQ(answer_text(calls[1].id, false, nlohmann::json(calls[1].refusal).dump()),
            R"([1e+300,false,"call id 1e+300 refused: ids are integers from 0 to 9007199254740991"])");
  EXPECT_EQ(answer_text(calls[0].id, true, "null"), "[1,true,null]");
}

TEST(CallBatch, entries_that_cannot_be_answered_are_left_out) {
  for (const char* text : {"", "{}", "[[1,\"a\"", "7", "\"[[1,\\\"a\\\",\\\"{}\\\"]]\""})
    EXPECT_TRUE(read_call_batch(text).empty()) << text;
  auto calls =
      read_call_batch(R"([5,[1,"a"],["1","a","{}"],[1,2,"{}"],[1,"a",{}],[1,"a","{}",4],[9,"ok","{}"]])");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, "ok");
}

std::string batch_of(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 1; i <= count; ++i) text += (i > 1 ? ",[" : "[") + std::to_string(i) + R"(,"c","{}"])";
  return text + "]";
}

TEST(CallBatch, a_message_of_too_many_calls_is_refused_call_by_call) {
  auto full = read_call_batch(batch_of(kMaxCallsPerMessage));
  ASSERT_EQ(full.size(), kMaxCallsPerMessage);
  for (const PageCall& call : full) ASSERT_EQ(call.refusal, "");

  auto over = read_call_batch(batch_of(kMaxCallsPerMessage + 1));
  ASSERT_EQ(over.size(), kMaxCallsPerMessage + 1);
  for (const PageCall& call : over) {
    ASSERT_EQ(call.refusal, "a message of 4097 calls refused: at most 4096 calls travel in one message");
    ASSERT_TRUE(call_id_of(call.id).has_value());
  }
  EXPECT_EQ(over.back().id, kMaxCallsPerMessage + 1);
}

}  // namespace
}  // namespace nolu::framework
