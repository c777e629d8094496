#include "installer_shell/installer_shell_main.h"

int main(int argc, char** argv) { return nolu::installer_shell::installer_shell_main(argc, argv); }
