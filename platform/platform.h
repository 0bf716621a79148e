// What the programs need of their host, and nothing more. files.cc holds what every host shares;
// one source per host holds its system calls and its break handling: posix/platform_posix.cc on
// Linux, windows/platform_windows.cc on Windows. No other code of the project makes a system call
// or handles a signal.
//
// Keyboard break: from platform::start() on, Ctrl-C (SIGINT; on Windows Ctrl-C and Ctrl-Break)
// ends the program with exit status kExitBreak after writing out everything produced so far: what
// standard output still buffers and what the file being written still buffers, each byte once.
// When a break is answered differs by host; each host file says when, and why.
#ifndef KELVO_PLATFORM_PLATFORM_H_
#define KELVO_PLATFORM_PLATFORM_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "platform/command_line.h"
#include "platform/file_name.h"
#include "platform/stream.h"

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

// The size of every file and standard output buffer: as large as the buffer of cat, so that a
// large listing takes no more system calls than copying it would.
inline constexpr std::size_t kBufferBytes = 128 * 1024;

// The name of a file written beside another one: that name, a dot, a tilde and a number.
using TemporaryName = std::array<char, FileName::kMaxBytes + 24>;

// An open file of the host: its file descriptor or HANDLE, and nothing else. Move-only; the
// destructor closes it.
class FileHandle {
 public:
  static constexpr std::intptr_t kNone = -1;  // no file; INVALID_HANDLE_VALUE on Windows

  FileHandle() = default;
  explicit FileHandle(std::intptr_t native) : native_(native) {}
  FileHandle(FileHandle&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      close();
      native_ = std::exchange(other.native_, kNone);
    }
    return *this;
  }
  ~FileHandle() { close(); }

  bool is_open() const { return native_ != kNone; }
  std::intptr_t native() const { return native_; }

  // Closes the file; false when the host reports a failure. True when none was open.
  bool close();

 private:
  std::intptr_t native_ = kNone;
};

// The bytes that an output file or standard output holds until they go out to the host.
class OutputBuffer {
 public:
  // Appends `bytes`, writing the buffer out to `file` whenever it is full; false when this or any
  // earlier write failed, and from then on nothing more is taken.
  bool append(std::intptr_t file, std::span<const std::uint8_t> bytes);
  // Writes out what is buffered; false when this or any earlier write failed. What could not be
  // written is dropped.
  bool drain(std::intptr_t file);
  // The free end of the buffer, when it has `size` bytes free and no write has failed; empty
  // otherwise.
  std::span<std::uint8_t> room(std::size_t size);
  // Takes the first `size` bytes of the room given last as buffered.
  void commit(std::size_t size) { buffered_ += size; }
  // Writes what is buffered to `file` without waiting on the host (unless a write failed before),
  // for a keyboard break, which ends the program right after.
  void write_out_for_break(std::intptr_t file) const;

  bool failed() const { return failed_; }
  void mark_failed() { failed_ = true; }

 private:
  bool failed_ = false;
  std::size_t buffered_ = 0;
  // Only the first buffered_ bytes are ever set or looked at: a program should not pay for
  // clearing the whole buffer before its first byte.
  std::array<std::uint8_t, kBufferBytes> bytes_;
};

// A file opened for reading only. Opened in place and never moved, so that its buffer stays put;
// the destructor closes it.
class InputFile final : public Input {
 public:
  InputFile() = default;

  // Opens an existing file as it is named. Regular files, pipes and character devices can be
  // opened; a directory cannot. False when the file cannot be opened, for whatever reason.
  bool open(const FileName& name);

  // Closes the file; false when the host reports a failure.
  bool close() { return file_.close(); }

 private:
  ReadStatus refill(std::span<const std::uint8_t>& window) override;

  FileHandle file_;
  // Left uninitialised: only the bytes that a read brought in are ever looked at.
  std::array<std::uint8_t, kBufferBytes> buffer_;
};

// A file created for writing, or an existing one truncated. Opened in place and never moved.
// Bytes are buffered; a keyboard break writes them out before the program ends. At most one
// OutputFile is open at a time.
class OutputFile final : public Output {
 public:
  OutputFile() = default;
  ~OutputFile();

  // Creates `name` (with mode 0666 less the umask on POSIX, with no attributes on Windows), or
  // truncates the existing file in place, keeping its mode or attributes. False when it cannot be
  // opened; an existing file is then left as it was.
  bool create(const FileName& name);

  bool write(std::span<const std::uint8_t> bytes) override;
  using Output::write;

  // Writes out the buffered bytes; false when this or any earlier write failed.
  bool flush();

  // Writes out the buffered bytes and closes the file; false when any write or the close failed.
  bool close();

 private:
  FileHandle file_;
  OutputBuffer buffer_;

  friend void write_out_for_break();
};

// A file written whole beside the file it is to replace, and put in its place only once every byte
// of it is on the disk: a write that fails, or a run that is broken off, leaves a file of that
// name as it was and no half-written file behind. Opened in place and never moved. At most one
// ReplacingFile is open at a time.
class ReplacingFile final : public Output {
 public:
  ReplacingFile() = default;
  // Removes the file written so far unless it has replaced `name`.
  ~ReplacingFile();

  // Creates a new file in the folder of `name`, under a name of its own. False when it cannot be
  // created, or when `name` is something other than a regular file (a directory, a device) or a
  // file that this user may not write (read-only), which is never replaced.
  bool create(const FileName& name);

  bool write(std::span<const std::uint8_t> bytes) override;
  using Output::write;

  // Writes out the buffered bytes, puts them on the disk, closes the file and renames it over
  // `name`, keeping the mode of the file it replaces (POSIX). False when any step failed; the new
  // file is then removed and `name` stays as it was.
  bool replace();

  // Removes the file written so far, once; the break handling calls it too.
  void discard();

 private:
  FileHandle file_;
  OutputBuffer buffer_;
  FileName final_name_;
  TemporaryName temporary_name_{};
  bool pending_ = false;  // the temporary file exists and has not replaced `name`
};

// Standard output. On a character device (a terminal) every write goes out at once, so text shows
// as it is produced; otherwise bytes are buffered until flush() or the end of the program.
class StandardOutput final : public Output {
 public:
  bool write(std::span<const std::uint8_t> bytes) override;
  using Output::write;

  // A break writes out only what was committed: bytes being built in the room are not yet
  // produced.
  std::span<std::uint8_t> room(std::size_t size) override;
  bool commit(std::size_t size) override;

  // Writes out what is buffered; false when this or any earlier write failed.
  bool flush();

 private:
  friend StandardOutput& standard_output();
  friend void write_out_for_break();
  StandardOutput() = default;

  OutputBuffer buffer_;
};

StandardOutput& standard_output();

// Whether standard output is a character device (a terminal or console, /dev/null or NUL) rather
// than a file or pipe.
bool standard_output_is_character_device();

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
