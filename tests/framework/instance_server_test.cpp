#include "framework/plugins/instance_server.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include "framework/instance_test_support.h"
#include "framework/plugins/instance_claim.h"

namespace nolu::framework {
namespace {

using namespace std::chrono_literals;
using testing::connect_raw;
using testing::eventually;
using testing::exists_at;
using testing::read_until_closed;
using testing::TempInstanceFolder;

constexpr const char* kName = "nolu-test.sock";

// Records each start and confirms it at once, as the running program's main thread would.
struct RecordingSink {
  std::mutex mutex;
  std::vector<HandOver> starts;
  bool confirm = true;

  HandOverSink sink() {
    return [this](HandOver start, HandOverAck ack) {
      std::lock_guard lock(mutex);
      starts.push_back(std::move(start));
      if (confirm) ack();
      return true;
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return starts.size();
  }
};

InstanceServerOptions test_options() {
  InstanceServerOptions options;
  options.peer_uid = ::getuid();
  options.health_interval = 50ms;
  return options;
}

std::unique_ptr<InstanceServer> serve(const TempInstanceFolder& folder, RecordingSink& recorder,
                                      InstanceServerOptions options = test_options()) {
  auto server = InstanceServer::start(folder.fd.get(), kName, recorder.sink(), std::move(options));
  EXPECT_TRUE(server.ok()) << (server ? "" : server.error());
  return server ? std::move(server.value()) : nullptr;
}

HandOverAttempt hand_over(const TempInstanceFolder& folder, const HandOver& start,
                          std::chrono::milliseconds limit = 3s) {
  return hand_over_start(folder.fd.get(), kName, start, std::chrono::steady_clock::now() + limit, ::getuid());
}

// Hands the start over and checks that the server took exactly it, once.
void expect_taken_over(const TempInstanceFolder& folder, RecordingSink& recorder, const HandOver& start) {
  auto attempt = hand_over(folder, start);
  EXPECT_TRUE(attempt.taken_over) << attempt.problem;
  ASSERT_EQ(recorder.count(), 1u);
  EXPECT_EQ(recorder.starts[0], start);
}

TEST(InstanceServer, confirms_a_start_only_after_its_sink_took_it) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  auto server = serve(folder, recorder);
  expect_taken_over(folder, recorder, {{"/bin/prog", "nolu-buddy://x"}, "/home"});
}

TEST(InstanceServer, a_start_that_is_received_but_never_confirmed_is_not_taken_over) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  recorder.confirm = false;  // a busy or ending program: the bytes arrive, nothing answers
  auto server = serve(folder, recorder);
  auto attempt = hand_over(folder, {{"/bin/prog"}, "/"}, 300ms);
  EXPECT_FALSE(attempt.taken_over);
  EXPECT_EQ(attempt.problem, "the running instance did not answer");
  EXPECT_EQ(recorder.count(), 1u);
}

TEST(InstanceServer, refuses_peers_of_another_user) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  auto options = test_options();
  options.peer_uid = ::getuid() + 1;  // so that this very process counts as a stranger
  std::vector<std::string> reports;
  std::mutex reports_mutex;
  options.report = [&](const std::string& line) {
    std::lock_guard lock(reports_mutex);
    reports.push_back(line);
  };
  auto server = serve(folder, recorder, options);
  auto client = connect_raw(folder.fd.get(), kName);
  ASSERT_TRUE(client);
  std::string line = encode_hand_over({{"/bin/prog", "nolu-buddy://token"}, "/"});
  (void)::send(client.get(), line.data(), line.size(), MSG_NOSIGNAL);
  EXPECT_EQ(read_until_closed(client.get()), "");
  EXPECT_EQ(recorder.count(), 0u);
  std::lock_guard lock(reports_mutex);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0], "refused a start from user " + std::to_string(::getuid()));
}

TEST(InstanceServer, an_idle_flood_stays_under_the_cap_and_a_real_start_still_gets_through) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  auto options = test_options();
  options.max_connections = 4;
  options.connection_time = 30s;  // only the cap protects the server here
  auto server = serve(folder, recorder, options);
  std::vector<UniqueFd> idle;
  std::size_t most = 0;
  // Connects wait for room in the kernel's queue, which the server makes by dropping idle ones.
  auto until = std::chrono::steady_clock::now() + 10s;
  while (idle.size() < 500 && std::chrono::steady_clock::now() < until) {
    if (auto client = connect_raw(folder.fd.get(), kName, false))
      idle.push_back(std::move(client));
    else
      std::this_thread::sleep_for(1ms);
    most = std::max(most, server->connection_count());
  }
  EXPECT_EQ(idle.size(), 500u);
  EXPECT_LE(most, 4u);
  auto attempt = hand_over(folder, {{"/bin/prog"}, "/"});
  EXPECT_TRUE(attempt.taken_over) << attempt.problem;
  EXPECT_LE(server->connection_count(), 4u);
  EXPECT_TRUE(exists_at(folder.fd.get(), kName));
}

TEST(InstanceServer, drops_connections_that_send_nothing_in_time) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  auto options = test_options();
  options.connection_time = 200ms;
  auto server = serve(folder, recorder, options);
  auto a = connect_raw(folder.fd.get(), kName);
  auto b = connect_raw(folder.fd.get(), kName);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(eventually([&] { return server->connection_count() == 2; }));
  EXPECT_EQ(read_until_closed(a.get()), "");
  EXPECT_TRUE(eventually([&] { return server->connection_count() == 0; }));
}

