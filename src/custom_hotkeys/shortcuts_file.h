#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "custom_hotkeys/shortcuts.h"
#include "lib/storage/atomic_file.h"

// "shortcuts.json" in the application data folder: only a successful apply
// writes it, start-up only reads it.
namespace nolu {

inline constexpr std::string_view kShortcutsFileName = "shortcuts.json";
inline constexpr std::string_view kShortcutsTemporaryName = "shortcuts.json.tmp";
/// Far above any real file (about 200 bytes): a larger one is invalid and never read whole.
inline constexpr std::size_t kMaxShortcutsFileSize = 64 * 1024;

/// The strict reader: one JSON value with white space around it, no
/// byte-order mark, no key twice; the record in object or array form; then
/// validate_shortcuts. Its error text says what is wrong.
Result<Shortcuts> parse_shortcuts_file(std::string_view text);

/// The written form: the two-space pretty JSON of the three bindings, keys in
/// action order, "modifiers" before "key", no line end after the last brace.
std::string write_shortcuts_file(const Shortcuts& shortcuts);

/// The bindings the program starts with: the file's when it can be read, is
/// valid and passes validation; the defaults otherwise (the file is left as it is).
Shortcuts load_shortcuts(const Result<std::filesystem::path>& data_folder);

/// Creates the folder with its missing parents and replaces the file through
/// its temporary twin. Errors are the system's text.
Status save_shortcuts(const std::filesystem::path& data_folder, const Shortcuts& shortcuts,
                      const AtomicWriteHooks& hooks = {});

}  // namespace nolu
