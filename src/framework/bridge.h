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
  /// One call; answered exactly once by `answered` with the same id, unless
  /// the calling document is gone by then.
  Q_INVOKABLE void invoke(double call_id, const QString& command, const QString& body);

  /// Sends a message on a progress channel of the current document; a channel
  /// of an earlier document is gone, and the message with it.
  void send_channel_message(std::uint64_t document, std::int64_t channel_id, const QString& message_json);

 signals:
  void answered(double document, double call_id, bool ok, const QString& value_json);
  void eventDelivered(const QString& event, const QString& payload_json);
  void channelMessage(double document, double channel_id, const QString& message_json);

 private:
  std::weak_ptr<AppCore> core_;
  std::string label_;
  QWebEnginePage* page_;
  std::uint64_t document_ = 0;
};

}  // namespace nolu::framework
