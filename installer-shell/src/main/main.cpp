#include "../payload/carried_payload.h"
#include "installer_shell/installer_shell_main.h"

int main(int argc, char** argv) {
  using namespace nolu::installer_shell;
  return installer_shell_main(argc, argv, {carried_frame_head(), carried_package(), carried_metadata()});
}
