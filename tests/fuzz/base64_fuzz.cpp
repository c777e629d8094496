// Strict base64: what it decodes encodes back to the same text, and any bytes
// encoded decode back to themselves.
#include "fuzz_support.h"
#include "updater/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu::updater;
  const std::string_view text = nolu::fuzz::text_of(data, size);
  if (auto decoded = decode_base64(text)) NOLU_FUZZ_CHECK(encode_base64(decoded.value()) == text);
  auto round = decode_base64(encode_base64(std::span<const std::uint8_t>(data, size)));
  NOLU_FUZZ_CHECK(round.ok());
  NOLU_FUZZ_CHECK(round.value() == text);
  return 0;
}
