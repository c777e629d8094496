#include "framework/plugins/instance_server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolu::framework {

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBacklog = 64;
// Accepts per round, so that answers and time limits are served during a flood.
constexpr int kAcceptsPerRound = 64;
// Out of descriptors: wait this long before accepting again, instead of spinning.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// The wake-up event, the listener and the folder watch come before the connections.
constexpr std::size_t kFixedPolls = 3;

std::string system_error(int error) { return std::strerror(error); }

int poll_timeout(Clock::time_point now, Clock::time_point until) {
  if (until == Clock::time_point::max()) return -1;
  if (until <= now) return 0;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
  return static_cast<int>(std::min<long long>(left, 60'000));
}

}  // namespace

// Answers arrive from other threads; the server thread writes them.
struct InstanceServer::AckBox {
  std::mutex mutex;
  std::vector<std::uint64_t> taken_over;
  UniqueFd wake{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};

  void notify() {
    std::uint64_t one = 1;
    (void)!::write(wake.get(), &one, sizeof one);
  }
};

struct InstanceServer::Connection {
  std::uint64_t id = 0;
  UniqueFd fd;
  HandOverLineReader reader;
  Clock::time_point deadline;
  bool delivered = false;  // handed to the sink; waits for its answer
  bool closed = false;
};

Result<std::unique_ptr<InstanceServer>> InstanceServer::start(int folder_fd, std::string socket_name,
                                                              HandOverSink sink,
                                                              InstanceServerOptions options) {
  UniqueFd folder(::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0));
  if (!folder) return fail("cannot keep the instance folder open: " + system_error(errno));
  std::unique_ptr<InstanceServer> server(
      new InstanceServer(std::move(folder), std::move(socket_name), std::move(sink), std::move(options)));
  if (!server->acks_->wake) return fail("cannot create a wake-up event: " + system_error(errno));
  if (Status listening = server->listen(); !listening) return fail(listening.error());
  if (server->options_.watch_folder) server->watch_folder();
  server->thread_ = std::thread([raw = server.get()] {
    ::pthread_setname_np(::pthread_self(), "instance-server");
    raw->run();
  });
  return server;
}

InstanceServer::InstanceServer(UniqueFd folder, std::string socket_name, HandOverSink sink,
                               InstanceServerOptions options)
    : folder_(std::move(folder)),
      socket_name_(std::move(socket_name)),
      sink_(std::move(sink)),
      options_(std::move(options)),
      acks_(std::make_shared<AckBox>()) {}

InstanceServer::~InstanceServer() {
  stopping_ = true;
  acks_->notify();
  if (thread_.joinable()) thread_.join();
  connections_.clear();
  close_listener();
}

void InstanceServer::report(const std::string& line) const {
  if (options_.report) options_.report(line);
}

