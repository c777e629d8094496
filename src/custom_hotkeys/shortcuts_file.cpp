#include "custom_hotkeys/shortcuts_file.h"

#include <system_error>

#include "lib/storage/local_file_read.h"

namespace nolu {

namespace fs = std::filesystem;

Result<Shortcuts> parse_shortcuts_file(std::string_view text) {
  if (text.size() > kMaxShortcutsFileSize) return fail("the file is larger than 64 KiB");
  auto value = strict_json::parse(text);
  if (!value) return Error{value.error()};
  auto shortcuts = strict_json::read<Shortcuts>(value.value());
  if (!shortcuts) return Error{shortcuts.error()};
  if (Status valid = validate_shortcuts(shortcuts.value()); !valid) return Error{valid.error()};
  return shortcuts;
}

std::string write_shortcuts_file(const Shortcuts& shortcuts) { return strict_json::write(shortcuts).dump(2); }

Shortcuts load_shortcuts(const Result<fs::path>& data_folder) {
  if (!data_folder) return Shortcuts{};
  LocalFileRead file = read_local_file(data_folder.value() / kShortcutsFileName, kMaxShortcutsFileSize);
  if (file.state != LocalFileState::read) return Shortcuts{};
  auto parsed = parse_shortcuts_file(file.content);
  return parsed ? parsed.value() : Shortcuts{};
}

Status save_shortcuts(const fs::path& data_folder, const Shortcuts& shortcuts,
                      const AtomicWriteHooks& hooks) {
  std::error_code error;
  fs::create_directories(data_folder, error);
  if (error) return fail(error.message());
  return write_file_atomically(data_folder / kShortcutsFileName, data_folder / kShortcutsTemporaryName,
                               write_shortcuts_file(shortcuts), hooks);
}

}  // namespace nolu
