// The companion's reports: a problem it goes on without, and a stop.
#include "lib/core/native_report.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/core/app_log.h"

namespace nolu {
namespace {

// The program log to a list of lines for one test, then back to none.
class NativeReport : public testing::Test {
 protected:
  void SetUp() override {
    AppLogSettings settings;
    settings.clock = [] { return std::chrono::system_clock::time_point{}; };
    settings.console = [this](std::string_view line) { logged.emplace_back(line); };
    install_app_log(std::make_shared<AppLog>(std::move(settings)));
  }
  void TearDown() override { install_app_log(nullptr); }

  std::vector<std::string> logged;
};

TEST_F(NativeReport, AStopWritesItsLineAndAnErrorRecordAndAnswers101) {
  testing::internal::CaptureStderr();
  const int code = report_fatal_stop("building the application failed: no window");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "building the application failed: no window\n");
  EXPECT_EQ(code, 101);
  EXPECT_EQ(logged,
            std::vector<std::string>{
                "[1970-01-01][00:00:00][ERROR][native] building the application failed: no window\n"});
}

TEST_F(NativeReport, AProblemWritesItsLineAndAWarning) {
  testing::internal::CaptureStderr();
  report_native_problem("[webview-scale] main: initialize failed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[webview-scale] main: initialize failed\n");
  EXPECT_EQ(logged, std::vector<std::string>{
                        "[1970-01-01][00:00:00][WARN][native] [webview-scale] main: initialize failed\n"});
}

}  // namespace
}  // namespace nolu
