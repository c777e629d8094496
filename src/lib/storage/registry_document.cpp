#include "lib/storage/registry_document.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/strict_json.h"
#include "base/text.h"

namespace nolu {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view kFormat = "nolu-registry-1";

struct HiveName {
  std::string_view short_name;
  std::string_view full_name;
  RegistryHive hive;
};

constexpr std::array<HiveName, 3> kHives{{
    {"HKCU", "HKEY_CURRENT_USER", RegistryHive::current_user},
    {"HKLM", "HKEY_LOCAL_MACHINE", RegistryHive::local_machine},
    {"HKCR", "HKEY_CLASSES_ROOT", RegistryHive::classes_root},
}};

struct TypeName {
  std::string_view name;
  RegistryValueType type;
};

constexpr std::array<TypeName, 5> kTypes{{
    {"REG_SZ", RegistryValueType::string},
    {"REG_EXPAND_SZ", RegistryValueType::expand_string},
    {"REG_MULTI_SZ", RegistryValueType::multi_string},
    {"REG_DWORD", RegistryValueType::dword},
    {"REG_BINARY", RegistryValueType::binary},
}};

// The name as registry_names_equal compares it: a set of these finds one given
// twice in one look, however many came before.
std::string folded(std::string_view name) {
  std::string text = ascii_lower(name);
  return text;
}

// "a\b" is "a\b" itself or below it.
bool is_same_or_below(std::string_view path, std::string_view key) {
  if (path.size() < key.size() || !registry_names_equal(path.substr(0, key.size()), key)) return false;
  return path.size() == key.size() || path[key.size()] == '\\';
}

std::string hex_of(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::optional<std::string> bytes_of_hex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

ordered_json value_data(const RegistryValue& value) {
  switch (value.type) {
    case RegistryValueType::string:
    case RegistryValueType::expand_string:
      return value.text;
    case RegistryValueType::multi_string:
      return value.strings;
    case RegistryValueType::dword:
      return value.dword;
    case RegistryValueType::binary:
      return hex_of(value.bytes);
  }
  return nullptr;
}

Result<RegistryValue> read_value(const json& entry) {
  if (!entry.is_object() || !entry.contains("type") || !entry.contains("data") || !entry["type"].is_string())
    return fail("a value without type or data");
  const std::string type = entry["type"].get<std::string>();
  const auto found =
      std::find_if(kTypes.begin(), kTypes.end(), [&](const TypeName& t) { return t.name == type; });
  if (found == kTypes.end()) return fail("unknown value type " + type);
  const json& data = entry["data"];
  RegistryValue value;
  value.type = found->type;
  switch (value.type) {
    case RegistryValueType::string:
    case RegistryValueType::expand_string:
      if (!data.is_string()) return fail("a text value that is not text");
      value.text = data.get<std::string>();
      break;
    case RegistryValueType::multi_string:
      if (!data.is_array()) return fail("a multi-text value that is not a list");
      for (const json& item : data) {
        if (!item.is_string()) return fail("a multi-text value holding something else than text");
        value.strings.push_back(item.get<std::string>());
      }
      break;
    case RegistryValueType::dword:
      if (!data.is_number_unsigned() || data.get<std::uint64_t>() > 0xffffffffu)
        return fail("a dword out of range");
      value.dword = static_cast<std::uint32_t>(data.get<std::uint64_t>());
      break;
    case RegistryValueType::binary: {
      auto bytes = data.is_string() ? bytes_of_hex(data.get<std::string>()) : std::nullopt;
      if (!bytes) return fail("binary data that is not lower-case hexadecimal");
      value.bytes = std::move(*bytes);
      break;
    }
  }
  return value;
}

Result<RegistryKeyEntry> read_key(const json& entry) {
  if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string())
    return fail("a key without a path");
  RegistryKeyEntry key;
  key.path = entry["path"].get<std::string>();
  if (!parse_registry_key_path("HKCU\\" + key.path) || key.path.empty()) return fail("a bad key path");
  const auto values = entry.find("values");
  if (values == entry.end()) return key;
  if (!values->is_array()) return fail("values that are not a list");
  std::unordered_set<std::string> names;
  for (const json& item : *values) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
      return fail("a value without a name");
    std::string name = item["name"].get<std::string>();
    if (!names.insert(folded(name)).second) return fail("the value " + name + " twice in " + key.path);
    auto value = read_value(item);
    if (!value) return fail(value.error());
    key.values.emplace_back(std::move(name), std::move(value).value());
  }
  return key;
}

