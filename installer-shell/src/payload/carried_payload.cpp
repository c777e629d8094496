#include "carried_payload.h"

extern "C" {
extern const char nolu_frame_start[], nolu_frame_package[], nolu_frame_end[];
extern const char nolu_metadata_start[], nolu_metadata_end[];
}

namespace nolu::installer_shell {

namespace {

std::string_view between(const char* start, const char* end) {
  return {start, static_cast<std::size_t>(end - start)};
}

}  // namespace

std::string_view carried_frame_head() { return between(nolu_frame_start, nolu_frame_package); }
std::string_view carried_package() { return between(nolu_frame_package, nolu_frame_end); }
std::string_view carried_metadata() { return between(nolu_metadata_start, nolu_metadata_end); }

}  // namespace nolu::installer_shell
