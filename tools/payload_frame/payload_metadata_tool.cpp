// Writes the installer's payload metadata for a built companion and package:
//   payload_metadata_tool <NoluMoxle> <package> <region> <version> <output>
// The companion's digest is taken with its bundle-type marker normalised, the
// package's over its bytes as they are.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "installer_shell/executable_digest.h"

namespace {

bool digest_file(const char* path, nolu::installer_shell::ExecutableDigests& digests) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  nolu::installer_shell::ExecutableDigester digester;
  std::string block(1 << 16, '\0');
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    digester.update(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())));
  digests = digester.finish();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: payload_metadata_tool <NoluMoxle> <package> <region> <version> <output>\n";
    return 2;
  }
  nolu::installer_shell::ExecutableDigests main_program, package;
  if (!digest_file(argv[1], main_program) || !digest_file(argv[2], package)) {
    std::cerr << "payload_metadata_tool: cannot read the inputs\n";
    return 1;
  }
  const nlohmann::ordered_json metadata = {
      {"region", argv[3]},
      {"version", argv[4]},
      {"arch", "x64"},
      {"tag", ""},
      {"manufacturer", "fendral"},
      {"sha256", package.raw},
      {"main_binary_sha256", main_program.normalised},
  };
  const std::string temp = std::string(argv[5]) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << metadata.dump();
    if (!out) return 1;
  }
  return std::rename(temp.c_str(), argv[5]) == 0 ? 0 : 1;
}
