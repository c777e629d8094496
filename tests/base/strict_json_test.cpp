#include "base/strict_json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nolu::strict_json {

// A record of this test only: every presence kind, a nested list, and the
// array form's trailing positions.
struct Inner {
  std::int32_t a = 0;
  std::optional<std::uint64_t> tag;

  bool operator==(const Inner&) const = default;
};

struct Sample {
  std::string name;
  std::optional<double> scale;
  std::vector<Inner> items;
  bool enabled = true;

  bool operator==(const Sample&) const = default;
};

struct Closed {
  std::uint32_t id = 0;
};

const RecordSpec<Inner>& record_spec(Tag<Inner>) {
  static const RecordSpec<Inner> spec{
      .name = "Inner",
      .fields = {required<&Inner::a>("a"), optional_trailing<&Inner::tag>("tag")},
  };
  return spec;
}

const RecordSpec<Sample>& record_spec(Tag<Sample>) {
  static const RecordSpec<Sample> spec{
      .name = "Sample",
      .fields = {required<&Sample::name>("name"), optional<&Sample::scale>("scale"),
                 defaulted<&Sample::items>("items"), defaulted<&Sample::enabled>("enabled")},
  };
  return spec;
}

const RecordSpec<Closed>& record_spec(Tag<Closed>) {
  static const RecordSpec<Closed> spec{
      .name = "Closed",
      .fields = {required<&Closed::id>("id")},
      .array_form = ArrayForm::refused,
      .unknown_fields = UnknownFields::refuse,
  };
  return spec;
}

namespace {

Value json_of(const std::string& text) {
  auto parsed = parse(text);
  EXPECT_TRUE(parsed.ok()) << text << ": " << parsed.error();
  return parsed.ok() ? parsed.value() : Value();
}

template <class T>
std::string error_of(const std::string& text) {
  auto read = strict_json::read<T>(json_of(text));
  EXPECT_FALSE(read.ok()) << text << " was accepted";
  return read.ok() ? std::string() : read.error();
}

struct ParseCase {
  const char* text;
  const char* error;  // nullptr: accepted
};

class ParseText : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseText, refuses_what_a_lenient_parser_settles) {
  auto parsed = parse(GetParam().text);
  if (GetParam().error == nullptr) {
    EXPECT_TRUE(parsed.ok()) << parsed.error();
  } else {
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error().find(GetParam().error), std::string::npos) << parsed.error();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseText,
    testing::Values(ParseCase{R"({"a": 1, "b": [1, {"c": null}]})", nullptr},
                    ParseCase{"\xEF\xBB\xBF{}", "byte-order mark"},
                    ParseCase{R"({"a": 1, "a": 2})", "duplicate field `a`"},
                    ParseCase{R"({"payload": {"regions": [], "regions": []}})",
                              "duplicate field `regions` at `payload`"},
                    ParseCase{R"({"p": [{"x": 1}, {"y": 1, "y": 2}]})", "duplicate field `y` at `p[1]`"},
                    ParseCase{R"({"a": 1, "A": 2})", nullptr},  // keys differ by case
                    ParseCase{R"({"a": 1} x)", "syntax error"}, ParseCase{R"({"a": 1,})", "syntax error"},
                    ParseCase{"", "syntax error"}, ParseCase{"[1e400]", "overflow"}));

// Arrays and objects by turns, `depth` levels, a number in the middle.
std::string nested_text(std::size_t depth) {
  std::string open, close;
  for (std::size_t level = 0; level < depth; ++level) {
    open += level % 2 ? "{\"k\":" : "[";
    close.insert(0, level % 2 ? "}" : "]");
  }
  return open + "1" + close;
}

