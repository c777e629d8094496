#include "app_exit/elapsed_text.h"

#include <cstdint>

namespace nolu::app_exit {

std::string elapsed_text(std::chrono::nanoseconds elapsed) {
  struct Unit {
    std::int64_t nanos;
    int digits;
    const char* name;
  };
  static constexpr Unit kUnits[] = {
      {1'000'000'000, 9, "s"}, {1'000'000, 6, "ms"}, {1'000, 3, "µs"}, {1, 0, "ns"}};
  const std::int64_t total = elapsed.count() < 0 ? 0 : elapsed.count();
  const Unit* unit = &kUnits[3];
  for (const Unit& candidate : kUnits) {
    if (total >= candidate.nanos) {
      unit = &candidate;
      break;
    }
  }
  std::string text = std::to_string(total / unit->nanos);
  if (const std::int64_t rest = total % unit->nanos; rest != 0) {
    std::string fraction = std::to_string(rest);
    fraction.insert(0, static_cast<std::size_t>(unit->digits) - fraction.size(), '0');
    while (fraction.back() == '0') fraction.pop_back();
    text += '.' + fraction;
  }
  return text + unit->name;
}

}  // namespace nolu::app_exit
