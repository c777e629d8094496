#include "installer_shell/installer_context.h"

#include <stdexcept>

#include "build_kind/test_hook.h"
#include "installer_embedded_assets.h"
#include "installer_generated_context.h"

namespace nolu::installer_shell {

framework::AppContext build_installer_context() {
  // Test hook: NOLU_TEST_FORCE_CONTEXT_FAILURE=1 makes building throw, as a broken generated context would.
  if (test_hook("NOLU_TEST_FORCE_CONTEXT_FAILURE") == "1") {
    throw std::logic_error("context failure forced by NOLU_TEST_FORCE_CONTEXT_FAILURE");
  }
  return generated::installer::generated_context(generated::installer::embedded_assets());
}

}  // namespace nolu::installer_shell