RegistryKeyEntry* find_key(RegistryDocument& document, std::string_view key) {
  for (auto& entry : document.keys) {
    if (registry_names_equal(entry.path, key)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::optional<RegistryKeyPath> parse_registry_key_path(std::string_view text) {
  const std::size_t slash = text.find('\\');
  const std::string_view root = text.substr(0, slash);
  const auto hive = std::find_if(kHives.begin(), kHives.end(), [&](const HiveName& h) {
    return registry_names_equal(root, h.short_name) || registry_names_equal(root, h.full_name);
  });
  if (hive == kHives.end()) return std::nullopt;
  std::string key = slash == std::string_view::npos ? "" : std::string(text.substr(slash + 1));
  while (!key.empty() && key.back() == '\\') key.pop_back();
  if (key.find("\\\\") != std::string::npos || (!key.empty() && key.front() == '\\')) return std::nullopt;
  if (key.find('\0') != std::string::npos) return std::nullopt;
  return RegistryKeyPath{hive->hive, std::move(key)};
}

std::string_view registry_hive_name(RegistryHive hive) {
  for (const HiveName& name : kHives) {
    if (name.hive == hive) return name.full_name;
  }
  return "HKEY_CURRENT_USER";
}

RegistryValue registry_string(std::string text) {
  RegistryValue value;
  value.type = RegistryValueType::string;
  value.text = std::move(text);
  return value;
}

RegistryValue registry_dword(std::uint32_t number) {
  RegistryValue value;
  value.type = RegistryValueType::dword;
  value.dword = number;
  return value;
}

bool registry_names_equal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

Result<RegistryDocument> parse_registry_document(std::string_view text) {
  RegistryDocument document;
  if (text.empty()) return document;
  // The strict reader refuses a key given twice and nesting no hive has, before a deep value is built.
  auto parsed = strict_json::parse(text);
  if (!parsed) return fail(parsed.error());
  const json& root = parsed.value();
  const auto format = root.is_object() ? root.find("format") : root.end();
  if (format == root.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormat)
    return fail("not a registry file of this store");
  const auto keys = root.find("keys");
  if (keys == root.end()) return document;
  if (!keys->is_array()) return fail("keys that are not a list");
  std::unordered_set<std::string> paths;
  for (const json& item : *keys) {
    auto key = read_key(item);
    if (!key) return fail(key.error());
    if (!paths.insert(folded(key.value().path)).second) return fail("the key " + key.value().path + " twice");
    document.keys.push_back(std::move(key).value());
  }
  return document;
}

std::string write_registry_document(const RegistryDocument& document) {
  ordered_json keys = ordered_json::array();
  for (const auto& entry : document.keys) {
    ordered_json values = ordered_json::array();
    for (const auto& [name, value] : entry.values) {
      const RegistryValueType kind = value.type;  // clang 14 cannot capture a structured binding
      const auto type =
          std::find_if(kTypes.begin(), kTypes.end(), [kind](const TypeName& t) { return t.type == kind; });
      values.push_back(ordered_json{{"name", name}, {"type", type->name}, {"data", value_data(value)}});
    }
    keys.push_back(ordered_json{{"path", entry.path}, {"values", std::move(values)}});
  }
  const ordered_json root{{"format", kFormat}, {"keys", std::move(keys)}};
  return root.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

const RegistryValue* find_registry_value(const RegistryDocument& document, std::string_view key,
                                         std::string_view name) {
  for (const auto& entry : document.keys) {
    if (!registry_names_equal(entry.path, key)) continue;
    for (const auto& [known, value] : entry.values) {
      if (registry_names_equal(known, name)) return &value;
    }
  }
  return nullptr;
}

void set_registry_value(RegistryDocument& document, std::string_view key, std::string_view name,
                        RegistryValue value) {
  RegistryKeyEntry* entry = find_key(document, key);
  if (!entry) entry = &document.keys.emplace_back(RegistryKeyEntry{std::string(key), {}});
  for (auto& [known, old] : entry->values) {
    if (registry_names_equal(known, name)) {
      old = std::move(value);
      return;
    }
  }
  entry->values.emplace_back(std::string(name), std::move(value));
}

bool remove_registry_value(RegistryDocument& document, std::string_view key, std::string_view name) {
  RegistryKeyEntry* entry = find_key(document, key);
  if (!entry) return false;
  auto& values = entry->values;
  const auto found = std::find_if(values.begin(), values.end(),
                                  [&](const auto& v) { return registry_names_equal(v.first, name); });
  if (found == values.end()) return false;
  values.erase(found);
  return true;
}

bool remove_registry_key(RegistryDocument& document, std::string_view key) {
  if (key.empty()) return false;
  const auto before = document.keys.size();
  std::erase_if(document.keys,
                [&](const RegistryKeyEntry& entry) { return is_same_or_below(entry.path, key); });
  return document.keys.size() != before;
}

}  // namespace nolu
