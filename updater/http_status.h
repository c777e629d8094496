#pragma once

#include <string>

namespace nolu::updater {

/// The status code's reason phrase from the HTTP status code registry, or
/// "<unknown status code>" for a code that has none.
std::string http_reason_phrase(long status);

/// "<code> <reason phrase>", as the download failures quote a status.
std::string http_status_text(long status);

}  // namespace nolu::updater