Status InstanceServer::listen() {
  close_listener();
  auto address = instance_socket_address(folder_.get(), socket_name_);
  if (!address) return fail(address.error());
  // The caller holds the lock: whatever sits at the name is left by an instance that is gone.
  if (::unlinkat(folder_.get(), socket_name_.c_str(), 0) != 0 && errno != ENOENT)
    return fail("cannot remove the old socket " + socket_name_ + ": " + system_error(errno));
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listener) return fail("cannot create a socket: " + system_error(errno));
  const sockaddr_un& where = address.value();
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0)
    return fail("cannot bind " + socket_name_ + ": " + system_error(errno));
  struct stat info {};
  if (::fstatat(folder_.get(), socket_name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return fail("the socket " + socket_name_ + " vanished: " + system_error(errno));
  bound_device_ = info.st_dev;
  bound_inode_ = info.st_ino;
  listener_ = std::move(listener);
  if (::listen(listener_.get(), kBacklog) != 0) {
    int error = errno;
    close_listener();
    return fail("cannot listen on " + socket_name_ + ": " + system_error(error));
  }
  return ok_status();
}

void InstanceServer::close_listener() {
  if (!listener_) return;
  listener_.reset();
  struct stat info {};
  if (::fstatat(folder_.get(), socket_name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      info.st_dev == bound_device_ && info.st_ino == bound_inode_)
    ::unlinkat(folder_.get(), socket_name_.c_str(), 0);
}

void InstanceServer::watch_folder() {
  UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!watch) return;
  // The watch takes a path; the folder's own descriptor names it even when it has moved.
  const std::string path = "/proc/self/fd/" + std::to_string(folder_.get());
  constexpr std::uint32_t kEntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;
  constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF;
  if (::inotify_add_watch(watch.get(), path.c_str(), kEntryChanges | kFolderGone | IN_ONLYDIR) < 0) return;
  folder_watch_ = std::move(watch);
}

// Drains the watch; true when the socket's name was touched. A folder that
// went away, or a queue that overflowed, ends the watch: the interval checks
// take over.
bool InstanceServer::folder_changed() {
  alignas(inotify_event) char buffer[4096];
  bool touched = false;
  for (;;) {
    const ssize_t got = ::read(folder_watch_.get(), buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EAGAIN) return touched;
      folder_watch_.reset();
      return true;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
        folder_watch_.reset();
        return true;
      }
      if (event->len > 0 && socket_name_ == event->name) touched = true;
    }
  }
}

void InstanceServer::run() {
  auto next_check = Clock::now() + options_.health_interval;
  std::vector<pollfd> polled;
  while (!stopping_) {
    auto now = Clock::now();
    // A watched folder with a bound socket needs no timed check.
    const bool timed_checks = !folder_watch_ || !listener_;
    auto wake_at = timed_checks ? next_check : Clock::time_point::max();
    if (listener_ && now < accept_paused_until_) wake_at = std::min(wake_at, accept_paused_until_);
    bool accepting = listener_ && now >= accept_paused_until_ && has_room();
    polled.clear();
    polled.push_back({acks_->wake.get(), POLLIN, 0});
    polled.push_back({accepting ? listener_.get() : -1, POLLIN, 0});
    polled.push_back({folder_watch_ ? folder_watch_.get() : -1, POLLIN, 0});
    for (const auto& connection : connections_) {
      // A delivered connection is only watched for its client going away.
      polled.push_back({connection->fd.get(), static_cast<short>(connection->delivered ? 0 : POLLIN), 0});
      wake_at = std::min(wake_at, connection->deadline);
    }
    int ready = ::poll(polled.data(), polled.size(), poll_timeout(now, wake_at));
    if (stopping_) break;
    if (ready < 0 && errno != EINTR) {
      report("waiting for later starts failed: " + system_error(errno));
      std::this_thread::sleep_for(kAcceptPause);
      continue;
    }
    if (ready > 0) {
      if (polled[0].revents) answer_taken_over();
      for (std::size_t i = 0; i < connections_.size(); ++i) {
        short events = polled[i + kFixedPolls].revents;
        Connection& connection = *connections_[i];
        if (connection.closed || !events) continue;
        if (!connection.delivered && (events & POLLIN))
          read_from(connection);
        else if (events & (POLLHUP | POLLERR | POLLNVAL))
          connection.closed = true;
      }
      if (short events = polled[1].revents) {
        if (events & (POLLERR | POLLHUP | POLLNVAL)) {
          report("the instance socket failed; listening anew");
          close_listener();
          listen_again_ = true;
        } else {
          accept_pending();
        }
      }
      if (polled[2].revents && folder_changed()) listen_again_ = true;
    }
    now = Clock::now();
    for (auto& connection : connections_)
      if (now >= connection->deadline) connection->closed = true;
    std::erase_if(connections_, [](const auto& connection) { return connection->closed; });
    connection_count_ = connections_.size();
    // A lost listener is bound anew at once, then at most once per interval.
    if (listen_again_ || (timed_checks && now >= next_check)) {
      listen_again_ = false;
      next_check = now + options_.health_interval;
      check_socket_file();
    }
  }
}

