// A shell that cannot start ends with 101 and its text alone on standard error.
#include "setup_shells/fatal_stop.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace nolu::setup_shells {
namespace {

TEST(ShellFatalStopDeathTest, EndsWith101AndTheTextAsOneLine) {
  EXPECT_EXIT(std::exit(fatal_stop("启动安装器壳失败: no window")), testing::ExitedWithCode(101),
              "^启动安装器壳失败: no window\n$");
  EXPECT_EXIT(std::exit(fatal_stop("启动自定义卸载器失败: ")), testing::ExitedWithCode(101),
              "^启动自定义卸载器失败: \n$");
}

}  // namespace
}  // namespace nolu::setup_shells
