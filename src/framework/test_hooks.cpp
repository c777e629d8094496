#include <cstdlib>
#include <string>

#include "framework/app_core.h"

namespace nolu::framework {

void install_test_hooks(AppCore& core) {
  // NOLU_TEST_HIDDEN_WINDOWS=N pre-creates N hidden windows ("test-hidden-1"...)
  // beside the configured ones, to measure what hidden windows cost.
  const char* hidden = std::getenv("NOLU_TEST_HIDDEN_WINDOWS");
  if (!hidden || !*hidden) return;
  int count = std::atoi(hidden);
  for (int i = 1; i <= count && i <= 32; ++i) {
    WindowConfig config;
    config.label = "test-hidden-" + std::to_string(i);
    config.url = "index.html#/test-hidden";
    config.title = config.label;
    config.visible = false;
    config.decorations = false;
    config.transparent = true;
    config.skip_taskbar = true;
    core.context.windows.push_back(config);
  }
}

}  // namespace nolu::framework
