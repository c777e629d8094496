#include "framework/application.h"

#include <cstdlib>

#include "lib/app_paths.h"

namespace nolu::framework {

void prepare_process_environment() {
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  export_app_folder_variables();
}

}  // namespace nolu::framework
