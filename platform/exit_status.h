// The exit statuses that every program shares. A program's own statuses (kv_widen's refusals,
// kv_solve's verdicts) are kept in its main.cc.
#ifndef KELVO_PLATFORM_EXIT_STATUS_H_
#define KELVO_PLATFORM_EXIT_STATUS_H_

namespace kv {

// The run reached its end, and everything it had to write was written.
inline constexpr int kExitSuccess = 0;
// A program stops early: on a refused or unreadable input, or a failed read or write.
inline constexpr int kExitFailure = 255;
// The user pressed Ctrl-C (or Ctrl-Break): whatever was produced is written out first.
inline constexpr int kExitBreak = 255;

}  // namespace kv

#endif  // KELVO_PLATFORM_EXIT_STATUS_H_
