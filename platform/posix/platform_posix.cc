// The host layer on POSIX systems: its system calls and its break handling.
//
// Keyboard break: SIGINT stays blocked while the program runs, and is let through only while the
// program waits on the host (in ppoll() before a read or a write, and around open()). At those
// moments no buffer is being changed, so the handler itself writes out what is buffered and ends
// the process, and the buffers need no lock; a break that arrives while the program computes
// waits, pending, for the next wait.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/exit_status.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/threads.h"

namespace kv::platform {
namespace {

bool g_started = false;
bool g_break_ignored = false;  // SIGINT came in ignored (a background job): keep it so
sigset_t g_running_mask;       // SIGINT blocked
sigset_t g_waiting_mask;       // SIGINT let through

// Waits until `fd` is ready for `events`, letting a keyboard break through meanwhile. A file that
// cannot be polled is taken as ready: the read or write that follows tells.
void wait_for(int fd, short events) {
  pollfd request{fd, events, 0};
  while (::ppoll(&request, 1, nullptr, g_started ? &g_waiting_mask : nullptr) < 0) {
    if (errno != EINTR) return;
  }
}

// A system call that may block for long (opening a pipe waits for its other end), made with the
// keyboard break let through.
template <typename Call>
int while_waiting(Call call) {
  if (g_started) ::sigprocmask(SIG_SETMASK, &g_waiting_mask, nullptr);
  int result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  if (g_started) ::sigprocmask(SIG_SETMASK, &g_running_mask, nullptr);
  return result;
}

void handle_break(int) {
  write_out_for_break();
  ::_exit(kExitBreak);
}

// With standard input, output or error closed, a file opened later would take its number and a
// message meant for standard output could land in it. Such a number is held by /dev/null, opened
// for reading only, so that writes to it still fail as they would have.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int held = ::open("/dev/null", O_RDONLY);
      if (held >= 0 && held != fd) {
        ::dup2(held, fd);
        ::close(held);
      }
    }
  }
}

}  // namespace

void start() {
  hold_standard_descriptors();

  // A write to a pipe whose reader has gone, and one past the file-size limit (RLIMIT_FSIZE), is
  // a failed write (EPIPE, EFBIG) like any other, not a death by signal.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction previous {};
  ::sigaction(SIGINT, nullptr, &previous);
  g_break_ignored = previous.sa_handler == SIG_IGN;

  ::sigprocmask(SIG_SETMASK, nullptr, &g_waiting_mask);
  ::sigdelset(&g_waiting_mask, SIGINT);
  g_running_mask = g_waiting_mask;
  ::sigaddset(&g_running_mask, SIGINT);
  if (!g_break_ignored) {
    struct sigaction on_break {};
    on_break.sa_handler = handle_break;
    ::sigemptyset(&on_break.sa_mask);
    // A second Ctrl-C while the first one writes out ends the program at once.
    on_break.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(SIGINT, &on_break, nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &g_running_mask, nullptr);
  g_started = true;
}

CommandTail command_tail(int argc, char** argv) {
  return argc > 1 ? CommandTail(argv + 1, static_cast<std::size_t>(argc - 1)) : CommandTail();
}

// The last writes wait like any other, so a break still ends a program stuck on a full pipe.
void exit_process(int status) {
  flush_outputs();
  ::_exit(status);
}

// ---- Files ----

namespace host {

std::intptr_t standard_output_handle() { return STDOUT_FILENO; }

bool standard_output_is_character_device() {
  static const bool is_device = [] {
    struct stat info {};
    return ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
  }();
  return is_device;
}

FileHandle open_for_reading(const FileName& name) {
  FileHandle file(
      while_waiting([&] { return ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC); }));
  struct stat info {};
  if (file.is_open() &&
      (::fstat(static_cast<int>(file.native()), &info) != 0 || S_ISDIR(info.st_mode))) {
    file.close();
  }
  return file;
}

FileHandle create_for_writing(const FileName& name) {
  return FileHandle(while_waiting([&] {
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  }));
}

bool close(std::intptr_t file) { return ::close(static_cast<int>(file)) == 0; }

ReadStatus read_some(std::intptr_t file, std::span<std::uint8_t> buffer, std::size_t& got) {
  const int fd = static_cast<int>(file);
  for (;;) {
    wait_for(fd, POLLIN);
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count > 0) {
      got = static_cast<std::size_t>(count);
      return ReadStatus::kByte;
    }
    if (count == 0) return ReadStatus::kEnd;
    if (errno != EINTR && errno != EAGAIN) return ReadStatus::kError;
  }
}

