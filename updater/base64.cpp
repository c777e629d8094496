#include "updater/base64.h"

#include <array>

namespace nolu::updater {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kTable = make_table();

Error invalid_symbol(std::size_t offset, unsigned char byte) {
  return Error{"Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + "."};
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  const std::size_t length = text.size();
  const std::size_t remainder = length % 4;
  // A lone trailing character outside the alphabet (often a line break) is
  // named before the length fault it also causes.
  if (remainder == 1) {
    const auto last = static_cast<unsigned char>(text.back());
    if (last != kPad && kTable[last] == kInvalid) return invalid_symbol(length - 1, last);
  }
  // Every group but the last is plain symbols; the last may carry padding.
  const std::size_t body = remainder == 0 ? (length >= 4 ? length - 4 : 0) : length - remainder;

  std::string out;
  out.reserve(length / 4 * 3 + 3);
  for (std::size_t i = 0; i < body; i += 4) {
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const auto byte = static_cast<unsigned char>(text[i + j]);
      const std::uint8_t value = kTable[byte];
      if (value == kInvalid) return invalid_symbol(i + j, byte);
      group = (group << 6) | value;
    }
    out += static_cast<char>(group >> 16);
    out += static_cast<char>((group >> 8) & 0xFF);
    out += static_cast<char>(group & 0xFF);
  }

  std::array<std::uint8_t, 4> symbols{};
  std::size_t symbol_count = 0;
  std::size_t padding = 0;
  std::size_t first_padding = 0;
  unsigned char last_symbol = 0;
  for (std::size_t k = 0; body + k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[body + k]);
    if (byte == kPad) {
      if (k < 2) return invalid_symbol(body + k, byte);  // padding after fewer than two symbols
      if (padding == 0) first_padding = k;
      ++padding;
      continue;
    }
    if (padding > 0) return invalid_symbol(body + first_padding, kPad);  // a symbol after padding
    const std::uint8_t value = kTable[byte];
    if (value == kInvalid) return invalid_symbol(body + k, byte);
    symbols[symbol_count++] = value;
    last_symbol = byte;
  }
  if (length > 0 && symbol_count < 2)
    return Error{"Invalid input length: " + std::to_string(body + symbol_count)};
  if ((padding + symbol_count) % 4 != 0) return Error{"Invalid padding"};

  const std::uint32_t group = (std::uint32_t{symbols[0]} << 18) | (std::uint32_t{symbols[1]} << 12) |
                              (std::uint32_t{symbols[2]} << 6) | symbols[3];
  const std::size_t bytes = symbol_count * 6 / 8;
  const std::uint32_t unused_mask = 0xFFFFFFu >> (bytes * 8);
  if (symbol_count > 0 && (group & unused_mask) != 0) {
    return Error{"Invalid last symbol " + std::to_string(last_symbol) + ", offset " +
                 std::to_string(body + symbol_count - 1) + "."};
  }
  for (std::size_t b = 0; b < bytes; ++b) out += static_cast<char>((group >> (16 - 8 * b)) & 0xFF);
  return out;
}

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : kPad;
    out += kPad;
  }
  return out;
}

std::string encode_base64(std::string_view bytes) {
  return encode_base64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace nolu::updater
