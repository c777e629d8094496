#include "lib/core/memory_trim_qt.h"

#include <malloc.h>

#include <QCoreApplication>
#include <QTimer>

namespace nolu {

void trim_memory_once_settled(std::chrono::milliseconds delay) {
  QTimer::singleShot(delay, QCoreApplication::instance(), [] { ::malloc_trim(0); });
}

void give_back_large_blocks_when_freed() { ::mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom); }

}  // namespace nolu
