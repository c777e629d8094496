#pragma once

#include <cstdint>

namespace nolu::platform {

/// The one cursor that replaces the desktop's shared cursors.
enum class CursorLook : std::uint8_t { arrow, hand };

/// The cursors every program on the desktop shows: the arrow, text, link-hand
/// and move cursors, replaced for all programs at once. Best effort: what
/// cannot be replaced or restored is left as it is. Callers serialise the calls.
class SystemCursors {
 public:
  virtual ~SystemCursors() = default;

  /// Makes those cursors of every program show `shape`; false when the
  /// cursor to show could not be made (nothing changed then).
  virtual bool replace(CursorLook shape) = 0;
  /// Shows `shape` again after a replacement, also where a program took up
  /// one of those cursors since.
  virtual void reassert(CursorLook shape) = 0;
  /// Gives every program those cursors from the user's theme again.
  virtual void restore() = 0;
};

}  // namespace nolu::platform
