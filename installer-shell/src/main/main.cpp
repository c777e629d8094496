#include <QApplication>

#include "framework/application.h"
#include "framework/placeholder_window.h"

int main(int argc, char** argv) {
  nolu::framework::prepare_process_environment();
  QApplication app(argc, argv);
  QApplication::setApplicationName("NoluMoxleSetup");
  QApplication::setApplicationVersion(NOLU_VERSION);
  nolu::framework::show_placeholder_window("Nolu Moxle Setup",
                                           "Nolu Moxle Setup (installer, " NOLU_EDITION " edition)");
  return QApplication::exec();
}
