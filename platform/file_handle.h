// The one thing of the host that both the files (files.h) and the host's system calls (host.h)
// hold: an open file.
#ifndef KELVO_PLATFORM_FILE_HANDLE_H_
#define KELVO_PLATFORM_FILE_HANDLE_H_

#include <cstdint>
#include <utility>

namespace kv::platform {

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

}  // namespace kv::platform

#endif  // KELVO_PLATFORM_FILE_HANDLE_H_
