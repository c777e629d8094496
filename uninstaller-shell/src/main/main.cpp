#include "uninstaller_shell/uninstaller_shell_main.h"

int main(int argc, char** argv) { return nolu::uninstaller_shell::uninstaller_shell_main(argc, argv); }
