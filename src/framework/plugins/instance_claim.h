#pragma once

// Claiming the single-instance name: the first start holds a lock for its
// whole life and serves the socket; a later start hands its arguments over and
// waits a bounded time for the running instance to confirm it took them.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>

#include "framework/plugins/instance_server.h"

namespace nolu::framework {

struct InstanceSettings {
  std::string identifier;
  InstanceFolderChoice folder;
  uid_t uid = 0;
  /// How long a later start tries to hand over (or to find the name free).
  std::chrono::milliseconds hand_over_time{3000};
  InstanceServerOptions server;  // its peer_uid is set from uid
};

/// The name while this process holds it.
struct InstanceHold {
  InstanceSettings settings;
  HandOverSink sink;
  UniqueFd folder;
  UniqueFd lock;
  std::unique_ptr<InstanceServer> server;
};

/// The hold of a first start; none when the start was handed over.
struct InstanceClaim {
  std::unique_ptr<InstanceHold> hold;
};

/// Takes the name when no live process holds the lock (a socket left behind is
/// replaced); otherwise hands `start` over. An error when neither happens in
/// time: the caller must not run beside the holder.
Result<InstanceClaim> claim_instance(InstanceSettings settings, const HandOver& start, HandOverSink sink);

/// One try at handing a start over; `retry` says whether another try may help.
struct HandOverAttempt {
  bool taken_over = false;
  bool retry = true;
  std::string problem;
};
HandOverAttempt hand_over_start(int folder_fd, const std::string& socket_name, const HandOver& start,
                                std::chrono::steady_clock::time_point deadline, uid_t uid);

/// True while the hold has its lock and serves its socket.
bool holds_instance(const InstanceHold& hold);
/// Frees the socket and the lock (for a relaunch).
void release_instance(InstanceHold& hold);
/// Takes a freed name back; fails when another process took it meanwhile.
Status retake_instance(InstanceHold& hold);
/// Frees the name, runs `start_new` (it starts the next process) and, when that
/// fails, takes the name back; the error says both.
Status relaunch_instance(InstanceHold& hold, const std::function<Status()>& start_new);

}  // namespace nolu::framework
