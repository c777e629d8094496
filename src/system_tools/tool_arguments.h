#pragma once

#include <string>
#include <string_view>

#include "base/text.h"

// Switches of the Windows tools are read without regard to case.
namespace nolu {

inline bool switch_is(std::string_view arg, std::string_view name) { return equals_ignoring_case(arg, name); }

}  // namespace nolu
