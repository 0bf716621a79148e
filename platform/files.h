// The files and standard output of every host, built in files.cc over the system calls of the
// host source (host.h). A keyboard break writes out what they still buffer before the program
// ends; platform.h says when.
#ifndef KELVO_PLATFORM_FILES_H_
#define KELVO_PLATFORM_FILES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/file_handle.h"
#include "platform/file_name.h"
#include "platform/line_text.h"
#include "platform/stream.h"

namespace kv::platform {

// The size of every file and standard output buffer: as large as the buffer of cat, so that a
// large listing takes no more system calls than copying it would.
inline constexpr std::size_t kBufferBytes = 128 * 1024;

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
  // opened; an existing file is then left as it was. On Windows a read-only file is never opened,
  // told by its attribute (host::create_for_writing in platform/windows/platform_windows.cc).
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
  // file that this user may not write, which is never replaced: on POSIX as access() tells it (so
  // root may replace a read-only file), on Windows by the read-only attribute (host::create_beside
  // in platform/posix/platform_posix.cc and platform/windows/platform_windows.cc).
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

  // A line of `bytes` bytes (at most kMostBlankedBytes) stands on the terminal with the cursor at
  // its start, rewritten in place: a keyboard break writes as many blanks and a carriage return
  // after what is buffered, so that the line does not stay behind the program. 0 when none
  // stands.
  void blank_at_break(std::size_t bytes);
  // As long as the longest message line (MessageLine, platform/line_text.h), which the progress
  // line is.
  static constexpr std::size_t kMostBlankedBytes = kMaxMessageLineBytes;

 private:
  friend StandardOutput& standard_output();
  friend void write_out_for_break();
  StandardOutput() = default;

  OutputBuffer buffer_;
  std::size_t blanked_at_break_ = 0;
};

StandardOutput& standard_output();

}  // namespace kv::platform

#endif  // KELVO_PLATFORM_FILES_H_
