// Inside the host layer: the system calls that each host source (posix/platform_posix.cc,
// windows/platform_windows.cc) implements for files.cc, which builds the files and standard
// output on them; and the other way, what files.cc gives the host sources (write_out_for_break,
// flush_outputs, make_temporary_name). Nothing outside platform/ includes this but the host's
// own tests (tests/host/scripted_host.cc).
#ifndef KELVO_PLATFORM_HOST_H_
#define KELVO_PLATFORM_HOST_H_

#include <cstddef>
#include <cstdint>
#include <span>

// The host's BufferGuard, from posix/ or windows/ (the build puts one of them on the include
// path): held while a buffer that a keyboard break writes out is changed or written out.
#include "buffer_guard.h"
#include "platform/file_handle.h"
#include "platform/file_name.h"
#include "platform/platform.h"
#include "platform/stream.h"

namespace kv::platform {

// Writes out what standard output and the file being written buffer, each unless a write to it
// failed before, without waiting on the host. Called by the host's break handling only, which
// ends the process right after.
void write_out_for_break();

// Writes out what standard output and the file being written buffer, the way flush() does.
void flush_outputs();

namespace host {

// The name of the `attempt`th file written beside `name` by process `process`: `name`, then
// ".~", the process number in hexadecimal, "-" and the attempt in decimal. Made in files.cc, for
// both host sources.
void make_temporary_name(const FileName& name, std::uint32_t process, unsigned attempt,
                         TemporaryName& temporary);

std::intptr_t standard_output_handle();

// Whether standard output is a character device (a terminal or console, /dev/null or NUL) rather
// than a file or pipe.
bool standard_output_is_character_device();

// Opens an existing file for reading: a regular file, a pipe or a character device, not a
// directory. Not open when it cannot be opened.
FileHandle open_for_reading(const FileName& name);

// Creates `name`, or truncates an existing file in place, for writing. Not open when it cannot
// be opened, and an existing file then stays as it was.
FileHandle create_for_writing(const FileName& name);

// Closes an open file; false when the host reports a failure.
bool close(std::intptr_t file);

// Reads the next bytes into `buffer`, waiting for them as long as it takes: kByte with `got` (at
// least 1) bytes read, or kEnd, or kError.
ReadStatus read_some(std::intptr_t file, std::span<std::uint8_t> buffer, std::size_t& got);

enum class Wait : std::uint8_t { kMayWait, kNever };

// Writes the front of `bytes`: how many bytes were written, 0 when the write is to be tried again
// (interrupted, or the file not ready), or -1 when it failed. With Wait::kMayWait it first waits
// until the file can take bytes; Wait::kNever is for a break, which must not wait.
std::ptrdiff_t write_some(std::intptr_t file, std::span<const std::uint8_t> bytes, Wait wait);

// Creates a new file named `temporary` beside `name` (in its folder), for writing, retrying with
// other numbers while such a file exists. Not open when it cannot be created, or when `name`
// exists as anything other than a regular file. On POSIX the new file takes the mode of the file
// it is to replace.
FileHandle create_beside(const FileName& name, TemporaryName& temporary);

// Puts every byte written to `file` on the disk; false when the host reports a failure.
bool sync(std::intptr_t file);

// Renames `temporary` over `name`, replacing the file there in one step.
bool replace_file(const TemporaryName& temporary, const FileName& name);

// Removes the file `temporary`. Safe in the break handling.
void remove_file(const TemporaryName& temporary);

// The one lock of run_side_by_side() (threads.cc) and its two signals: a helper's go flag raised,
// and the last helper done.
void lock_lanes();
void unlock_lanes();
enum class LaneSignal : std::uint8_t { kGo, kDone };
// With the lock held: lets it go until `signal` is given (or the host wakes the thread anyway),
// then takes it again.
void wait_for_lanes(LaneSignal signal);
// Wakes every thread waiting for `signal`.
void signal_lanes(LaneSignal signal);
// Starts a thread that runs entry(lane) and never returns from it; on POSIX with every signal
// blocked, so that a break reaches the calling thread alone. False when the host refuses.
bool start_helper(void (*entry)(unsigned lane), unsigned lane);

}  // namespace host
}  // namespace kv::platform

#endif  // KELVO_PLATFORM_HOST_H_
