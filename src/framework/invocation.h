#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace nolu::framework {

/// One command call from a page: the calling window's label (known natively,
/// never taken from the page), the command name and its JSON argument object.
struct Invocation {
  std::string window_label;
  std::string command;
  nlohmann::json args;  // always an object
};

/// Answers one invocation exactly once: the first resolve or reject wins,
/// later ones are ignored; a responder dropped without an answer rejects with
/// "command dropped without an answer". Safe to use from any thread.
class Responder {
 public:
  using Sink = std::function<void(bool ok, nlohmann::json value)>;
  explicit Responder(Sink sink);

  void resolve(nlohmann::json value) const;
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
