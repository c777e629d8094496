#pragma once

// The per-user instance folder, its lock file and socket addresses (POSIX).

#include <string>
#include <utility>

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include "base/unique_fd.h"
#include "framework/plugins/instance_rules.h"

namespace nolu::framework {

/// Opens the folder without following a link (creating it 0700 when the
/// choice says so) and checks it with `check_instance_folder`; when that fails
/// and the choice has a fallback, the same for the fallback (always created
/// when missing, and its parent too).
Result<UniqueFd> open_instance_folder(const InstanceFolderChoice& choice, uid_t uid);

/// Opens (creating 0600) the lock file in the folder, never through a link.
Result<UniqueFd> open_instance_lock(int folder_fd, const std::string& name);
/// Takes the lock without waiting; false while another open file holds it.
bool try_instance_lock(int lock_fd);

/// The address of a name in the folder. It goes through the open folder, so
/// it stays short however deep the folder is, and a folder swapped after the
/// check is never used.
Result<sockaddr_un> instance_socket_address(int folder_fd, const std::string& name);

/// The user id of a connected socket's peer, or none when it cannot be read.
Result<uid_t> socket_peer_uid(int socket_fd);

}  // namespace nolu::framework
