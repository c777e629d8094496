#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

// One hive of the registry store as it sits in its file: keys by path, each
// with its typed values. Key paths and value names compare without regard to
// ASCII case, as the Windows registry does, and keep the case they were
// created with.
namespace nolu {

enum class RegistryHive { current_user, local_machine, classes_root };

/// A key of one hive; `key` is the path below the hive ("Software\\fendral").
struct RegistryKeyPath {
  RegistryHive hive = RegistryHive::current_user;
  std::string key;

  bool operator==(const RegistryKeyPath&) const = default;
};

/// "HKCU\\Software\\X" (or HKEY_CURRENT_USER, HKLM, HKEY_LOCAL_MACHINE, HKCR,
/// HKEY_CLASSES_ROOT, any case). Trailing backslashes are dropped; an empty
/// part inside the path, or a root this store does not hold, gives none.
std::optional<RegistryKeyPath> parse_registry_key_path(std::string_view text);
/// The hive's full name ("HKEY_CURRENT_USER"), which also names its file.
std::string_view registry_hive_name(RegistryHive hive);

enum class RegistryValueType { string, expand_string, multi_string, dword, binary };

struct RegistryValue {
  RegistryValueType type = RegistryValueType::string;
  std::string text;                  // string, expand_string
  std::vector<std::string> strings;  // multi_string
  std::uint32_t dword = 0;           // dword
  std::string bytes;                 // binary

  bool operator==(const RegistryValue&) const = default;
};

RegistryValue registry_string(std::string text);
RegistryValue registry_dword(std::uint32_t value);

struct RegistryKeyEntry {
  std::string path;
  std::vector<std::pair<std::string, RegistryValue>> values;  // "" is the key's default value
};

struct RegistryDocument {
  std::vector<RegistryKeyEntry> keys;
};

/// Empty text is an empty hive; anything that is not a document this store
/// wrote is an error, so that a damaged file is never overwritten.
Result<RegistryDocument> parse_registry_document(std::string_view text);
std::string write_registry_document(const RegistryDocument& document);

bool registry_names_equal(std::string_view a, std::string_view b);

const RegistryValue* find_registry_value(const RegistryDocument& document, std::string_view key,
                                         std::string_view name);
void set_registry_value(RegistryDocument& document, std::string_view key, std::string_view name,
                        RegistryValue value);
/// False when the key or the value is not there.
bool remove_registry_value(RegistryDocument& document, std::string_view key, std::string_view name);
/// Removes the key with all its subkeys; false when none of them is there.
bool remove_registry_key(RegistryDocument& document, std::string_view key);

}  // namespace nolu
