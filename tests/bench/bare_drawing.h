// The bare programs draw as the companion draws its windows (see
// prepare_process_environment): through the software scene graph, and then
// without loading a GL driver. Called before the application is made.
#pragma once

#include <QCoreApplication>
#include <QtGlobal>

inline void draw_as_the_companion() {
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
  if ((backend == "software" || backend == "softwarecontext") &&
      qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
    qputenv("QT_XCB_GL_INTEGRATION", "none");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
