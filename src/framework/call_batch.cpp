#include "framework/call_batch.h"

#include <cmath>

namespace nolu::framework {

std::optional<std::uint64_t> call_id_of(const nlohmann::json& id) {
  if (id.is_number_unsigned()) {
    const auto value = id.get<std::uint64_t>();
    if (value <= kMaxCallId) return value;
    return std::nullopt;
  }
  if (id.is_number_integer()) {
    const auto value = id.get<std::int64_t>();
    if (value >= 0 && static_cast<std::uint64_t>(value) <= kMaxCallId)
      return static_cast<std::uint64_t>(value);
    return std::nullopt;
  }
  if (id.is_number_float()) {
    // A page's 3 arrives as 3 when JSON.stringify wrote it; 3.0 or 3e0 from a hand-made message too.
    const double value = id.get<double>();
    if (std::isfinite(value) && value >= 0 && value <= static_cast<double>(kMaxCallId) &&
        std::floor(value) == value)
      return static_cast<std::uint64_t>(value);
  }
  return std::nullopt;
}

std::vector<PageCall> read_call_batch(std::string_view text) {
  std::vector<PageCall> calls;
  const nlohmann::json batch = nlohmann::json::parse(text, nullptr, false);
  if (!batch.is_array()) return calls;
  std::string too_many;
  if (batch.size() > kMaxCallsPerMessage)
    too_many = "a message of " + std::to_string(batch.size()) + " calls refused: at most " +
               std::to_string(kMaxCallsPerMessage) + " calls travel in one message";
  for (const nlohmann::json& call : batch) {
    if (!call.is_array() || call.size() != 3 || !call[0].is_number() || !call[1].is_string() ||
        !call[2].is_string())
      continue;
    PageCall entry{call[0], call[1].get<std::string>(), {}, too_many};
    if (entry.refusal.empty() && !call_id_of(entry.id))
      entry.refusal =
          "call id " + entry.id.dump() + " refused: ids are integers from 0 to " + std::to_string(kMaxCallId);
    // A refused call does not run: its body is not needed.
    if (entry.refusal.empty()) entry.body = call[2].get<std::string>();
    calls.push_back(std::move(entry));
  }
  return calls;
}

std::string answer_text(const nlohmann::json& id, bool ok, const std::string& value_json) {
  return "[" + id.dump() + (ok ? ",true," : ",false,") + value_json + "]";
}

}  // namespace nolu::framework
