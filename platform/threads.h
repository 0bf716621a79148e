// What a computation that runs on several cores needs of its host: how many cores the process may
// use, helper threads that run a job side by side with the calling thread, and a setting read from
// the environment. Defined by the one source per host (posix/platform_posix.cc on Linux,
// windows/platform_windows.cc on Windows), which no core links.
#ifndef KELVO_PLATFORM_THREADS_H_
#define KELVO_PLATFORM_THREADS_H_

#include <cstdint>
#include <optional>

namespace kv::platform {

// The most lanes that run_side_by_side() runs at once.
inline constexpr unsigned kMaxLanes = 8;

// How many cores this process may run on (its affinity mask, which `taskset` or `start /affinity`
// sets), at least 1.
unsigned usable_cores();

// The environment variable `name` as a decimal number (digits only, at most nine of them);
// nothing when it is unset or holds anything else.
std::optional<std::uint32_t> environment_number(const char* name);

// Runs job(context, lane) for every lane below `lanes` (at most kMaxLanes) at once and returns
// when all have returned: lane 0 on the calling thread, each other lane on a helper thread of its
// own, started at the first call that needs it and then kept, waiting, for the next call. A helper
// that cannot be started leaves its lane to the calling thread, after lane 0. A keyboard break is
// answered on the calling thread only (platform.h): a helper never takes the signal, and the
// process ends with its helpers wherever they are.
using LaneJob = void (*)(void* context, unsigned lane);
void run_side_by_side(unsigned lanes, LaneJob job, void* context);

}  // namespace kv::platform

#endif  // KELVO_PLATFORM_THREADS_H_