TEST(Parse, refuses_nesting_deeper_than_its_cap) {
  EXPECT_TRUE(parse(nested_text(kMaxNesting)).ok());
  EXPECT_TRUE(parse("[\"" + std::string(1000, '[') + "\"]").ok()) << "brackets in a text do not nest";
  for (std::size_t depth : {kMaxNesting + 1, std::size_t{150'000}}) {
    auto parsed = parse(nested_text(depth));
    ASSERT_FALSE(parsed.ok()) << depth;
    EXPECT_EQ(parsed.error(), "nested deeper than 128 levels") << depth;
  }
}

TEST(Parse, refuses_anything_after_the_value_a_nul_byte_included) {
  for (const std::string& text :
       {std::string("{\"a\": 1}\0", 9), std::string("{\"a\": 1}\0[[[", 12), std::string("[1,\0 2]", 7)}) {
    auto parsed = parse(text);
    ASSERT_FALSE(parsed.ok()) << testing::PrintToString(text);
    EXPECT_NE(parsed.error().find("syntax error"), std::string::npos) << parsed.error();
  }
}

TEST(Parse, keeps_how_a_number_was_written) {
  Value value = json_of("[5, -5, 5.0, 5e0, 18446744073709551615]");
  EXPECT_TRUE(value[0].is_number_unsigned());
  EXPECT_TRUE(value[1].is_number_integer());
  EXPECT_TRUE(value[2].is_number_float());
  EXPECT_TRUE(value[3].is_number_float());
  EXPECT_EQ(value[4].get<std::uint64_t>(), 18446744073709551615ull);
}

// One row per (kind, JSON text): the value read, or a fragment of the error.
struct IntegerCase {
  const char* kind;
  const char* text;
  std::optional<std::string> value;  // decimal text of the accepted value
  const char* error = nullptr;
};

std::optional<std::string> read_integer(const std::string& kind, const Value& value, std::string& error) {
  auto as_text = [&](auto result) -> std::optional<std::string> {
    if (!result) {
      error = result.error();
      return std::nullopt;
    }
    return std::to_string(result.value());
  };
  if (kind == "u8") return as_text(read_u8(value));
  if (kind == "u16") return as_text(read_u16(value));
  if (kind == "u32") return as_text(read_u32(value));
  if (kind == "u64") return as_text(read_u64(value));
  if (kind == "i32") return as_text(read_i32(value));
  return as_text(read_i64(value));
}

class IntegerKinds : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerKinds, accept_exactly_their_range) {
  const IntegerCase& c = GetParam();
  std::string error;
  auto value = read_integer(c.kind, json_of(c.text), error);
  EXPECT_EQ(value, c.value) << c.kind << " " << c.text << ": " << error;
  if (c.error) {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerKinds,
    testing::Values(
        IntegerCase{"u64", "18446744073709551615", "18446744073709551615"}, IntegerCase{"u64", "0", "0"},
        IntegerCase{"u64", "-0", "0"},
        IntegerCase{"u64", "-1", std::nullopt, "invalid value: integer `-1`, expected u64"},
        IntegerCase{"u64", "5.0", std::nullopt, "invalid type: floating point `5.0`, expected u64"},
        IntegerCase{"u64", "1e2", std::nullopt, "invalid type: floating point `100.0`, expected u64"},
        IntegerCase{"u64", "1.5", std::nullopt, "invalid type: floating point `1.5`"},
        IntegerCase{"u64", "\"7\"", std::nullopt, "invalid type: string \"7\", expected u64"},
        IntegerCase{"u64", "null", std::nullopt, "invalid type: null, expected u64"},
        IntegerCase{"u64", "true", std::nullopt, "invalid type: boolean `true`"},
        IntegerCase{"u32", "4294967295", "4294967295"},
        IntegerCase{"u32", "4294967296", std::nullopt, "invalid value: integer `4294967296`, expected u32"},
        IntegerCase{"u16", "65535", "65535"}, IntegerCase{"u16", "65536", std::nullopt, "expected u16"},
        IntegerCase{"u8", "255", "255"}, IntegerCase{"u8", "256", std::nullopt, "expected u8"},
        IntegerCase{"u8", "-1", std::nullopt, "invalid value"},
        IntegerCase{"i32", "-2147483648", "-2147483648"}, IntegerCase{"i32", "2147483647", "2147483647"},
        IntegerCase{"i32", "2147483648", std::nullopt, "invalid value: integer `2147483648`, expected i32"},
        IntegerCase{"i32", "-2147483649", std::nullopt, "invalid value: integer `-2147483649`, expected i32"},
        IntegerCase{"i32", "-2.0", std::nullopt, "invalid type: floating point"},
        IntegerCase{"i64", "-9223372036854775808", "-9223372036854775808"},
        IntegerCase{"i64", "9223372036854775807", "9223372036854775807"},
        IntegerCase{"i64", "9223372036854775808", std::nullopt, "expected i64"}));

TEST(PlainKinds, f64_takes_any_number_and_nothing_else) {
  EXPECT_EQ(read_f64(json_of("10")).value(), 10.0);
  EXPECT_EQ(read_f64(json_of("-3")).value(), -3.0);
  EXPECT_EQ(read_f64(json_of("2.5e1")).value(), 25.0);
  EXPECT_EQ(read_f64(json_of("\"1\"")).error(), "invalid type: string \"1\", expected f64");
  EXPECT_EQ(read_bool(json_of("1")).error(), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(read_string(json_of("null")).error(), "invalid type: null, expected a string");
}

TEST(PlainKinds, ordered_text_map_needs_string_values) {
  using Map = std::map<std::string, std::string>;
  auto map = strict_json::read<Map>(json_of(R"({"zh": "c", "en": "a", "de": "b"})"));
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map.value().begin()->first, "de");
  EXPECT_EQ(strict_json::read<Map>(json_of(R"({"en": "a", "jp": 5})")).error(),
            "invalid type: integer `5`, expected a string at `jp`");
  EXPECT_EQ(strict_json::read<Map>(json_of("[]")).error(), "invalid type: sequence, expected a map");
}

TEST(Records, object_form_fills_defaults_and_absent_optionals) {
  auto read = strict_json::read<Sample>(json_of(R"({"name": "x"})"));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), (Sample{"x", std::nullopt, {}, true}));
}

