#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// The hand-over of a relaunch: the new process starts while the old one is
// still ending, and must not open the web profile (storage, cookies) before
// the old one has let it go. The old process gives the new one the read end
// of a pipe whose write end only it holds; the pipe reports its end once the
// old process has ended.
namespace nolu::framework {

/// Names the inherited descriptor in the new process's environment.
inline constexpr std::string_view kPredecessorFdVariable = "NOLU_PREDECESSOR_FD";

/// How long a new process waits for its predecessor at most.
inline constexpr std::chrono::milliseconds kPredecessorWaitLimit{30000};

/// A pipe for one relaunch: `read_end` is inherited by the started process,
/// `write_end` is closed on exec (so no other program keeps it) and is held
/// until this process ends.
struct HandoverPipe {
  int read_end = -1;
  int write_end = -1;
};

Result<HandoverPipe> open_handover_pipe();

/// Starts `program` with `args` in a session of its own, with this process's
/// environment and standard streams, and its end of a hand-over pipe as
/// descriptor 3 (named by the variable); nothing else of this process's
/// descriptors (the web engine's sockets would stay open in it, a listening
/// one still bound). The pipe's other end stays open until this process ends.
/// Fails with "cannot start <program>: <reason>".
Status start_successor(const std::string& program, const std::vector<std::string>& args);

enum class PredecessorWait {
  none,       // no predecessor named, or the named descriptor is no pipe
  ended,      // the predecessor has ended
  timed_out,  // it still ran when the limit passed
};

/// When the environment names a predecessor's pipe: waits until the
/// predecessor has ended or `limit` has passed, then closes the descriptor
/// and removes the variable, so that nothing this process starts inherits them.
PredecessorWait wait_for_predecessor(std::chrono::milliseconds limit);

}  // namespace nolu::framework
