// The scheduled-task definition file the schtasks tool reads (UTF-16LE with
// its byte-order mark) and its delay durations. Input without the mark is
// taken as the document's text and encoded, so that mutations work on the
// XML itself; a definition the program writes reads back as written.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "lib/autostart/task_definition.h"
#include "system_tools/task_xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const std::string_view bytes = fuzz::text_of(data, size);
  if (bytes.starts_with("\xff\xfe")) {
    (void)read_task_definition(bytes);
  } else if (auto encoded = utf16le_from_utf8(bytes)) {
    NOLU_FUZZ_CHECK(utf8_from_utf16le(*encoded) == std::string(bytes));
    (void)read_task_definition("\xff\xfe" + *encoded);
  }
  (void)xml_duration_seconds(bytes);

  FuzzedDataProvider provider(data, size);
  const std::string description = utf8_lossy(provider.ConsumeRandomLengthString());
  const std::string command = "/" + utf8_lossy(provider.ConsumeRemainingBytesAsString());
  const auto file = task_definition_file(description, command);
  NOLU_FUZZ_CHECK(file.has_value());
  auto read = read_task_definition(*file);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  if (blank(command.back())) return 0;  // the reader trims the command
  NOLU_FUZZ_CHECK(read.ok());
  NOLU_FUZZ_CHECK(read.value().command == command);
  NOLU_FUZZ_CHECK(read.value().description == description);
  return 0;
}
