// What the programs need of their host besides its files (files.h), and nothing more: what the
// one source per host defines, with its system calls and its break handling
// (posix/platform_posix.cc on Linux, windows/platform_windows.cc on Windows). No other code of
// the project makes a system call or handles a signal; the build links these only into programs.
//
// Keyboard break: from platform::start() on, Ctrl-C (SIGINT; on Windows Ctrl-C and Ctrl-Break)
// ends the program with exit status kExitBreak after writing out everything produced so far: what
// standard output still buffers and what the file being written still buffers, each byte once.
// When a break is answered differs by host; each host file says when, and why.
#ifndef KELVO_PLATFORM_PLATFORM_H_
#define KELVO_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <optional>

#include "platform/command_line.h"
#include "platform/file_name.h"

namespace kv::platform {

// The first call of every program: installs the break handling, makes a write to a closed pipe or
// past the file-size limit a failed write instead of a death by signal, and a drive that is not
// ready a failed operation instead of a question to the user.
void start();

// The command tail of this run. On POSIX it is argv[1], argv[2], ... joined by single blanks; on
// Windows it is the command line as the system hands it over, after the program's own name.
CommandTail command_tail(int argc, char** argv);

// Ends the process with `status`, after writing out what standard output and the file being
// written still buffer. Files still open are closed by the host.
[[noreturn]] void exit_process(int status);

// Looks `name` up as it is written, with no wildcard patterns, following links. Gives the size of
// the file when it names a regular file (hidden, system and read-only files included), and nothing
// for a directory, a pipe, a device, a socket or a missing name.
std::optional<std::uint64_t> regular_file_size(const FileName& name);

// Whether both names name existing files and they are the same file (the same device and file
// number, or volume serial number and file index, whatever path, link or letter case leads to it).
bool names_same_file(const FileName& a, const FileName& b);

// ---- What a long computation needs of its host ----

// Lets a keyboard break that came while the program computed be answered now, as it would be at a
// wait: a program that computes for long calls this between steps, at moments when no buffer is
// being changed. On POSIX a pending SIGINT is let through here; on Windows a break is answered at
// once anyway, and this does nothing.
void answer_pending_break();

// Milliseconds on a clock that only goes forward, from an unspecified start: for telling how long
// a computation has run, never for the time of day.
std::uint64_t monotonic_milliseconds();

// Whether standard output is a terminal (a console on Windows) that a person watches, so that a
// line rewritten in place can be shown there. Unlike standard_output_is_character_device(), false
// for /dev/null and NUL.
bool standard_output_is_terminal();

}  // namespace kv::platform

#endif  // KELVO_PLATFORM_PLATFORM_H_
