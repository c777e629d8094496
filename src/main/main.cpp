#include "lib/core/startup.h"

int main(int argc, char** argv) { return nolu::run(argc, argv); }
