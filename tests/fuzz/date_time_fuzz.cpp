// RFC 3339 dates of a release manifest: a date the writer can write reads
// back equal, and the plain form the pages get is always made.
#include "fuzz_support.h"
#include "updater/date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu::updater;
  auto parsed = parse_rfc3339(nolu::fuzz::text_of(data, size));
  if (!parsed) return 0;
  (void)write_plain_date_time(parsed.value());
  auto written = write_rfc3339(parsed.value());
  if (!written) return 0;
  auto again = parse_rfc3339(written.value());
  NOLU_FUZZ_CHECK(again.ok());
  NOLU_FUZZ_CHECK(again.value() == parsed.value());
  return 0;
}
