#include "uninstaller_shell/uninstaller_context.h"

#include <stdexcept>

#include "build_kind/test_hook.h"
#include "uninstaller_embedded_assets.h"
#include "uninstaller_generated_context.h"

namespace nolu::uninstaller_shell {

framework::AppContext build_uninstaller_context() {
  // Test hook: NOLU_TEST_FORCE_CONTEXT_FAILURE=1 makes building throw, as a broken generated context would.
  if (test_hook("NOLU_TEST_FORCE_CONTEXT_FAILURE") == "1") {
    throw std::logic_error("context failure forced by NOLU_TEST_FORCE_CONTEXT_FAILURE");
  }
  return generated::uninstaller::generated_context(generated::uninstaller::embedded_assets());
}

}  // namespace nolu::uninstaller_shell
