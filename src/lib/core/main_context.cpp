#include "lib/core/main_context.h"

#include <stdexcept>
#include <string>

#include "build_kind/test_hook.h"
#include "framework/context_thread.h"
#include "lib/core/bus_event_rules.h"
#include "main_embedded_assets.h"
#include "main_generated_context.h"

namespace nolu {

framework::AppContext build_main_context() {
  // Test hook: NOLU_TEST_FORCE_CONTEXT_FAILURE=1 makes building throw, so tests
  // can watch the program end the way a broken generated context would end it.
  if (test_hook("NOLU_TEST_FORCE_CONTEXT_FAILURE") == "1") {
    throw std::logic_error("context failure forced by NOLU_TEST_FORCE_CONTEXT_FAILURE");
  }
  framework::AppContext context =
      generated::companion::generated_context(generated::companion::embedded_assets());
  context.native_events = companion_native_events();
  context.page_event_senders = companion_page_event_senders();
  return context;
}

framework::AppContext create_main_context_on_large_stack() {
  return framework::create_context_on_large_stack(build_main_context);
}

}  // namespace nolu
