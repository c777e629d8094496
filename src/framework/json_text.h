#pragma once

#include <string>

#include <QString>

#include <nlohmann/json.hpp>

namespace nolu::framework {

/// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown on.
template <class Json>
std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class Json>
QString json_to_qstring(const Json& value) {
  return QString::fromStdString(json_text(value));
}

/// Parses JSON text from a page; a malformed text becomes null.
inline nlohmann::json json_from_qstring(const QString& text) {
  auto value = nlohmann::json::parse(text.toStdString(), nullptr, false);
  return value.is_discarded() ? nlohmann::json() : value;
}

}  // namespace nolu::framework
