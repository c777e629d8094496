#include "framework/bridge_script.h"

#include <QFile>
#include <QRandomGenerator>

// Resources of a static library must be initialised by name, outside any namespace.
static void init_framework_resources() { Q_INIT_RESOURCE(framework); }

namespace nolu::framework {

namespace {

QString resource_text(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("framework resource %s is missing", qPrintable(path));
  return QString::fromUtf8(file.readAll());
}

QWebEngineScript document_script(const QString& name, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

}  // namespace

QList<QWebEngineScript> bridge_scripts() {
  init_framework_resources();
  // qwebchannel.js is wrapped in the bridge's own function scope, so the page
  // sees only window.__NOLU_IPC__.
  QString ipc = resource_text(QStringLiteral(":/nolu/framework/ipc.js"));
  ipc.replace(QStringLiteral("/*@QWEBCHANNEL@*/"),
              resource_text(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
  // Cookies without an expiry end with the program, as session cookies do.
  QString cookies = resource_text(QStringLiteral(":/nolu/framework/cookie_shim.js"));
  cookies.replace(QStringLiteral("@SESSION@"), QString::number(QRandomGenerator::system()->generate64(), 36));
  return {document_script(QStringLiteral("nolu-ipc"), ipc),
          document_script(QStringLiteral("nolu-cookies"), cookies)};
}

}  // namespace nolu::framework
