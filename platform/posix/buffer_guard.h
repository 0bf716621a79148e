// The buffer guard on POSIX: nothing. A keyboard break is let through only while the program
// waits on the host, and no buffer is being changed then (see platform_posix.cc).
#ifndef KELVO_PLATFORM_POSIX_BUFFER_GUARD_H_
#define KELVO_PLATFORM_POSIX_BUFFER_GUARD_H_

namespace kv::platform {

class BufferGuard {
 public:
  // User-provided, so that a guard that does nothing is no unused variable.
  BufferGuard() {}
  ~BufferGuard() {}
  BufferGuard(const BufferGuard&) = delete;
  BufferGuard& operator=(const BufferGuard&) = delete;
};

}  // namespace kv::platform

#endif  // KELVO_PLATFORM_POSIX_BUFFER_GUARD_H_
