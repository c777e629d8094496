// An update package that is a zip archive, extracted through libzip into a
// new folder: whatever the archive holds, nothing is written beside the
// folder and no link is made inside it.
#include "fuzz_support.h"
#include "updater/install_step.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  using namespace nolu::updater;
  const std::span<const std::uint8_t> bytes(data, size);
  (void)sniff_package(bytes);
  const fs::path base = nolu::fuzz::private_folder() / "staging";
  const fs::path folder = base / "update";
  fs::create_directories(folder);
  (void)extract_zip_package(bytes, folder);
  for (const auto& entry : fs::directory_iterator(base)) NOLU_FUZZ_CHECK(entry.path() == folder);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    NOLU_FUZZ_CHECK(!entry.is_symlink() && (entry.is_regular_file() || entry.is_directory()));
  fs::remove_all(folder);
  return 0;
}
