#include "framework/invocation.h"

#include <atomic>

namespace nolu::framework {

struct Responder::Shared {
  Sink sink;
  std::atomic<bool> answered{false};

  void answer(bool ok, nlohmann::ordered_json value) {
    if (answered.exchange(true)) return;
    sink(ok, std::move(value));
  }
  ~Shared() {
    if (!answered.load()) {
      answered = true;
      sink(false, "command dropped without an answer");
    }
  }
};

Result<ProgressChannel> channel_argument(const Invocation& invocation, std::string_view key) {
  auto found = invocation.args.find(key);
  if (found == invocation.args.end() || !found->is_number_integer() || found->get<std::int64_t>() < 0)
    return fail("argument `" + std::string(key) + "` must be a channel id");
  return ProgressChannel{invocation.window_label, invocation.document, found->get<std::int64_t>()};
}

Responder::Responder(Sink sink) : shared_(std::make_shared<Shared>()) { shared_->sink = std::move(sink); }

void Responder::resolve(nlohmann::ordered_json value) const { shared_->answer(true, std::move(value)); }

void Responder::reject(const std::string& error) const { shared_->answer(false, error); }

bool Responder::answered() const { return shared_->answered.load(); }

}  // namespace nolu::framework