TEST(Records, object_form_reads_every_field_and_ignores_unknown_keys) {
  auto read = strict_json::read<Sample>(json_of(
      R"({"name": "x", "scale": 2, "items": [{"a": -1}, [2, 9]], "enabled": false, "Name": 5, "extra": {}})"));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), (Sample{"x", 2.0, {{-1, std::nullopt}, {2, 9}}, false}));
}

struct RecordErrorCase {
  const char* text;
  const char* error;
};

class RecordErrors : public testing::TestWithParam<RecordErrorCase> {};

TEST_P(RecordErrors, name_the_key_and_the_kind) {
  EXPECT_EQ(error_of<Sample>(GetParam().text), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordErrors,
    testing::Values(
        RecordErrorCase{"{}", "missing field `name`"},
        RecordErrorCase{R"({"Name": "x"})", "missing field `name`"},  // keys match with case
        RecordErrorCase{R"({"name": null})", "invalid type: null, expected a string at `name`"},
        RecordErrorCase{R"({"name": "x", "enabled": null})",
                        "invalid type: null, expected a boolean at `enabled`"},
        // Keys are taken in byte order: "enabled" before "name", so its error wins over the missing name.
        RecordErrorCase{R"({"enabled": 1})", "invalid type: integer `1`, expected a boolean at `enabled`"},
        RecordErrorCase{R"({"name": 5, "items": "x"})",
                        "invalid type: string \"x\", expected a sequence at `items`"},
        RecordErrorCase{R"({"name": "x", "items": [{"a": 1}, {"a": 1, "tag": -1}]})",
                        "invalid value: integer `-1`, expected u64 at `items[1].tag`"},
        RecordErrorCase{R"({"name": "x", "items": [{"a": 1}, {}]})", "missing field `a` at `items[1]`"},
        RecordErrorCase{R"({"name": "x", "items": [5]})",
                        "invalid type: integer `5`, expected struct Inner at `items[0]`"},
        RecordErrorCase{R"("x")", "invalid type: string \"x\", expected struct Sample"},
        RecordErrorCase{"null", "invalid type: null, expected struct Sample"},
        RecordErrorCase{R"([])", "invalid length 0, expected struct Sample with 4 elements"},
        RecordErrorCase{R"(["x"])", "invalid length 1, expected struct Sample with 4 elements"},
        RecordErrorCase{R"(["x", null, [], true, 1])", "invalid length 5, expected fewer elements in array"},
        RecordErrorCase{R"(["x", null, null])", "invalid type: null, expected a sequence at `[2]`"}));

TEST(Records, array_form_reads_positions_in_declaration_order) {
  auto shortest = strict_json::read<Sample>(json_of(R"(["x", null])"));
  ASSERT_TRUE(shortest.ok()) << shortest.error();
  EXPECT_EQ(shortest.value(), (Sample{"x", std::nullopt, {}, true}));
  auto full = strict_json::read<Sample>(json_of(R"(["x", 1.5, [[3]], false])"));
  ASSERT_TRUE(full.ok()) << full.error();
  EXPECT_EQ(full.value(), (Sample{"x", 1.5, {{3, std::nullopt}}, false}));
}

TEST(Records, trailing_optional_may_be_left_out_of_the_array_form) {
  EXPECT_EQ(strict_json::read<Inner>(json_of("[1]")).value(), (Inner{1, std::nullopt}));
  EXPECT_EQ(strict_json::read<Inner>(json_of("[1, null]")).value(), (Inner{1, std::nullopt}));
  EXPECT_EQ(strict_json::read<Inner>(json_of("[1, 7]")).value(), (Inner{1, 7}));
  EXPECT_EQ(strict_json::read<Inner>(json_of("[]")).error(),
            "invalid length 0, expected struct Inner with 2 elements");
}

TEST(Records, policies_refuse_unknown_fields_and_the_array_form) {
  EXPECT_EQ(strict_json::read<Closed>(json_of(R"({"id": 1})")).value().id, 1u);
  EXPECT_EQ(error_of<Closed>(R"({"id": 1, "other": 2})"), "unknown field `other`, expected one of `id`");
  EXPECT_EQ(error_of<Closed>("[1]"), "invalid type: sequence, expected struct Closed");
}

TEST(Records, writer_keeps_declaration_order_and_omits_absent_fields) {
  Sample sample{"x", std::nullopt, {{1, 7}, {2, std::nullopt}}, false};
  EXPECT_EQ(write(sample).dump(), R"({"name":"x","items":[{"a":1,"tag":7},{"a":2}],"enabled":false})");
  auto back = strict_json::read<Sample>(parse(write(sample).dump()).value());
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), sample);
}

}  // namespace
}  // namespace nolu::strict_json
