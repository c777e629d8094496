#include <QApplication>

#include "framework/application.h"
#include "framework/placeholder_window.h"

int main(int argc, char** argv) {
  nolu::framework::prepare_process_environment();
  QApplication app(argc, argv);
  QApplication::setApplicationName("NoluMoxle");
  QApplication::setApplicationVersion(NOLU_VERSION);
  nolu::framework::show_placeholder_window("Nolu Moxle", "Nolu Moxle (companion, " NOLU_EDITION " edition)");
  return QApplication::exec();
}
