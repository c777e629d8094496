#include "lib/core/main_context.h"

#include <stdexcept>

#include "build_kind/test_hook.h"
#include "framework/context_thread.h"
#include "main_embedded_assets.h"
#include "main_generated_context.h"

namespace nolu {

framework::AppContext build_main_context() {
  // Test hook: NOLU_TEST_FORCE_CONTEXT_FAILURE=1 makes building throw, so tests
  // can watch the program end the way a broken generated context would end it.
  if (test_hook("NOLU_TEST_FORCE_CONTEXT_FAILURE") == "1") {
    throw std::logic_error("context failure forced by NOLU_TEST_FORCE_CONTEXT_FAILURE");
  }
  return generated::companion::generated_context(generated::companion::embedded_assets());
}

framework::AppContext create_main_context_on_large_stack() {
  return framework::create_context_on_large_stack(build_main_context);
}

}  // namespace nolu
