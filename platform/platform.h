// What the programs need of their host, and nothing more. One source per host implements it:
// posix/platform_posix.cc on Linux, windows/platform_windows.cc on Windows. No other code of the
// project makes a system call or handles a signal.
//
// Keyboard break: from platform::start() on, Ctrl-C (SIGINT; on Windows Ctrl-C and Ctrl-Break)
// ends the program with exit status kExitBreak after writing out everything produced so far: what
// standard output still buffers and what the file being written still buffers, each byte once.
// On POSIX it is answered whenever the program waits on the host (opening a file, waiting for
// bytes to read or room to write), and a break that comes while the program computes is answered
// at its next such wait; on Windows it is answered at once, after a write in progress.
#ifndef KELVO_PLATFORM_PLATFORM_H_
#define KELVO_PLATFORM_PLATFORM_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/command_line.h"
#include "platform/file_name.h"
#include "platform/stream.h"

namespace kv::platform {

// The first call of every program: installs the break handling, makes a write to a closed pipe a
// failed write instead of a death by signal, and a drive that is not ready a failed operation
// instead of a question to the user.
void start();

// The command tail of this run. On POSIX it is argv[1], argv[2], ... joined by single blanks; on
// Windows it is the command line as the system hands it over, after the program's own name.
CommandTail command_tail(int argc, char** argv);

// Ends the process with `status`, after writing out what standard output and the file being
// written still buffer. Files still open are closed by the host.
[[noreturn]] void exit_process(int status);

// The size of every file and standard output buffer: as large as the buffer of cat, so that a
// large listing takes no more system calls than copying it would.
inline constexpr std::size_t kBufferBytes = 128 * 1024;

// A file opened for reading only. Move-only; the destructor closes it.
class InputFile final : public Input {
 public:
  // Opens an existing file as it is named. Regular files, pipes and character devices can be
  // opened; a directory cannot. Empty when the file cannot be opened, for whatever reason.
  static std::optional<InputFile> open(const FileName& name);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  ~InputFile();

  // Whether `name` names an existing file that is this very file (the same device and file
  // number, or volume serial number and file index, whatever path, link or letter case leads to
  // it).
  bool is_same_file_as(const FileName& name) const;

  // Closes the file; false when the host reports a failure.
  bool close();

 private:
  explicit InputFile(std::intptr_t handle) : handle_(handle) {}
  ReadStatus refill(std::span<const std::uint8_t>& window) override;
  // Takes over the unread bytes of `other` and its place in the file.
  void take_window_of(const InputFile& other) {
    const std::span<const std::uint8_t> window = other.window();
    if (window.empty()) {
      move_window(window, other.next(), other.status());
      return;
    }
    const std::size_t offset = window.data() - other.buffer_.data();
    std::copy(window.begin(), window.end(), buffer_.begin() + offset);
    move_window(std::span(buffer_).subspan(offset, window.size()), other.next(), other.status());
  }

  std::intptr_t handle_ = -1;  // the host's file descriptor or handle
  // Left uninitialised: only the bytes that a read brought in are ever looked at, and a program
  // that opens a file should not pay for clearing and copying the whole buffer before its first
  // byte.
  std::array<std::uint8_t, kBufferBytes> buffer_;
};

// A file created for writing, or an existing one truncated. Bytes are buffered; a keyboard break
// writes them out before the program ends. At most one OutputFile is open at a time.
class OutputFile final : public Output {
 public:
  // Creates `name` (with mode 0666 less the umask on POSIX, with no attributes on Windows), or
  // truncates the existing file in place, keeping its mode or attributes. Empty when it cannot be
  // opened; an existing file is then left as it was.
  static std::optional<OutputFile> create(const FileName& name);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();

  bool write(std::span<const std::uint8_t> bytes) override;
  using Output::write;

  // Writes out the buffered bytes; false when this or any earlier write failed.
  bool flush();

  // Writes out the buffered bytes and closes the file; false when any write or the close failed.
  bool close();

 private:
  explicit OutputFile(std::intptr_t handle);

  std::intptr_t handle_ = -1;  // the host's file descriptor or handle
  bool failed_ = false;
  std::size_t buffered_ = 0;
  std::array<std::uint8_t, kBufferBytes> buffer_;  // only the first buffered_ bytes are set

  friend void write_out_for_break();
};

// Standard output. On a character device (a terminal) every write goes out at once, so text shows
// as it is produced; otherwise bytes are buffered until flush() or the end of the program.
class StandardOutput final : public Output {
 public:
  bool write(std::span<const std::uint8_t> bytes) override;
  using Output::write;

  // The free end of the buffer, when it has `size` bytes free and no write has failed. A break
  // writes out only what was committed: bytes being built in the room are not yet produced.
  std::span<std::uint8_t> room(std::size_t size) override;
  bool commit(std::size_t size) override;

  // Writes out what is buffered; false when this or any earlier write failed.
  bool flush();

 private:
  friend StandardOutput& standard_output();
  friend void write_out_for_break();
  StandardOutput() = default;

  bool failed_ = false;
  std::size_t buffered_ = 0;
  std::array<std::uint8_t, kBufferBytes> buffer_{};
};

StandardOutput& standard_output();

// Whether standard output is a character device (a terminal or console, /dev/null or NUL) rather
// than a file or pipe.
bool standard_output_is_character_device();

// Looks `name` up as it is written, with no wildcard patterns, following links. Gives the size of
// the file when it names a regular file (hidden, system and read-only files included), and nothing
// for a directory, a pipe, a device, a socket or a missing name.
std::optional<std::uint64_t> regular_file_size(const FileName& name);

// Whether both names name existing files and they are the same file.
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
