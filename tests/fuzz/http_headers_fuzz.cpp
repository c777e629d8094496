// HTTP request headers as the configuration and the download calls give
// them, one "name: value" line each (a leading "+" appends instead of
// replacing), and the status texts of any code. A name set once is there
// once; every name is kept in lower case.
#include "fuzz_support.h"
#include "updater/http_headers.h"
#include "updater/http_status.h"
#include "updater/package_download.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu::updater;
  HeaderMap headers;
  for (std::string line : nolu::fuzz::split(nolu::fuzz::text_of(data, size), '\n')) {
    const bool append = line.starts_with('+');
    if (append) line.erase(0, 1);
    const std::size_t colon = line.find(':');
    const std::string name = line.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    const auto status = append ? append_header(headers, name, value) : insert_header(headers, name, value);
    if (!status) continue;
    NOLU_FUZZ_CHECK(is_valid_header_name(name) && is_valid_header_value(value) && has_header(headers, name));
    if (!append) {
      std::string lower = name;
      for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
      std::size_t entries = 0;
      for (const auto& [key, _] : headers.entries) entries += key == lower;
      NOLU_FUZZ_CHECK(entries == 1);
    }
    (void)read_content_length(value);
    long code = 0;
    for (char c : value.substr(0, 12)) code = code * 10 + (c & 0x0f);
    (void)http_status_text(code);
  }
  NOLU_FUZZ_CHECK(headers.entries.size() <= kMaxHeaderEntries);
  for (const auto& [key, _] : headers.entries)
    for (char c : key) NOLU_FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
  return 0;
}
