#pragma once

#include <QList>
#include <QWebEngineScript>

namespace nolu::framework {

/// The scripts every page of app://localhost gets at document creation, in its
/// main world and main frame only: the page API window.__NOLU_IPC__ (with Qt's
/// QWebChannel client kept private to it) and the document.cookie shim.
QList<QWebEngineScript> bridge_scripts();

}  // namespace nolu::framework
