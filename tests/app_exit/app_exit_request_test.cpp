#include "app_exit/app_exit_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_exit/test_programs.h"

namespace nolu::app_exit {
namespace {

namespace fs = std::filesystem;
using test_support::TestPrograms;

constexpr AppExitTiming kGenerousLimit{.poll_interval = std::chrono::milliseconds(50),
                                       .time_limit = std::chrono::milliseconds(10'000)};
constexpr AppExitTiming kShortLimit{.poll_interval = std::chrono::milliseconds(50),
                                    .time_limit = std::chrono::milliseconds(600)};

struct Lines {
  std::vector<std::string> lines;
  AppExitLog sink() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
};

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(RequestAppExit, SucceedsAtOnceWhenNothingRuns) {
  TestPrograms programs;
  Lines log;
  for (const fs::path& folder : {programs.folder("idle"), programs.root / "missing"}) {
    EXPECT_TRUE(request_app_exit(folder, log.sink()).ok()) << folder;
  }
  EXPECT_TRUE(log.lines.empty());
}

TEST(RequestAppExit, EndsEveryInstanceOfTheFolderAndNoOther) {
  TestPrograms programs;
  const fs::path mine = programs.folder("mine");
  const fs::path other = programs.folder("other");
  const pid_t first = programs.start(mine / kAppImageName);
  const pid_t second = programs.start(mine / kAppImageName);
  const pid_t elsewhere = programs.start(other / kAppImageName);
  Lines log;

  const Status result = request_app_exit(mine, log.sink(), kGenerousLimit);

  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "requesting graceful app exit for 2 process(es)");
  EXPECT_TRUE(starts_with(log.lines[1], "app exited after ")) << log.lines[1];
  EXPECT_TRUE(programs.ends_soon(first));
  EXPECT_TRUE(programs.ends_soon(second));
  EXPECT_TRUE(programs.still_running(elsewhere));
}

TEST(RequestAppExit, TimesOutAndLeavesAProgramThatStays) {
  TestPrograms programs;
  const fs::path mine = programs.folder("mine");
  const pid_t stubborn = programs.start(mine / kAppImageName, {.ignore_term = true});
  Lines log;

  const Status result = request_app_exit(mine, log.sink(), kShortLimit);

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "APP_EXIT_TIMEOUT");
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "requesting graceful app exit for 1 process(es)");
  EXPECT_TRUE(starts_with(log.lines[1], "app exit timed out after ")) << log.lines[1];
  EXPECT_TRUE(programs.still_running(stubborn)) << "never killed";
}

TEST(PostCloseToAppWindows, SignalsOnlyProcessesThatStillRunTheImage) {
  TestPrograms programs;
  const fs::path mine = programs.folder("mine");
  const fs::path other = programs.folder("other");
  const pid_t unrelated = programs.start(other / kAppImageName);
  auto image = expected_app_image(mine);
  ASSERT_TRUE(image.ok() && image.value());

  // An id that no longer names the folder's program (as after reuse) is left alone.
  post_close_to_app_windows({unrelated}, *image.value());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(programs.still_running(unrelated));
}

}  // namespace
}  // namespace nolu::app_exit
