// Semantic versions: a version reads back from its text, and the ordering is
// a total order (reflexive, antisymmetric, consistent with equality).
#include "fuzz_support.h"
#include "updater/semver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu::updater;
  const std::string_view text = nolu::fuzz::text_of(data, size);
  const std::size_t blank = text.find(' ');
  auto a = parse_version(text.substr(0, blank));
  if (!a) return 0;
  NOLU_FUZZ_CHECK(version_text(a.value()) == text.substr(0, blank));
  NOLU_FUZZ_CHECK(compare_versions(a.value(), a.value()) == std::strong_ordering::equal);
  if (blank == std::string_view::npos) return 0;
  auto b = parse_version(text.substr(blank + 1));
  if (!b) return 0;
  const auto ab = compare_versions(a.value(), b.value());
  const auto ba = compare_versions(b.value(), a.value());
  NOLU_FUZZ_CHECK((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));
  NOLU_FUZZ_CHECK((ab == 0) == (a.value() == b.value()));
  return 0;
}
