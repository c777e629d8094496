#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace nolu::framework {

/// One command call from a page: the calling window's label (known natively,
/// never taken from the page), the command name, its JSON argument object and
/// the generation of the document that made the call (each new document of a
/// window's page gets the next one).
struct Invocation {
  std::string window_label;
  std::string command;
  nlohmann::json args;  // always an object
  std::uint64_t document = 0;
  /// The arguments as the page wrote them, where a command must keep their members' order.
  std::string args_text = {};
};

/// A page's progress channel: an id the page passed as an argument, valid
/// while the document that made the call is the page's current one.
struct ProgressChannel {
  std::string window_label;
  std::uint64_t document = 0;
  std::int64_t id = 0;
};

/// The channel the call names in argument `key`; an error when it holds no channel id.
Result<ProgressChannel> channel_argument(const Invocation& invocation, std::string_view key);

/// Answers one invocation exactly once: the first resolve or reject wins,
/// later ones are ignored; a responder dropped without an answer rejects with
/// "command dropped without an answer". Safe to use from any thread. Answers
/// keep the key order they were built in.
class Responder {
 public:
  using Sink = std::function<void(bool ok, nlohmann::ordered_json value)>;
  explicit Responder(Sink sink);

  void resolve(nlohmann::ordered_json value) const;
  void reject(const std::string& error) const;
  bool answered() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

/// The program's own command dispatcher: receives every call whose name does
/// not start with "plugin:" and answers through the responder.
using CommandDispatcher = std::function<void(const Invocation&, const Responder&)>;

}  // namespace nolu::framework