// Safe in the signal handler with Wait::kNever.
std::ptrdiff_t write_some(std::intptr_t file, std::span<const std::uint8_t> bytes, Wait wait) {
  const int fd = static_cast<int>(file);
  if (wait == Wait::kMayWait) wait_for(fd, POLLOUT);
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  if (written >= 0) return written;
  return errno == EINTR || errno == EAGAIN ? 0 : -1;
}

// A new name is taken with O_EXCL, so that no file of someone else's is ever written into; the
// mode is that of the file being replaced, or 0666 less the umask for a new one.
FileHandle create_beside(const FileName& name, TemporaryName& temporary) {
  struct stat replaced {};
  const bool exists = ::stat(name.c_str(), &replaced) == 0;
  // A file that this user may not write is not replaced either, though the folder would allow it.
  if (exists && (!S_ISREG(replaced.st_mode) || ::access(name.c_str(), W_OK) != 0)) {
    return FileHandle();
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    make_temporary_name(name, static_cast<std::uint32_t>(::getpid()), attempt, temporary);
    FileHandle file(while_waiting([&] {
      return ::open(temporary.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    }));
    if (file.is_open()) {
      if (exists) ::fchmod(static_cast<int>(file.native()), replaced.st_mode & 07777);
      return file;
    }
    if (errno != EEXIST) break;
  }
  return FileHandle();
}

bool sync(std::intptr_t file) { return ::fsync(static_cast<int>(file)) == 0; }

bool replace_file(const TemporaryName& temporary, const FileName& name) {
  return ::rename(temporary.data(), name.c_str()) == 0;
}

void remove_file(const TemporaryName& temporary) { ::unlink(temporary.data()); }

// ---- Threads ----

namespace {
pthread_mutex_t g_lanes_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_lanes_go = PTHREAD_COND_INITIALIZER;
pthread_cond_t g_lanes_done = PTHREAD_COND_INITIALIZER;

pthread_cond_t& condition_of(LaneSignal signal) {
  return signal == LaneSignal::kGo ? g_lanes_go : g_lanes_done;
}

struct HelperStart {
  void (*entry)(unsigned lane);
  unsigned lane;
};
std::array<HelperStart, kMaxLanes> g_helper_starts{};

void* run_helper_thread(void* start) {
  const HelperStart& helper = *static_cast<const HelperStart*>(start);
  helper.entry(helper.lane);
  return nullptr;
}
}  // namespace

void lock_lanes() { ::pthread_mutex_lock(&g_lanes_lock); }
void unlock_lanes() { ::pthread_mutex_unlock(&g_lanes_lock); }
void wait_for_lanes(LaneSignal signal) {
  ::pthread_cond_wait(&condition_of(signal), &g_lanes_lock);
}
void signal_lanes(LaneSignal signal) { ::pthread_cond_broadcast(&condition_of(signal)); }

// A new thread takes the signal mask of the one that starts it: all blocked for that moment, so
// that SIGINT is only ever taken where answer_pending_break() or a wait lets it through.
bool start_helper(void (*entry)(unsigned lane), unsigned lane) {
  g_helper_starts[lane] = HelperStart{entry, lane};
  sigset_t all;
  sigset_t before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t thread;
  const bool started =
      ::pthread_create(&thread, nullptr, run_helper_thread, &g_helper_starts[lane]) == 0;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (started) ::pthread_detach(thread);
  return started;
}

}  // namespace host

// ---- Directory look-ups ----

std::optional<std::uint64_t> regular_file_size(const FileName& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

bool names_same_file(const FileName& a, const FileName& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// ---- What a long computation needs of its host ----

// A pending SIGINT is delivered the moment it is unblocked, and its handler ends the process; so
// the mask is changed only when one is pending, and a computation that calls this often pays for
// one system call.
void answer_pending_break() {
  if (!g_started || g_break_ignored) return;
  sigset_t pending;
  if (::sigpending(&pending) != 0 || ::sigismember(&pending, SIGINT) != 1) return;
  ::sigprocmask(SIG_SETMASK, &g_waiting_mask, nullptr);
  ::sigprocmask(SIG_SETMASK, &g_running_mask, nullptr);
}

std::uint64_t monotonic_milliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}

bool standard_output_is_terminal() {
  static const bool is_terminal = ::isatty(STDOUT_FILENO) == 1;
  return is_terminal;
}

unsigned usable_cores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return static_cast<unsigned>(std::max(CPU_COUNT(&cores), 1));
}

}  // namespace kv::platform
