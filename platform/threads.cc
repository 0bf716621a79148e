// What threads.h declares alike for every host; the threads and the cores are the host's own
// (posix/platform_posix.cc, windows/platform_windows.cc).
#include "platform/threads.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/host.h"

namespace kv::platform {

// The C library's copy of the environment, the same on both hosts.
std::optional<std::uint32_t> environment_number(const char* name) {
  const char* const text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  std::uint32_t number = 0;
  for (int digits = 0; text[digits] != '\0'; ++digits) {
    if (digits == 9 || text[digits] < '0' || text[digits] > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint32_t>(text[digits] - '0');
  }
  return number;
}

}  // namespace kv::platform

// ---- Lanes side by side ----
//
// One job at a time: the calling thread sets it and raises each helper lane's go flag under the
// lock, runs lane 0 itself, and waits until the helpers' count of lanes still running comes to 0.
// A helper waits for its own flag, lowers it, runs its lane without the lock and counts itself
// done. The lock orders everything a lane wrote before its count before what the caller reads
// after its wait, so that the job's data needs no lock of its own.
namespace kv::platform {
namespace {

struct Lanes {
  LaneJob job = nullptr;
  void* context = nullptr;
  std::array<bool, kMaxLanes> started{};
  std::array<bool, kMaxLanes> go{};
  unsigned running = 0;  // helpers yet to finish the current job
};
Lanes g_lanes;

void run_helper(unsigned lane) {
  host::lock_lanes();
  for (;;) {
    while (!g_lanes.go[lane]) host::wait_for_lanes(host::LaneSignal::kGo);
    g_lanes.go[lane] = false;
    const LaneJob job = g_lanes.job;
    void* const context = g_lanes.context;
    host::unlock_lanes();
    job(context, lane);
    host::lock_lanes();
    if (--g_lanes.running == 0) host::signal_lanes(host::LaneSignal::kDone);
  }
}

}  // namespace

void run_side_by_side(unsigned lanes, LaneJob job, void* context) {
  lanes = std::min(lanes, kMaxLanes);
  std::array<bool, kMaxLanes> on_caller{};
  host::lock_lanes();
  g_lanes.job = job;
  g_lanes.context = context;
  for (unsigned lane = 1; lane < lanes; ++lane) {
    if (!g_lanes.started[lane]) g_lanes.started[lane] = host::start_helper(run_helper, lane);
    on_caller[lane] = !g_lanes.started[lane];
    if (on_caller[lane]) continue;
    g_lanes.go[lane] = true;
    ++g_lanes.running;
  }
  if (g_lanes.running > 0) host::signal_lanes(host::LaneSignal::kGo);
  host::unlock_lanes();
  job(context, 0);
  for (unsigned lane = 1; lane < lanes; ++lane) {
    if (on_caller[lane]) job(context, lane);
  }
  host::lock_lanes();
  while (g_lanes.running > 0) host::wait_for_lanes(host::LaneSignal::kDone);
  host::unlock_lanes();
}

}  // namespace kv::platform
