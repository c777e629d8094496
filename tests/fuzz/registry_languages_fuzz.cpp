// The installer's reader of the user's registry file for the preferred
// languages: any file gives the value or nothing, and a value is a
// multi-string (every text closed by a NUL, then a closing NUL).
#include "fuzz_support.h"
#include "installer_shell/registry_languages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const auto file = fuzz::private_folder() / "NoluMoxleRegistry" / "HKEY_CURRENT_USER.json";
  fuzz::write_bytes(file, fuzz::text_of(data, size));
  const auto languages = installer_shell::read_user_profile_languages(file);
  if (languages && !languages->empty())
    NOLU_FUZZ_CHECK(languages->size() >= 2 && languages->back() == u'\0' && (*languages)[languages->size() - 2] == u'\0');
  return 0;
}
