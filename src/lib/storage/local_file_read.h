#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace nolu {

enum class LocalFileState {
  read,     // a regular file within the size cap: `content` holds it whole
  missing,  // its metadata cannot be read (absent, or a folder on the way is not accessible)
  refused,  // not a regular file (a link, FIFO, folder, device) or larger than the cap
  failed,   // a regular file that could not be opened or read: `error` is the system's text
};

struct LocalFileRead {
  LocalFileState state = LocalFileState::missing;
  std::string content;
  std::string error;
};

/// Reads one of the program's own small files. Links are not followed and
/// nothing blocks (a FIFO is refused, not opened for a wait), and no more than
/// `max_size` bytes are ever read, so a planted or damaged file costs nothing.
LocalFileRead read_local_file(const std::filesystem::path& path, std::size_t max_size);

/// Opens a regular file for reading without ever waiting (a FIFO put in its
/// place neither blocks nor opens): the descriptor (close-on-exec), or -1 with
/// errno set, EINVAL for anything that is not a regular file. `extra_flags`
/// are added to the open (O_NOFOLLOW, say).
int open_regular_file(const std::filesystem::path& path, int extra_flags = 0);

/// Opens a regular file for appending, made with `mode` when missing, without
/// ever waiting. A link is not followed, and a FIFO, device or folder in its
/// place is refused before any open (opening one can have effects of its own):
/// the descriptor (close-on-exec), or -1 with errno set, ENOTSUP for anything
/// that is not a regular file.
int open_regular_file_to_append(const std::filesystem::path& path, mode_t mode);

}  // namespace nolu
