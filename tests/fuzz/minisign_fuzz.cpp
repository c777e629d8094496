// Minisign public keys and signatures as a release carries them (base64 of
// the key file and of the signature file) against a package. The input holds
// the key file, a NUL, the signature file, a NUL, then the package; the target
// encodes both files, so that mutations reach the minisign formats inside.
#include "fuzz_support.h"
#include "updater/base64.h"
#include "updater/signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu::updater;
  const std::string_view text = nolu::fuzz::text_of(data, size);
  const std::size_t first = text.find('\0');
  const std::size_t second = first == std::string_view::npos ? first : text.find('\0', first + 1);
  if (second == std::string_view::npos) {
    // One text: taken as both, as given (a base64 text that may not decode).
    (void)decode_base64_text(text);
    (void)verify_update_signature({}, ReleaseSignature(std::string(text)), UpdatePublicKey(std::string(text)));
    return 0;
  }
  const std::string key = encode_base64(text.substr(0, first));
  const std::string signature = encode_base64(text.substr(first + 1, second - first - 1));
  const std::string_view package = text.substr(second + 1);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(package.data()), package.size());
  auto verified = verify_update_signature(bytes, ReleaseSignature(signature), UpdatePublicKey(key));
  if (!verified) {
    (void)format_updater_error(verified.error());
    return 0;
  }
  for (const std::string& version : signed_release_versions(verified.value()))
    NOLU_FUZZ_CHECK(check_signed_release(verified.value(), version).ok());
  (void)verify_release_package(bytes, ReleaseSignature(signature), UpdatePublicKey(key), "1.0.5");
  return 0;
}
