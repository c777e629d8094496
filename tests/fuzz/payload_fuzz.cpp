// The installer's carried payload: the metadata block of its frame (read for
// the program's and the package's digests) and the digests taken over the
// package bytes, which must not depend on how the bytes are cut into blocks.
#include "fuzz_support.h"
#include "installer_shell/executable_digest.h"
#include "installer_shell/payload_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu::installer_shell;
  const std::string_view text = nolu::fuzz::text_of(data, size);
  if (auto digest = read_payload_metadata(text)) NOLU_FUZZ_CHECK(digest.value().size() == 64);
  if (auto digest = read_package_digest(text)) NOLU_FUZZ_CHECK(digest.value().size() == 64);
  (void)parse_payload_verification(text);

  ExecutableDigester whole;
  whole.update(text);
  const ExecutableDigests expected = whole.finish();
  ExecutableDigester blocks;
  // Block lengths from the bytes themselves, so that markers fall across blocks.
  for (std::size_t at = 0, step = 1; at < text.size(); at += step) {
    step = 1 + static_cast<unsigned char>(text[at]) % 37;
    blocks.update(text.substr(at, step));
  }
  const ExecutableDigests cut = blocks.finish();
  NOLU_FUZZ_CHECK(cut.raw == expected.raw && cut.normalised == expected.normalised);
  NOLU_FUZZ_CHECK(digest_matches(expected.raw, expected) && digest_matches(expected.normalised, expected));
  return 0;
}
