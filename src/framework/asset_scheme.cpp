#include "framework/asset_scheme.h"

#include <QBuffer>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "framework/app_core.h"
#include "framework/asset_table.h"
#include "framework/content_policy.h"

namespace nolu::framework {

void register_app_scheme() {
  QWebEngineUrlScheme scheme("app");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

AssetSchemeHandler::AssetSchemeHandler(std::weak_ptr<AppCore> core, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), core_(std::move(core)) {}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  auto core = core_.lock();
  QUrl url = job->requestUrl();
  if (!core || url.host() != "localhost" || url.port() != -1) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  // Only the path reaches the lookup: query and fragment never do.
  std::string path = url.path(QUrl::FullyDecoded).toStdString();
  QPointer<QWebEngineUrlRequestJob> pending(job);
  AppHandle app = core->handle();
  bool queued = app.spawn([app, pending, path, core] {
    auto asset = serve_asset_request(core->context.assets, path);
    if (asset && asset->mime_type == "text/html")
      asset->bytes = apply_content_security_policy(asset->bytes, core->context.content_security_policy);
    (void)app.run_on_main([pending, asset = std::move(asset)]() mutable {
      if (!pending) return;  // the page stopped the request meanwhile
      if (!asset) {
        pending->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
      }
      auto* buffer = new QBuffer(pending);
      buffer->setData(QByteArray::fromStdString(asset->bytes));
      buffer->open(QIODevice::ReadOnly);
      pending->reply(QByteArray::fromStdString(asset->mime_type), buffer);
    });
  });
  if (!queued) job->fail(QWebEngineUrlRequestJob::RequestFailed);
}

}  // namespace nolu::framework
