#include "lib/core/network_status_qt.h"

#include <string>

#include <QCoreApplication>
#include <QNetworkInformation>

#include "lib/core/app_log.h"
#include "lib/core/native_report.h"
#include "lib/core/network_status.h"

namespace nolu {

namespace {

NetworkReachability reachability_of(QNetworkInformation::Reachability reachability) {
  switch (reachability) {
    case QNetworkInformation::Reachability::Disconnected:
      return NetworkReachability::disconnected;
    case QNetworkInformation::Reachability::Local:
      return NetworkReachability::local;
    case QNetworkInformation::Reachability::Site:
      return NetworkReachability::site;
    case QNetworkInformation::Reachability::Online:
      return NetworkReachability::online;
    case QNetworkInformation::Reachability::Unknown:
      break;
  }
  return NetworkReachability::unknown;
}

bool load_backend() {
  // The default backend (NetworkManager) needs its service; any backend that
  // reports reachability will do without it.
  return QNetworkInformation::loadDefaultBackend() ||
         QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
}

}  // namespace

void emit_network_status(const framework::AppHandle& app) {
  QNetworkInformation* info = QNetworkInformation::instance();
  const bool access = info != nullptr && internet_access_from(reachability_of(info->reachability()),
                                                              info->isBehindCaptivePortal());
  if (auto payload = network_status_change(last_internet_access, access))
    (void)app.emit_event(std::string(kNetworkStatusEvent), *payload);
}

void start_network_status_watch(const framework::AppHandle& app) {
  if (!load_backend()) {
    report_native_problem("[network] network status subscription failed: no network information backend");
    return;
  }
  QNetworkInformation* info = QNetworkInformation::instance();
  app_log(LogLevel::info, kNativeLogTarget,
          "[network] watching the network status through " + info->backendName().toStdString());
  // No announcement now: the first one comes with the first change.
  QObject::connect(info, &QNetworkInformation::reachabilityChanged, QCoreApplication::instance(),
                   [app] { emit_network_status(app); });
  QObject::connect(info, &QNetworkInformation::isBehindCaptivePortalChanged, QCoreApplication::instance(),
                   [app] { emit_network_status(app); });
}

}  // namespace nolu
