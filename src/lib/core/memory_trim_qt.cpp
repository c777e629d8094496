#include "lib/core/memory_trim_qt.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QTimer>

namespace nolu {

void trim_memory_once_settled(std::chrono::milliseconds delay) {
  QTimer::singleShot(delay, QCoreApplication::instance(), [] { ::malloc_trim(0); });
}

}  // namespace nolu
