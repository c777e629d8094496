#include "updater/quoted_text.h"

#include "base/text.h"

namespace nolu::updater {

std::string quoted_text(std::string_view text) {
  return '"' + escape_controls(text, {.quoting = true, .all_c1 = true}) + '"';
}

}  // namespace nolu::updater
