// The release manifest an endpoint serves, keyed or positional, and the
// version text it names.
#include "base/strict_json.h"
#include "fuzz_support.h"
#include "updater/release_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  auto value = strict_json::parse(fuzz::text_of(data, size));
  if (!value) return 0;
  (void)updater::parse_release_version(value.value());
  auto release = updater::parse_remote_release(value.value());
  if (!release) return 0;
  (void)updater::describe_remote_release(release.value());
  NOLU_FUZZ_CHECK(updater::parse_remote_release(value.value()).value() == release.value());
  return 0;
}
