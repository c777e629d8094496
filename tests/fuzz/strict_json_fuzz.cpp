// The strict JSON reader every reader of outside JSON goes through: a value
// it accepts is written and read back equal, and no text nests past its cap.
#include "base/strict_json.h"
#include "framework/command_route.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const std::string_view text = fuzz::text_of(data, size);
  auto parsed = strict_json::parse(text);
  if (!parsed) return 0;
  NOLU_FUZZ_CHECK(!framework::json_nesting_exceeds(text, strict_json::kMaxNesting));
  const strict_json::Value& value = parsed.value();
  auto again = strict_json::parse(value.dump());
  NOLU_FUZZ_CHECK(again.ok());
  NOLU_FUZZ_CHECK(again.value() == value);
  (void)strict_json::describe(value);
  (void)strict_json::read_u64(value);
  (void)strict_json::read_i32(value);
  (void)strict_json::read_f64(value);
  (void)strict_json::read_string(value);
  (void)strict_json::read<std::map<std::string, std::string>>(value);
  (void)strict_json::read<std::vector<std::optional<std::uint8_t>>>(value);
  return 0;
}
