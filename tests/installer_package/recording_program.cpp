// Stands in for the companion inside the test packages: writes the arguments
// it was started with, one a line, to "started-with" beside itself (through a
// temporary file, so that a reader never sees half of it).
#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::filesystem::path written = folder / ".started-with.tmp";
  {
    std::ofstream out(written, std::ios::binary);
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  }
  std::filesystem::rename(written, folder / "started-with");
  return 0;
}
