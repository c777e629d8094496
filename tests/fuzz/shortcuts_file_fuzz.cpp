// "shortcuts.json": the strict reader and validation, the start-up load from
// the data folder, and a file that reads back equal once written.
#include "custom_hotkeys/shortcuts_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const std::string_view text = fuzz::text_of(data, size);
  const auto folder = fuzz::private_folder() / "data";
  fuzz::write_bytes(folder / kShortcutsFileName, text);
  const Shortcuts loaded = load_shortcuts(folder);
  NOLU_FUZZ_CHECK(validate_shortcuts(loaded).ok());

  auto parsed = parse_shortcuts_file(text);
  if (!parsed) return 0;
  NOLU_FUZZ_CHECK(loaded == parsed.value());
  auto again = parse_shortcuts_file(write_shortcuts_file(parsed.value()));
  NOLU_FUZZ_CHECK(again.ok());
  NOLU_FUZZ_CHECK(again.value() == parsed.value());
  return 0;
}
