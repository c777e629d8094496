#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

class QWebEnginePage;

namespace nolu::framework {

struct AppCore;

/// The one object a window's page reaches over its QWebChannel. It knows its
/// window's label natively; the page never names itself.
///
/// Call ids and channel ids restart in every document, so each answer and
/// channel message carries the generation of the document that made the call,
/// and one whose document has been replaced is dropped here.
class Bridge : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString label READ label CONSTANT)

 public:
  Bridge(std::weak_ptr<AppCore> core, std::string label, QWebEnginePage* page, QObject* parent);
  QString label() const { return QString::fromStdString(label_); }

  /// A new document of the page is up: the listeners and resources of the
  /// previous one are gone and its pending answers will be dropped. Returns
  /// the new document's generation.
  Q_INVOKABLE double attach();
  /// The calls a page made in one turn, "[[id, command, body], ...]" (body:
  /// the JSON text of the arguments), run in order. Each is answered exactly
  /// once, unless the calling document is gone by then; an id out of range or
  /// a message of too many calls is refused (call_batch.h). In the returned text
  /// "[[id, ok, value], ...]" when it was answered before this returns, else
  /// later by `answered`. One message each way for a turn's synchronous calls.
  Q_INVOKABLE QString invoke(const QString& calls);

  /// Sends a message on a progress channel of the current document; a channel
  /// of an earlier document is gone, and the message with it.
  void send_channel_message(std::uint64_t document, std::int64_t channel_id, const QString& message_json);

 signals:
  void answered(double document, double call_id, bool ok, const QString& value_json);
  /// `source`: the label of the window whose page sent the event; empty when the program did.
  void eventDelivered(const QString& event, const QString& payload_json, const QString& source);
  /// Several events at once, "[[event, payload], ...]", in their order (a page's with its source third).
  void eventsDelivered(const QString& events_json);
  void channelMessage(double document, double channel_id, const QString& message_json);

 private:
  void invoke_one(std::uint64_t call_id, const std::string& command, const std::string& body);

  std::weak_ptr<AppCore> core_;
  std::string label_;
  QWebEnginePage* page_;
  std::uint64_t document_ = 0;
  std::string* answers_ = nullptr;  // while `invoke` runs: the answers given meanwhile
};

}  // namespace nolu::framework
