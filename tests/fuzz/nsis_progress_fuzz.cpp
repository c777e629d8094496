// The package's progress file as the installer reads it while the package
// writes it (UTF-8 or UTF-16LE, any bytes), and the status a phase shows.
#include "fuzz_support.h"
#include "installer_shell/nsis_progress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu::installer_shell;
  const std::string_view bytes = nolu::fuzz::text_of(data, size);
  NOLU_FUZZ_CHECK(utf16le_units_from_bytes(bytes).size() == size / 2);
  auto record = parse_nsis_progress(bytes);
  if (record) {
    NOLU_FUZZ_CHECK(record->percent <= 100);
    (void)progress_status_for_phase(record->phase);
  }
  const auto file = nolu::fuzz::private_folder() / "progress.txt";
  nolu::fuzz::write_bytes(file, bytes);
  // The reader stops after about 4 KiB: the file holds one short line.
  if (size <= 4096) NOLU_FUZZ_CHECK(read_nsis_progress(file) == record);
  return 0;
}
