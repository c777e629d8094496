#pragma once

#include <atomic>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

// The pages learn whether the machine reaches the internet from one event,
// sent only when the answer changes.
namespace nolu {

inline constexpr std::string_view kNetworkStatusEvent = "plim-native-network-status-changed";

/// The system's view of the network, as the platform's network information reports it.
enum class NetworkReachability { unknown, disconnected, local, site, online };

/// Internet access: full access, or access held behind a captive portal
/// (constrained, as a hotel network before its login). Unknown counts as none.
bool internet_access_from(NetworkReachability reachability, bool behind_captive_portal);

/// {"internetAccess": access}
nlohmann::json network_status_payload(bool internet_access);

/// The last announced value, false at start.
extern std::atomic<bool> last_internet_access;

/// Records `internet_access` as the last announced value; the payload to
/// announce when it differs from the previous one, none otherwise. Safe from
/// any thread: concurrent notifications announce each change once.
std::optional<nlohmann::json> network_status_change(std::atomic<bool>& last, bool internet_access);

}  // namespace nolu
