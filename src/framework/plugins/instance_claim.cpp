#include "framework/plugins/instance_claim.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace nolu::framework {

using Clock = std::chrono::steady_clock;

namespace {

// Between tries while the holder is starting or ending.
constexpr auto kRetryPause = std::chrono::milliseconds(25);

HandOverAttempt try_again(std::string problem) { return {false, true, std::move(problem)}; }

// Socket time limits cover connect, send and receive; zero would mean no limit.
bool limit_socket_time(int fd, Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  if (left <= 0) return false;
  timeval limit{static_cast<time_t>(left / 1'000'000), static_cast<suseconds_t>(left % 1'000'000)};
  return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0 &&
         ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0;
}

Status start_serving(InstanceHold& hold) {
  auto server = InstanceServer::start(hold.folder.get(), instance_socket_name(hold.settings.identifier),
                                      hold.sink, hold.settings.server);
  if (!server) return fail("cannot listen for later starts: " + server.error());
  hold.server = std::move(server.value());
  return ok_status();
}

}  // namespace

HandOverAttempt hand_over_start(int folder_fd, const std::string& socket_name, const HandOver& start,
                                Clock::time_point deadline, uid_t uid) {
  auto address = instance_socket_address(folder_fd, socket_name);
  if (!address) return {false, false, address.error()};
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {false, false, "cannot create a socket: " + std::string(std::strerror(errno))};
  if (!limit_socket_time(fd.get(), deadline)) return try_again("");  // keeps the last try's problem
  const sockaddr_un& where = address.value();
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
    int error = errno;
    if (error == EAGAIN || error == EINPROGRESS)
      return try_again("the running instance accepts no connection");
    return try_again("the running instance is not listening (" + std::string(std::strerror(error)) + ")");
  }
  auto peer = socket_peer_uid(fd.get());
  if (!peer) return {false, false, peer.error()};
  // Never hand the arguments (a login callback among them) to another user.
  if (peer.value() != uid)
    return {false, false, "the instance socket is served by user " + std::to_string(peer.value())};

  std::string line = encode_hand_over(start);
  for (std::size_t sent = 0; sent < line.size();) {
    if (!limit_socket_time(fd.get(), deadline))
      return try_again("the running instance did not read the start");
    ssize_t wrote = ::send(fd.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return try_again("the running instance did not read the start");
    sent += static_cast<std::size_t>(wrote);
  }
  std::string answer;
  char buffer[16];
  while (answer.size() < kHandOverAck.size()) {
    if (!limit_socket_time(fd.get(), deadline)) return try_again("the running instance did not answer");
    ssize_t got = ::recv(fd.get(), buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return try_again("the running instance did not answer");
    if (got == 0)
      return try_again("the running instance closed the connection without taking the start over");
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  if (answer.substr(0, kHandOverAck.size()) != kHandOverAck)
    return {false, false, "the running instance gave an unknown answer"};
  return {true, false, ""};
}

Result<InstanceClaim> claim_instance(InstanceSettings settings, const HandOver& start, HandOverSink sink) {
  auto hold = std::make_unique<InstanceHold>();
  hold->settings = std::move(settings);
  hold->settings.server.peer_uid = hold->settings.uid;
  hold->sink = std::move(sink);
  const InstanceSettings& given = hold->settings;

  auto folder = open_instance_folder(given.folder, given.uid);
  if (!folder) return fail("cannot use the instance folder: " + folder.error());
  hold->folder = std::move(folder.value());
  auto lock = open_instance_lock(hold->folder.get(), instance_lock_name(given.identifier));
  if (!lock) return fail(lock.error());
  hold->lock = std::move(lock.value());

  const auto deadline = Clock::now() + given.hand_over_time;
  const std::string socket_name = instance_socket_name(given.identifier);
  std::string problem = "the running instance did not answer";
  for (;;) {
    // Only a lock without a live holder lets this start replace the socket.
    if (try_instance_lock(hold->lock.get())) {
      if (Status serving = start_serving(*hold); !serving) return fail(serving.error());
      return InstanceClaim{std::move(hold)};
    }
    HandOverAttempt attempt = hand_over_start(hold->folder.get(), socket_name, start, deadline, given.uid);
    if (attempt.taken_over) return InstanceClaim{};
    if (!attempt.problem.empty()) problem = attempt.problem;
    auto now = Clock::now();
    if (!attempt.retry || now >= deadline) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(kRetryPause, deadline - now));
  }
  auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(given.hand_over_time).count();
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g", seconds);
  return fail("another instance holds the single-instance name but did not take this start over within " +
              std::string(limit) + " s: " + problem);
}

bool holds_instance(const InstanceHold& hold) { return hold.lock && hold.server; }

void release_instance(InstanceHold& hold) {
  hold.server.reset();
  hold.lock.reset();
}

Status retake_instance(InstanceHold& hold) {
  if (holds_instance(hold)) return ok_status();
  if (!hold.lock) {
    auto lock = open_instance_lock(hold.folder.get(), instance_lock_name(hold.settings.identifier));
    if (!lock) return fail(lock.error());
    if (!try_instance_lock(lock.value().get())) return fail("another process took the single-instance name");
    hold.lock = std::move(lock.value());
  }
  return start_serving(hold);
}

Status relaunch_instance(InstanceHold& hold, const std::function<Status()>& start_new) {
  // The new process must find the name free, or it would hand its start back to us and end.
  release_instance(hold);
  Status started = start_new();
  if (started) return started;
  if (Status retaken = retake_instance(hold); !retaken)
    return fail(started.error() + "; the single-instance name could not be taken back: " + retaken.error());
  return started;
}

}  // namespace nolu::framework