TEST(InstanceServer, a_line_over_the_cap_is_dropped_and_one_at_the_cap_is_taken) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  auto server = serve(folder, recorder);

  auto flood = connect_raw(folder.fd.get(), kName);
  ASSERT_TRUE(flood);
  std::thread writer([fd = flood.get()] {
    std::string chunk(64 * 1024, 'x');
    for (std::size_t sent = 0; sent <= kMaxHandOverLine;) {
      ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) return;  // the server hung up
      sent += static_cast<std::size_t>(n);
    }
  });
  EXPECT_EQ(read_until_closed(flood.get()), "");
  writer.join();
  EXPECT_EQ(recorder.count(), 0u);

  HandOver big{{"/bin/prog", ""}, "/"};
  big.args[1].assign(kMaxHandOverLine - encode_hand_over(big).size(), 'a');
  ASSERT_EQ(encode_hand_over(big).size(), kMaxHandOverLine);
  expect_taken_over(folder, recorder, big);
}

TEST(InstanceServer, a_malformed_line_is_closed_unanswered) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  auto server = serve(folder, recorder);
  for (const std::string& line :
       std::vector<std::string>{"{\"args\": 1}\n", "[\"/bin/prog\"]\n", std::string(300000, '[') + "\n"}) {
    auto client = connect_raw(folder.fd.get(), kName);
    ASSERT_TRUE(client);
    (void)::send(client.get(), line.data(), line.size(), MSG_NOSIGNAL);
    EXPECT_EQ(read_until_closed(client.get()), "");
  }
  EXPECT_EQ(recorder.count(), 0u);
  EXPECT_TRUE(hand_over(folder, {{"/bin/prog"}, "/"}).taken_over);
}

TEST(InstanceServer, binds_anew_when_its_socket_file_is_lost) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  auto server = serve(folder, recorder);
  ASSERT_EQ(::unlinkat(folder.fd.get(), kName, 0), 0);
  // The file comes back with the bind, a moment before the server listens again.
  EXPECT_TRUE(eventually([&] { return hand_over(folder, {{"/bin/prog"}, "/"}).taken_over; }));
  EXPECT_EQ(recorder.count(), 1u);
}

// Voluntary and forced switches of this process's thread of that name, or -1.
long switches_of_thread(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm != name) continue;
    std::ifstream status(task.path() / "status");
    long total = 0;
    for (std::string key; status >> key;) {
      if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
        long count = 0;
        status >> count;
        total += count;
      }
    }
    return total;
  }
  return -1;
}

// However the name loses its socket, the server is back at once, not at its next timed check.
TEST(InstanceServer, binds_anew_as_soon_as_the_name_loses_its_socket) {
  const std::vector<std::pair<const char*, std::function<void(int)>>> losses = {
      {"removed", [](int folder) { ASSERT_EQ(::unlinkat(folder, kName, 0), 0); }},
      {"moved away", [](int folder) { ASSERT_EQ(::renameat(folder, kName, folder, "elsewhere"), 0); }},
      {"replaced by a file",
       [](int folder) {
         UniqueFd file(::openat(folder, "stray", O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
         ASSERT_TRUE(file);
         ASSERT_EQ(::renameat(folder, "stray", folder, kName), 0);
       }},
  };
  for (const auto& [how, lose] : losses) {
    SCOPED_TRACE(how);
    TempInstanceFolder folder;
    RecordingSink recorder;
    auto options = test_options();
    options.health_interval = std::chrono::hours(1);
    auto server = serve(folder, recorder, options);
    lose(folder.fd.get());
    EXPECT_TRUE(eventually([&] { return hand_over(folder, {{"/bin/prog"}, "/"}, 200ms).taken_over; }, 2s));
  }
}

TEST(InstanceServer, sleeps_while_nothing_happens) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  auto options = test_options();
  options.health_interval = InstanceServerOptions{}.health_interval;
  auto server = serve(folder, recorder, options);
  ASSERT_TRUE(eventually([] { return switches_of_thread("instance-server") >= 0; }));
  std::this_thread::sleep_for(100ms);
  const long before = switches_of_thread("instance-server");
  std::this_thread::sleep_for(3200ms);
  EXPECT_LE(switches_of_thread("instance-server") - before, 1) << "woken while idle";
  // Still serving after the quiet spell.
  expect_taken_over(folder, recorder, {{"/bin/prog"}, "/"});
}

TEST(InstanceServer, removes_its_own_socket_file_only) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  {
    auto server = serve(folder, recorder);
    EXPECT_TRUE(exists_at(folder.fd.get(), kName));
  }
  EXPECT_FALSE(exists_at(folder.fd.get(), kName));

  auto options = test_options();
  options.health_interval = 1h;
  options.watch_folder = false;
  auto server = serve(folder, recorder, options);
  auto other = testing::listen_raw(folder.fd.get(), kName);  // someone bound the name since
  ASSERT_TRUE(other);
  server.reset();
  EXPECT_TRUE(exists_at(folder.fd.get(), kName));
}

TEST(InstanceServer, closes_pending_connections_unanswered_when_it_stops) {
  TempInstanceFolder folder;
  RecordingSink recorder;
  recorder.confirm = false;
  auto server = serve(folder, recorder);
  std::thread stopper([&] {
    eventually([&] { return recorder.count() == 1; });
    server.reset();
  });
  auto attempt = hand_over(folder, {{"/bin/prog"}, "/"});
  stopper.join();
  EXPECT_FALSE(attempt.taken_over);
  EXPECT_EQ(attempt.problem, "the running instance closed the connection without taking the start over");
}

}  // namespace
}  // namespace nolu::framework
