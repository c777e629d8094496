// The two click statistics files (scrambled JSON): read through the store as
// the load commands read them, and their records written and read back equal.
#include "fuzz_support.h"
#include "lib/storage/statistics_files.h"

namespace {

using namespace nolu;

const StatisticsStore& store() {
  static const StatisticsStore kStore{
      .data_folder = []() -> Result<std::filesystem::path> { return fuzz::private_folder() / "data"; },
      .warn = [](std::string_view) {},
      .write_hooks = {},
  };
  return kStore;
}

template <class Record, class Parse, class Write>
void read_back(std::string_view text, Parse parse, Write write) {
  auto record = parse(text);
  if (!record) return;
  auto written = write(record.value());
  if (!written) return;  // an environment tag the writer refuses
  auto again = parse(written.value());
  NOLU_FUZZ_CHECK(again.ok());
  NOLU_FUZZ_CHECK(again.value() == record.value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the file; the rest is its record as the scrambler gives it back, so that
  // mutations work on the JSON. The file itself holds the scrambled bytes.
  const bool cumulative = data[0] & 1;
  const std::string_view text = fuzz::text_of(data + 1, size - 1);
  constexpr std::string_view kEnvironment = "fuzz-env";
  if (cumulative) {
    const std::string file = xor_scramble_cumulative_click(text);
    NOLU_FUZZ_CHECK(xor_scramble_cumulative_click(file) == text);
    read_back<CumulativeClickPayload>(text, parse_cumulative_click_record, write_cumulative_click_record);
    fuzz::write_bytes(cumulative_click_path(store(), kEnvironment).value(), file);
    (void)load_cumulative_click_count(store(), std::string(kEnvironment));
  } else {
    const std::string file = xor_scramble_key_press(text);
    read_back<KeyPressPayload>(text, parse_key_press_record, write_key_press_record);
    fuzz::write_bytes(key_press_count_path(store(), kEnvironment).value(), file);
    (void)load_key_press_count(store(), std::string(kEnvironment));
  }
  (void)validate_environment_id(text);
  return 0;
}
