#include "lib/core/network_status.h"

namespace nolu {

std::atomic<bool> last_internet_access{false};

bool internet_access_from(NetworkReachability reachability, bool behind_captive_portal) {
  switch (reachability) {
    case NetworkReachability::online:
      return true;
    case NetworkReachability::local:
    case NetworkReachability::site:
      return behind_captive_portal;
    case NetworkReachability::unknown:
    case NetworkReachability::disconnected:
      return false;
  }
  return false;
}

nlohmann::json network_status_payload(bool internet_access) {
  return nlohmann::json{{"internetAccess", internet_access}};
}

std::optional<nlohmann::json> network_status_change(std::atomic<bool>& last, bool internet_access) {
  if (last.exchange(internet_access) == internet_access) return std::nullopt;
  return network_status_payload(internet_access);
}

}  // namespace nolu
