#pragma once

// The listening side of the single-instance name: a thread that takes later
// starts over through a Unix socket in the instance folder. Hostile local
// clients are expected: peers of another user are refused, connections are
// capped and short-lived, a line is capped, and a lost socket is bound anew
// as soon as the folder says it changed (the thread sleeps while nothing does).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "framework/plugins/instance_folder.h"

namespace nolu::framework {

struct InstanceServerOptions {
  uid_t peer_uid = 0;  // the only user whose starts are taken over
  std::size_t max_connections = 16;
  /// A connection's whole life: its line, and the answer once the start is taken over.
  std::chrono::milliseconds connection_time{3000};
  /// How often the socket file is checked (and bound anew when it is gone)
  /// while the folder cannot be watched, or binding has failed.
  std::chrono::milliseconds health_interval{1000};
  /// Checks the socket file whenever an entry of the folder changes, instead
  /// of once per interval.
  bool watch_folder = true;
  std::size_t max_line = kMaxHandOverLine;
  /// Receives a line for each problem the server overcomes or cannot (may be empty).
  std::function<void(const std::string&)> report;
};

/// Confirms, once and from any thread, that a start has been taken over.
using HandOverAck = std::function<void()>;
/// Runs on the server thread for each well-formed line. False: the start is not
/// taken over and its connection is closed unanswered; true: `ack` follows.
using HandOverSink = std::function<bool(HandOver start, HandOverAck ack)>;

class InstanceServer {
 public:
  /// Binds the socket name in the folder, replacing what is there (the caller
  /// holds the instance lock), and starts serving.
  static Result<std::unique_ptr<InstanceServer>> start(int folder_fd, std::string socket_name,
                                                       HandOverSink sink, InstanceServerOptions options);
  /// Stops serving, closes every connection unanswered, and removes the socket
  /// file while it is still the one this server bound.
  ~InstanceServer();
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

  /// Open client connections (never above the cap).
  std::size_t connection_count() const { return connection_count_.load(); }

  struct AckBox;
  struct Connection;

 private:
  InstanceServer(UniqueFd folder, std::string socket_name, HandOverSink sink, InstanceServerOptions options);
  Status listen();
  void close_listener();
  void run();
  bool has_room() const;
  void accept_pending();
  void read_from(Connection& connection);
  void answer_taken_over();
  void check_socket_file();
  void watch_folder();
  bool folder_changed();
  void report(const std::string& line) const;

  UniqueFd folder_;
  std::string socket_name_;
  HandOverSink sink_;
  InstanceServerOptions options_;
  std::shared_ptr<AckBox> acks_;
  UniqueFd listener_;
  UniqueFd folder_watch_;  // inotify on the folder; none: the interval checks
  dev_t bound_device_ = 0;
  ino_t bound_inode_ = 0;
  bool listen_failure_reported_ = false;
  bool listen_again_ = false;
  std::chrono::steady_clock::time_point accept_paused_until_{};
  std::vector<std::unique_ptr<Connection>> connections_;
  std::uint64_t next_connection_id_ = 1;
  std::atomic<std::size_t> connection_count_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace nolu::framework
