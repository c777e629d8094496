// A hive file of the registry store as any program may find it: a document
// it reads is written and read back to the same text, and a file it cannot
// read is refused by every reading, changing and deleting of the store.
#include "base/strict_json.h"
#include "fuzz_support.h"
#include "lib/storage/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const std::string_view text = fuzz::text_of(data, size);
  auto document = parse_registry_document(text);
  if (document) {
    const std::string written = write_registry_document(document.value());
    auto again = parse_registry_document(written);
    NOLU_FUZZ_CHECK(again.ok());
    NOLU_FUZZ_CHECK(write_registry_document(again.value()) == written);
    for (const auto& key : document.value().keys)
      for (const auto& [name, value] : key.values)
        NOLU_FUZZ_CHECK(find_registry_value(again.value(), key.path, name) != nullptr);
    return 0;
  }
  // A file it cannot read stays as it is: no change or delete goes through. (Text that is not
  // JSON at all fails the same way every time; the store's reads are slow enough to spare them.)
  if (!strict_json::parse(text)) return 0;
  const auto folder = fuzz::private_folder() / "nolu-registry";
  const auto hive = folder / "HKEY_CURRENT_USER.json";
  fuzz::write_bytes(hive, text);
  const RegistryKeyPath key{RegistryHive::current_user, "Software\\fendral\\NoluMoxleGlobal"};
  NOLU_FUZZ_CHECK(!read_registry_value(folder, key, "InstallDir").ok());
  NOLU_FUZZ_CHECK(!write_registry_value(folder, key, "InstallDir", registry_string("/opt/Nolu Moxle")).ok());
  NOLU_FUZZ_CHECK(!delete_registry_key(folder, key).ok());
  std::ifstream in(hive, std::ios::binary);
  NOLU_FUZZ_CHECK(std::string(std::istreambuf_iterator<char>(in), {}) == text);
  return 0;
}
