#include "framework/plugins/instance_claim.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <sys/file.h>

#include "framework/instance_test_support.h"

namespace nolu::framework {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::exists_at;
using testing::listen_raw;
using testing::TempInstanceFolder;

const std::string kIdentifier = "com.example.instance-test";

InstanceSettings settings_in(const InstanceFolderChoice& folder, std::chrono::milliseconds limit = 3s) {
  InstanceSettings settings;
  settings.identifier = kIdentifier;
  settings.folder = folder;
  settings.uid = ::getuid();
  settings.hand_over_time = limit;
  settings.server.health_interval = 50ms;
  return settings;
}

// The starts a holder took over.
struct Starts {
  std::mutex mutex;
  std::vector<HandOver> list;
  std::size_t count() {
    std::lock_guard lock(mutex);
    return list.size();
  }
};

HandOverSink recording(Starts& starts) {
  return [&starts](HandOver start, HandOverAck ack) {
    {
      std::lock_guard lock(starts.mutex);
      starts.list.push_back(std::move(start));
    }
    ack();
    return true;
  };
}

// A start of the program with these arguments after its path, from the folder "/".
Result<InstanceClaim> start_in(const InstanceFolderChoice& folder, Starts& starts,
                               std::vector<std::string> more = {}) {
  more.insert(more.begin(), "/bin/prog");
  return claim_instance(settings_in(folder), {std::move(more), "/"}, recording(starts));
}

// The server of a program that is ending: it still has its socket but takes nothing over.
std::unique_ptr<InstanceServer> serve_ending(const TempInstanceFolder& folder) {
  auto server = InstanceServer::start(
      folder.fd.get(), instance_socket_name(kIdentifier), [](HandOver, HandOverAck) { return false; },
      settings_in(folder.choice()).server);
  EXPECT_TRUE(server.ok());
  return server ? std::move(server.value()) : nullptr;
}

// The lock held through another open file, as a second process holds it.
UniqueFd hold_lock_elsewhere(const TempInstanceFolder& folder) {
  auto lock = open_instance_lock(folder.fd.get(), instance_lock_name(kIdentifier));
  EXPECT_TRUE(lock.ok());
  EXPECT_TRUE(try_instance_lock(lock.value().get()));
  return std::move(lock.value());
}

TEST(InstanceClaim, the_first_start_holds_and_a_second_hands_over) {
  TempInstanceFolder folder;
  Starts starts;
  auto first = start_in(folder.choice(), starts);
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first.value().hold);

  HandOver second{{"/bin/prog", "nolu-buddy://auth/callback?x=1"}, "/home/u"};
  auto again = claim_instance(settings_in(folder.choice()), second, recording(starts));
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_FALSE(again.value().hold);
  ASSERT_EQ(starts.count(), 1u);
  EXPECT_EQ(starts.list[0], second);
}

TEST(InstanceClaim, works_in_a_folder_too_deep_for_a_socket_address) {
  TempInstanceFolder folder(4);
  ASSERT_GT(folder.path.string().size(), 150u);
  Starts starts;
  auto first = start_in(folder.choice(), starts);
  ASSERT_TRUE(first.ok()) << first.error();
  auto again = start_in(folder.choice(), starts, {"x"});
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_FALSE(again.value().hold);
  EXPECT_EQ(starts.count(), 1u);
}

