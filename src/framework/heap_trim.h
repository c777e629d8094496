#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nolu::framework {

/// From this size on, a block of the web engine's processes (renderers, the GPU and utility
/// processes) has pages of its own. Left to itself, the C library's allocator raises that size,
/// and with it the free space it leaves at the top of each thread's heap, after the first big
/// block it frees: each of the engine's threads then keeps up to a few MiB it no longer uses (the
/// pet's renderer kept about 7 MiB more after 30000 keys). A fixed size keeps both low.
inline constexpr std::size_t kEngineBigBlockBytes = 128 * 1024;

/// The value of GLIBC_TUNABLES with our size added to what is already there; a size the user set
/// stays as it is.
std::string tunables_with_trimmed_heaps(std::optional<std::string_view> current);

/// Before the engine starts its processes: they inherit the setting through the environment.
void start_engine_processes_with_trimmed_heaps();

}  // namespace nolu::framework
