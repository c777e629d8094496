#pragma once

#include <optional>
#include <string>
#include <string_view>

// The scheduled task of the elevated autostart: its names per edition and its
// definition file, a Task Scheduler document in UTF-16 little endian.
namespace nolu {

struct ElevatedAutostartNames {
  std::string task_name;
  std::string description;
};

/// The global names when the identifier contains "nolumoxle.global", the domestic ones otherwise.
ElevatedAutostartNames elevated_autostart_names(std::string_view identifier);

/// "&", "<", ">", the double quote and the apostrophe as entities, ampersands first.
std::string escape_xml(std::string_view text);

/// The document as UTF-8 text: declaration, two blanks per level, one element
/// a line, a line feed after every line. Both texts are escaped here.
std::string task_definition_xml(std::string_view description, std::string_view command);

/// UTF-8 as UTF-16 little endian; none when the text is not valid UTF-8.
std::optional<std::string> utf16le_from_utf8(std::string_view text);
/// The text with every malformed UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);
/// UTF-16 little endian as UTF-8; none for an odd length or an unpaired surrogate.
std::optional<std::string> utf8_from_utf16le(std::string_view bytes);

/// The bytes of the definition file: FF FE, then the document in UTF-16 little
/// endian; none when a text is not valid UTF-8.
std::optional<std::string> task_definition_file(std::string_view description, std::string_view command);

}  // namespace nolu
