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

/// From this size on, a block has pages of its own that go back to the system when it is freed.
inline constexpr int kOwnPagesFrom = 1 << 20;

/// At the start, before any thread: window-sized images (a folded page's, a closed window's) are
/// given back as they are freed. The allocator would otherwise, once one is freed, take later ones
/// from a thread's heap, whose free top it keeps whatever a trim asks.
void give_back_large_blocks_when_freed();

}  // namespace nolu
