// The single-instance hand-over: the first line a second start sends, fed
// in pieces as the socket delivers them, and the message it must hold. A
// hand-over encoded by the second start is read back equal.
#include "framework/plugins/instance_rules.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const std::string_view bytes = fuzz::text_of(data, size);
  framework::HandOverLineReader reader(2048);
  auto state = framework::HandOverLineReader::State::incomplete;
  // Piece lengths from the bytes themselves, as a socket would cut them.
  for (std::size_t at = 0, step = 1; at < bytes.size() && state == framework::HandOverLineReader::State::incomplete;
       at += step) {
    step = 1 + static_cast<unsigned char>(bytes[at]) % 61;
    state = reader.feed(bytes.substr(at, step));
  }
  if (state == framework::HandOverLineReader::State::complete) {
    NOLU_FUZZ_CHECK(reader.line() == bytes.substr(0, bytes.find('\n')));
    NOLU_FUZZ_CHECK(reader.line().size() < 2048);
  }
  const std::string_view line = bytes.substr(0, bytes.find('\n'));
  auto hand_over = framework::parse_hand_over(line);
  if (!hand_over) return 0;
  const std::string encoded = framework::encode_hand_over(*hand_over);
  NOLU_FUZZ_CHECK(encoded.back() == '\n' && encoded.find('\n') + 1 == encoded.size());
  NOLU_FUZZ_CHECK(framework::parse_hand_over(std::string_view(encoded).substr(0, encoded.size() - 1)) == hand_over);
  return 0;
}
