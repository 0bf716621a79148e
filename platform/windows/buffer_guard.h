// The buffer guard on Windows: the buffer lock, which the console's break handler takes too before
// it writes out what is buffered (see platform_windows.cc).
#ifndef KELVO_PLATFORM_WINDOWS_BUFFER_GUARD_H_
#define KELVO_PLATFORM_WINDOWS_BUFFER_GUARD_H_

namespace kv::platform {

class BufferGuard {
 public:
  // Takes the lock; answers a break that is waiting for it instead.
  BufferGuard();
  ~BufferGuard();
  BufferGuard(const BufferGuard&) = delete;
  BufferGuard& operator=(const BufferGuard&) = delete;
};

}  // namespace kv::platform

#endif  // KELVO_PLATFORM_WINDOWS_BUFFER_GUARD_H_
