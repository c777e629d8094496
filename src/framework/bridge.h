#pragma once

#include <memory>
#include <string>

#include <QObject>
#include <QString>

class QWebEnginePage;

namespace nolu::framework {

struct AppCore;

/// The one object a window's page reaches over its QWebChannel. It knows its
/// window's label natively; the page never names itself.
class Bridge : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString label READ label CONSTANT)

 public:
  Bridge(std::weak_ptr<AppCore> core, std::string label, QWebEnginePage* page, QObject* parent);
  QString label() const { return QString::fromStdString(label_); }

  /// A new document of the page is up: the listeners of the previous one are gone.
  Q_INVOKABLE void attach();
  /// One call; answered exactly once by `answered` with the same id.
  Q_INVOKABLE void invoke(double call_id, const QString& command, const QString& body);

 signals:
  void answered(double call_id, bool ok, const QString& value_json);
  void eventDelivered(const QString& event, const QString& payload_json);
  void channelMessage(double channel_id, const QString& message_json);

 private:
  std::weak_ptr<AppCore> core_;
  std::string label_;
  QWebEnginePage* page_;
};

}  // namespace nolu::framework
