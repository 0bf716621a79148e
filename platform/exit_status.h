// Every exit status that the programs use, in one place.
#ifndef KELVO_PLATFORM_EXIT_STATUS_H_
#define KELVO_PLATFORM_EXIT_STATUS_H_

namespace kv {

// The run reached its end, and everything it had to write was written.
inline constexpr int kExitSuccess = 0;
// A program stops early: kv_show and kv_make on a refused or unreadable input or a failed write,
// kv_widen on a failed read or write.
inline constexpr int kExitFailure = 255;
// The user pressed Ctrl-C (or Ctrl-Break): whatever was produced is written out first.
inline constexpr int kExitBreak = 255;
// kv_widen's refusals: its standard output tells the user why, its status stays 0.
inline constexpr int kExitWidenRefusal = 0;
// kv_solve: the puzzle has no solution, or more than one (one solution is kExitSuccess).
inline constexpr int kExitNotOneSolution = 1;
// kv_hint: the puzzle is not fair, one solution that line logic alone finds.
inline constexpr int kExitNotFair = 1;

}  // namespace kv

#endif  // KELVO_PLATFORM_EXIT_STATUS_H_
