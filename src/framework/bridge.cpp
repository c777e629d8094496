#include "framework/bridge.h"

#include <utility>

#include <QPointer>
#include <QWebEnginePage>

#include "framework/app_core.h"
#include "framework/call_batch.h"
#include "framework/command_route.h"
#include "framework/page_origin.h"

namespace nolu::framework {

Bridge::Bridge(std::weak_ptr<AppCore> core, std::string label, QWebEnginePage* page, QObject* parent)
    : QObject(parent), core_(std::move(core)), label_(std::move(label)), page_(page) {}

double Bridge::attach() {
  ++document_;
  if (auto core = core_.lock()) {
    core->listeners.forget_window(label_);
    core->resources.begin_document(label_, document_);
    // A transfer an earlier document still waits for would fetch for a page that is gone: it goes
    // unrun, and gives its place in the window's share back. The page's other calls may store
    // something, so they run; running ones keep their place until they end.
    if (core->outside) core->outside->drop_earlier_documents(CallingDocument{label_, document_});
  }
  return static_cast<double>(document_);
}

QString Bridge::invoke(const QString& calls) {
  std::string answers;
  // A command that runs an event loop of its own may let another turn of the page in.
  std::string* outer = std::exchange(answers_, &answers);
  for (const PageCall& call : read_call_batch(calls.toStdString())) {
    if (!call.refusal.empty()) {
      if (!answers.empty()) answers += ',';
      answers += answer_text(call.id, false, nlohmann::json(call.refusal).dump());
      continue;
    }
    invoke_one(*call_id_of(call.id), call.command, call.body);
  }
  answers_ = outer;
  return QString::fromStdString("[" + answers + "]");
}

void Bridge::invoke_one(std::uint64_t call_id, const std::string& name, const std::string& body) {
  auto core = core_.lock();
  if (!core) return;
  QPointer<Bridge> self(this);
  AppHandle app = core->handle();
  const std::uint64_t document = document_;
  Responder responder([self, app, document, call_id](bool ok, nlohmann::ordered_json value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    auto deliver = [self, document, call_id, ok, text = std::move(text)] {
      // A newer document reuses call ids: the answer would resolve one of its calls.
      if (!self || self->document_ != document) return;
      if (self->answers_) {
        std::string& answers = *self->answers_;
        if (!answers.empty()) answers += ',';
        answers += answer_text(call_id, ok, text);
        return;
      }
      emit self->answered(static_cast<double>(document), static_cast<double>(call_id), ok,
                          QString::fromStdString(text));
    };
    if (app.on_main_thread())
      deliver();
    else
      (void)app.run_on_main(deliver);
  });

  // The page's address is read now, natively: a page that navigated elsewhere gets nothing.
  if (!is_app_origin(page_->url().toString(QUrl::FullyEncoded).toStdString())) {
    responder.reject("command " + name + " refused: only pages of app://localhost may call commands");
    return;
  }
  auto args = parse_call_arguments(name, body);
  if (!args) {
    responder.reject(args.error());
    return;
  }
  // What the call emits reaches only the native listeners of this window; a
  // command running a loop of its own may let another window's call in.
  const std::string caller = std::exchange(core->calling_window, label_);
  core->route_invocation(Invocation{label_, name, std::move(args).value(), document, body}, responder);
  core->calling_window = caller;
}

void Bridge::send_channel_message(std::uint64_t document, std::int64_t channel_id,
                                  const QString& message_json) {
  if (document != document_) return;
  emit channelMessage(static_cast<double>(document), static_cast<double>(channel_id), message_json);
}

}  // namespace nolu::framework
