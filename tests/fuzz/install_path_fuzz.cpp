// The install folder the installer page sends: this system's checks and the
// Windows path grammar the Windows build applies.
#include "fuzz_support.h"
#include "installer_shell/install_path_checks.h"
#include "installer_shell/windows_path_grammar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu::installer_shell;
  const std::string_view text = nolu::fuzz::text_of(data, size);
  // This system's check looks the folder up, reading only.
  (void)validate_install_path(text);
  const windows::WindowsPath parsed = windows::parse_windows_path(text);
  (void)windows::is_absolute(parsed);
  const windows::CanonicalLookup nothing_exists = [](std::string_view) { return std::optional<std::string>(); };
  (void)windows::validate_install_path(text, nothing_exists);
  const windows::CanonicalLookup itself = [](std::string_view path) { return std::optional<std::string>(path); };
  (void)windows::validate_install_path(text, itself);
  return 0;
}