TEST(InstanceClaim, creates_its_private_folder_when_there_is_no_runtime_folder) {
  TempInstanceFolder temp;
  auto choice = instance_folder_choice(nullptr, temp.path.c_str(), "", ::getuid());
  Starts starts;
  auto first = start_in(choice, starts);
  ASSERT_TRUE(first.ok()) << first.error();
  struct stat info {};
  ASSERT_EQ(::lstat(choice.path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(InstanceClaim, falls_back_to_the_cache_folder_when_the_temporary_one_cannot_be_used) {
  // What stands at the name under the temporary folder, put there before the first start.
  enum class Planted { foreign_folder, link, file, open_folder };
  std::vector<Planted> cases = {Planted::link, Planted::file, Planted::open_folder};
  // Only root can make a folder of another user, as that user would.
  if (::geteuid() == 0) cases.insert(cases.begin(), Planted::foreign_folder);
  for (Planted planted : cases) {
    SCOPED_TRACE(static_cast<int>(planted));
    TempInstanceFolder temp;
    TempInstanceFolder other;  // another user's folder, a link's target
    auto planted_server = listen_raw(other.fd.get(), instance_socket_name(kIdentifier));
    ASSERT_TRUE(planted_server);
    const auto cache = temp.path / "home" / ".cache";  // not made yet
    std::filesystem::create_directory(temp.path / "home");
    auto choice = instance_folder_choice(nullptr, temp.path.c_str(), cache.string(), ::getuid());
    ASSERT_EQ(choice.path, (temp.path / ("nolu-instance-" + std::to_string(::getuid()))).string());
    switch (planted) {
      case Planted::foreign_folder:
        ASSERT_EQ(::mkdir(choice.path.c_str(), 0700), 0);
        ASSERT_EQ(::chown(choice.path.c_str(), ::getuid() + 4242, ::getgid()), 0);
        break;
      case Planted::link:
        std::filesystem::create_directory_symlink(other.path, choice.path);
        break;
      case Planted::file:
        UniqueFd(::open(choice.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        break;
      case Planted::open_folder:
        ASSERT_EQ(::mkdir(choice.path.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(choice.path.c_str(), 0777), 0);
        break;
    }

    Starts starts;
    auto first = start_in(choice, starts);
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(first.value().hold);
    const auto fallback = cache / ("nolu-instance-" + std::to_string(::getuid()));
    struct stat info {};
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(::lstat((fallback / instance_socket_name(kIdentifier)).c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    ASSERT_EQ(::stat(cache.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);  // a cache folder made here is the user's alone

    // A later start finds the same folder and hands over; the planted socket gets nothing.
    auto second = start_in(choice, starts, {"again"});
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_FALSE(second.value().hold);
    ASSERT_EQ(starts.count(), 1u);
    EXPECT_EQ(starts.list[0].args, (std::vector<std::string>{"/bin/prog", "again"}));
    EXPECT_LT(::accept(planted_server.get(), nullptr, nullptr), 0);
    if (planted == Planted::foreign_folder || planted == Planted::open_folder) ::rmdir(choice.path.c_str());
  }
}

TEST(InstanceClaim, gives_up_naming_both_folders_when_neither_can_be_used) {
  TempInstanceFolder temp;
  const auto cache = temp.path / "cache";
  ASSERT_TRUE(std::filesystem::create_directory(cache));
  auto choice = instance_folder_choice(nullptr, temp.path.c_str(), cache.string(), ::getuid());
  ASSERT_FALSE(choice.fallback.empty());
  UniqueFd(::open(choice.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  std::filesystem::create_directory_symlink(temp.path, choice.fallback);
  Starts starts;
  auto claim = start_in(choice, starts);
  ASSERT_FALSE(claim.ok());
  EXPECT_EQ(claim.error(), "cannot use the instance folder: " + choice.path + " is not a folder; " +
                               choice.fallback + " is a link");
}

TEST(InstanceClaim, a_link_or_open_folder_is_refused_and_a_planted_socket_gets_nothing) {
  TempInstanceFolder mine;
  TempInstanceFolder planted;  // as if another user prepared it
  auto planted_server = listen_raw(planted.fd.get(), instance_socket_name(kIdentifier));
  ASSERT_TRUE(planted_server);
  auto link = mine.path / "runtime";
  std::filesystem::create_directory_symlink(planted.path, link);
  Starts starts;
  auto through_link =
      claim_instance(settings_in({link.string(), false}), {{"/bin/prog", "token"}, "/"}, recording(starts));
  ASSERT_FALSE(through_link.ok());
  EXPECT_EQ(through_link.error(), "cannot use the instance folder: " + link.string() + " is a link");
  // The private folder under the temporary folder is refused the same way when it is a link (and
  // there is no cache folder to fall back to).
  auto private_link = instance_folder_choice(nullptr, mine.path.c_str(), "", ::getuid());
  std::filesystem::create_directory_symlink(planted.path, private_link.path);
  EXPECT_FALSE(start_in(private_link, starts).ok());
  EXPECT_LT(::accept(planted_server.get(), nullptr, nullptr), 0);  // nobody connected

  ::chmod(planted.path.c_str(), 0755);
  auto open_folder = start_in(planted.choice(), starts);
  ASSERT_FALSE(open_folder.ok());
  EXPECT_NE(open_folder.error().find("is open to other users (mode 0755)"), std::string::npos);

  auto strangers = settings_in(mine.choice());
  strangers.uid = ::getuid() + 1;
  auto not_ours = claim_instance(strangers, {{"/bin/prog"}, "/"}, recording(starts));
  ASSERT_FALSE(not_ours.ok());
  EXPECT_NE(not_ours.error().find("not to us"), std::string::npos);
}

TEST(InstanceClaim, never_hands_a_start_to_a_socket_of_another_user) {
  TempInstanceFolder folder;
  auto planted = listen_raw(folder.fd.get(), instance_socket_name(kIdentifier));
  ASSERT_TRUE(planted);
  auto attempt =
      hand_over_start(folder.fd.get(), instance_socket_name(kIdentifier), {{"/bin/prog", "token"}, "/"},
                      std::chrono::steady_clock::now() + 1s, ::getuid() + 1);
  EXPECT_FALSE(attempt.taken_over);
  EXPECT_FALSE(attempt.retry);
  EXPECT_EQ(attempt.problem, "the instance socket is served by user " + std::to_string(::getuid()));
  UniqueFd accepted(::accept(planted.get(), nullptr, nullptr));
  ASSERT_TRUE(accepted);
  EXPECT_EQ(testing::read_until_closed(accepted.get()), "");  // not one byte of the arguments
}

TEST(InstanceClaim, a_socket_left_without_a_live_holder_is_taken_over) {
  TempInstanceFolder folder;
  auto stale = listen_raw(folder.fd.get(), instance_socket_name(kIdentifier));  // a crashed instance's socket
  ASSERT_TRUE(stale);
  Starts starts;
  auto first = start_in(folder.choice(), starts);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_TRUE(first.value().hold);
  auto again = start_in(folder.choice(), starts, {"x"});
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(starts.count(), 1u);
  EXPECT_LT(::accept(stale.get(), nullptr, nullptr), 0);
}

TEST(InstanceClaim, a_busy_holder_keeps_its_socket_and_the_newcomer_refuses_in_bounded_time) {
  TempInstanceFolder folder;
  auto lock = hold_lock_elsewhere(folder);
  auto busy = listen_raw(folder.fd.get(), instance_socket_name(kIdentifier));  // never accepts
  ASSERT_TRUE(busy);
  struct stat before {};
  ASSERT_TRUE(exists_at(folder.fd.get(), instance_socket_name(kIdentifier), &before));

  Starts starts;
  auto started = std::chrono::steady_clock::now();
  auto claim = claim_instance(settings_in(folder.choice(), 300ms), {{"/bin/prog"}, "/"}, recording(starts));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);  // never hangs
  ASSERT_FALSE(claim.ok());
  EXPECT_EQ(claim.error(),
            "another instance holds the single-instance name but did not take this start over within 0.3 s: "
            "the running instance did not answer");
  struct stat after {};
  ASSERT_TRUE(exists_at(folder.fd.get(), instance_socket_name(kIdentifier), &after));
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(InstanceClaim, an_ending_holder_is_not_a_hand_over_and_its_successor_takes_the_name) {
  TempInstanceFolder folder;
  auto lock = hold_lock_elsewhere(folder);
  auto ending = serve_ending(folder);
  std::thread end([&] {
    std::this_thread::sleep_for(300ms);
    ending.reset();
    lock.reset();
  });
  Starts starts;
  auto claim = claim_instance(settings_in(folder.choice(), 3s), {{"/bin/prog"}, "/"}, recording(starts));
  end.join();
  ASSERT_TRUE(claim.ok()) << claim.error();
  EXPECT_TRUE(claim.value().hold);  // it runs as the one instance, it did not "hand over"
}

TEST(InstanceClaim, an_ending_holder_that_outlives_the_wait_is_an_error_not_a_hand_over) {
  TempInstanceFolder folder;
  auto lock = hold_lock_elsewhere(folder);
  auto ending = serve_ending(folder);
  Starts starts;
  auto claim = claim_instance(settings_in(folder.choice(), 300ms), {{"/bin/prog"}, "/"}, recording(starts));
  ASSERT_FALSE(claim.ok());
  EXPECT_EQ(claim.error().rfind(
                "another instance holds the single-instance name but did not take this start over", 0),
            0u)
      << claim.error();
}

TEST(InstanceClaim, a_failed_relaunch_takes_the_name_back) {
  TempInstanceFolder folder;
  Starts starts;
  auto first = start_in(folder.choice(), starts);
  ASSERT_TRUE(first.ok());
  InstanceHold& hold = *first.value().hold;

  bool free_during_start = false;
  Status relaunched = relaunch_instance(hold, [&]() -> Status {
    auto probe = open_instance_lock(folder.fd.get(), instance_lock_name(kIdentifier));
    free_during_start = probe.ok() && try_instance_lock(probe.value().get());
    return fail("cannot start /bin/prog");
  });
  EXPECT_TRUE(free_during_start);
  ASSERT_FALSE(relaunched.ok());
  EXPECT_EQ(relaunched.error(), "cannot start /bin/prog");
  EXPECT_TRUE(holds_instance(hold));

  // The next start is handed over instead of running beside this one.
  auto next = start_in(folder.choice(), starts, {"again"});
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_FALSE(next.value().hold);
  EXPECT_EQ(starts.count(), 1u);
}

// Relaunches the hold with a new process that claims the name while it starts, then reports `outcome`.
struct Relaunch {
  Status status = ok_status();
  std::unique_ptr<InstanceHold> newcomer;
};
Relaunch relaunch_with_newcomer(const TempInstanceFolder& folder, InstanceHold& hold, Starts& starts,
                                Status outcome) {
  Relaunch relaunch;
  relaunch.status = relaunch_instance(hold, [&]() -> Status {
    auto claim = start_in(folder.choice(), starts);
    if (claim) relaunch.newcomer = std::move(claim.value().hold);
    return outcome;
  });
  return relaunch;
}

TEST(InstanceClaim, a_relaunch_leaves_the_name_to_the_new_process) {
  TempInstanceFolder folder;
  Starts starts;
  auto first = start_in(folder.choice(), starts);
  ASSERT_TRUE(first.ok());
  auto relaunch = relaunch_with_newcomer(folder, *first.value().hold, starts, ok_status());
  EXPECT_TRUE(relaunch.status.ok());
  EXPECT_TRUE(relaunch.newcomer);
  EXPECT_FALSE(holds_instance(*first.value().hold));
  EXPECT_EQ(starts.count(), 0u);
}

TEST(InstanceClaim, a_failed_relaunch_says_so_when_the_name_was_taken_meanwhile) {
  TempInstanceFolder folder;
  Starts starts;
  auto first = start_in(folder.choice(), starts);
  ASSERT_TRUE(first.ok());
  auto relaunch = relaunch_with_newcomer(folder, *first.value().hold, starts, fail("cannot start /bin/prog"));
  ASSERT_TRUE(relaunch.newcomer);
  ASSERT_FALSE(relaunch.status.ok());
  EXPECT_EQ(
      relaunch.status.error(),
      "cannot start /bin/prog; the single-instance name could not be taken back: another process took the "
      "single-instance name");
  EXPECT_FALSE(holds_instance(*first.value().hold));
}

}  // namespace
}  // namespace nolu::framework
