#pragma once

#include <memory>

#include <QWebEngineUrlSchemeHandler>

namespace nolu::framework {

struct AppCore;

/// Registers app:// (secure, CORS-enabled, with a host); before the QApplication exists.
void register_app_scheme();

/// Serves app://localhost/ from the embedded assets. Decompression runs on the
/// worker pool; the reply goes back on the main thread.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  AssetSchemeHandler(std::weak_ptr<AppCore> core, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  std::weak_ptr<AppCore> core_;
};

}  // namespace nolu::framework
