#pragma once

#include <chrono>

namespace nolu {

/// How long after the start is ready the memory the start no longer uses is
/// handed back: the pages have loaded and the about window has opened by then.
inline constexpr std::chrono::milliseconds kStartTrimDelay{10'000};

/// Once, on the main thread, `delay` from now: gives the allocator's free
/// pages back to the system. The start parses, loads and copies a great deal
/// that it frees again; the holes it leaves in the heap would otherwise stay
/// the program's for as long as it runs. Costs nothing at rest.
void trim_memory_once_settled(std::chrono::milliseconds delay = kStartTrimDelay);

}  // namespace nolu
