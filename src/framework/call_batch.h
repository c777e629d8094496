#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace nolu::framework {

/// The most calls one message from a page may carry, far above what a page
/// makes in one turn. The page script sends a longer turn in several messages.
inline constexpr std::size_t kMaxCallsPerMessage = 4096;
/// The largest call id: ids are integers the page's numbers hold exactly.
inline constexpr std::uint64_t kMaxCallId = (std::uint64_t{1} << 53) - 1;

/// One call of a page's message "[[id, command, body], ...]".
struct PageCall {
  nlohmann::json id;  // as the page sent it: the answer names it so
  std::string command;
  std::string body;
  /// Non-empty: the call is answered with this error and not run.
  std::string refusal;
};

/// The call id in `id`: an integer from 0 to kMaxCallId, else none.
std::optional<std::uint64_t> call_id_of(const nlohmann::json& id);

/// The calls of one message in their order. An entry that is not
/// [number, string, string] cannot be answered and is left out, as is a text
/// that is no JSON array. A call whose id is out of range is refused, and so
/// is every call of a message that carries more than kMaxCallsPerMessage.
std::vector<PageCall> read_call_batch(std::string_view text);

/// One answer of a message's reply: "[id,true,value]" or "[id,false,value]".
std::string answer_text(const nlohmann::json& id, bool ok, const std::string& value_json);

}  // namespace nolu::framework