bool InstanceServer::has_room() const {
  return connections_.size() < options_.max_connections ||
         std::any_of(connections_.begin(), connections_.end(),
                     [](const auto& connection) { return !connection->delivered; });
}

void InstanceServer::accept_pending() {
  for (int round = 0; round < kAcceptsPerRound && has_room(); ++round) {
    if (connections_.size() >= options_.max_connections) {
      // Make room by dropping the oldest connection that has not sent its whole line.
      connections_.erase(std::find_if(connections_.begin(), connections_.end(),
                                      [](const auto& connection) { return !connection->delivered; }));
    }
    int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      int error = errno;
      if (error == EAGAIN || error == EWOULDBLOCK) return;
      if (error == EINTR || error == ECONNABORTED || error == EPROTO) continue;
      if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
        report("cannot accept a later start: " + system_error(error));
        accept_paused_until_ = Clock::now() + kAcceptPause;
        return;
      }
      report("the instance socket failed (" + system_error(error) + "); listening anew");
      close_listener();
      listen_again_ = true;
      return;
    }
    UniqueFd client(fd);
    auto peer = socket_peer_uid(client.get());
    if (!peer || peer.value() != options_.peer_uid) {
      report(peer ? "refused a start from user " + std::to_string(peer.value()) : peer.error());
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->id = next_connection_id_++;
    connection->fd = std::move(client);
    connection->reader = HandOverLineReader(options_.max_line);
    connection->deadline = Clock::now() + options_.connection_time;
    connections_.push_back(std::move(connection));
    // A start usually sends its line right after connecting: read it now, before a flood can push it out.
    read_from(*connections_.back());
    if (connections_.back()->closed) connections_.pop_back();
  }
}

void InstanceServer::read_from(Connection& connection) {
  char chunk[65536];
  while (connection.reader.state() == HandOverLineReader::State::incomplete) {
    ssize_t got = ::recv(connection.fd.get(), chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      connection.closed = true;
      return;
    }
    connection.reader.feed(std::string_view(chunk, static_cast<std::size_t>(got)));
  }
  if (connection.reader.state() == HandOverLineReader::State::too_long) {
    report("refused a start whose line is longer than " + std::to_string(options_.max_line) + " bytes");
    connection.closed = true;
    return;
  }
  auto start = parse_hand_over(connection.reader.line());
  if (!start) {
    report("refused a start with a malformed line");
    connection.closed = true;
    return;
  }
  connection.delivered = true;
  HandOverAck ack = [box = std::weak_ptr<AckBox>(acks_), id = connection.id] {
    auto acks = box.lock();
    if (!acks) return;
    {
      std::lock_guard lock(acks->mutex);
      acks->taken_over.push_back(id);
    }
    acks->notify();
  };
  if (!sink_ || !sink_(std::move(*start), std::move(ack))) connection.closed = true;
}

void InstanceServer::answer_taken_over() {
  std::uint64_t count = 0;
  (void)!::read(acks_->wake.get(), &count, sizeof count);
  std::vector<std::uint64_t> ids;
  {
    std::lock_guard lock(acks_->mutex);
    ids.swap(acks_->taken_over);
  }
  for (auto& connection : connections_) {
    if (connection->closed || std::find(ids.begin(), ids.end(), connection->id) == ids.end()) continue;
    // A few bytes into an empty socket buffer: this never blocks.
    (void)!::send(connection->fd.get(), kHandOverAck.data(), kHandOverAck.size(),
                  MSG_NOSIGNAL | MSG_DONTWAIT);
    connection->closed = true;
  }
}

void InstanceServer::check_socket_file() {
  if (listener_) {
    struct stat info {};
    if (::fstatat(folder_.get(), socket_name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_dev == bound_device_ && info.st_ino == bound_inode_)
      return;
    report("the instance socket " + socket_name_ + " is gone; listening anew");
  }
  if (Status listening = listen(); !listening) {
    if (!listen_failure_reported_) report(listening.error());
    listen_failure_reported_ = true;
    return;
  }
  listen_failure_reported_ = false;
}

}  // namespace nolu::framework
