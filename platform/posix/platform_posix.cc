// The host layer on POSIX systems.
//
// Keyboard break: SIGINT stays blocked while the program runs, and is let through only while the
// program waits on the host (in ppoll() before a read or a write, and around open()). At those
// moments no buffer is being changed, so the handler itself writes out what is buffered and ends
// the process; a break that arrives while the program computes waits, pending, for the next wait.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/buffering.h"
#include "platform/exit_status.h"
#include "platform/platform.h"

namespace kv::platform {

// Writes out what standard output and the file being written buffer; called by the break handler.
void write_out_for_break();

namespace {

bool g_started = false;
bool g_break_ignored = false;  // SIGINT came in ignored (a background job): keep it so
sigset_t g_running_mask;       // SIGINT blocked
sigset_t g_waiting_mask;       // SIGINT let through
OutputFile* g_file_being_written = nullptr;

// Writes every byte, retrying interrupted and short writes. Safe in the signal handler.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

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

// Writes out buffer[0, buffered); what could not be written is dropped and the writer fails.
bool drain(int fd, std::span<std::uint8_t> buffer, std::size_t& buffered, bool& failed) {
  while (!failed && buffered > 0) {
    wait_for(fd, POLLOUT);
    const ssize_t written = ::write(fd, buffer.data(), buffered);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      failed = true;
      break;
    }
    // Keep the unwritten rest at the front, so that a break meanwhile writes exactly that.
    const auto done = static_cast<std::size_t>(written);
    std::memmove(buffer.data(), buffer.data() + done, buffered - done);
    buffered -= done;
  }
  if (failed) buffered = 0;
  return !failed;
}

bool append(int fd, std::span<std::uint8_t> buffer, std::size_t& buffered, bool& failed,
            std::span<const std::uint8_t> bytes) {
  return append_buffered(buffer, buffered, failed, bytes,
                         [&] { return drain(fd, buffer, buffered, failed); });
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

void write_out_for_break() {
  StandardOutput& out = standard_output();
  if (!out.failed_) write_all(STDOUT_FILENO, out.buffer_.data(), out.buffered_);
  if (OutputFile* file = g_file_being_written; file != nullptr && !file->failed_) {
    write_all(static_cast<int>(file->handle_), file->buffer_.data(), file->buffered_);
  }
}

void start() {
  hold_standard_descriptors();

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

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

void exit_process(int status) {
  standard_output().flush();
  if (g_file_being_written != nullptr) g_file_being_written->flush();
  ::_exit(status);
}

// ---- InputFile ----

std::optional<InputFile> InputFile::open(const FileName& name) {
  const int fd =
      while_waiting([&] { return ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return InputFile(fd);
}

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_) {
  take_window_of(other);
  other.handle_ = -1;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    take_window_of(other);
    other.handle_ = -1;
  }
  return *this;
}

InputFile::~InputFile() { close(); }

bool InputFile::is_same_file_as(const FileName& name) const {
  struct stat mine {};
  struct stat theirs {};
  return handle_ >= 0 && ::fstat(static_cast<int>(handle_), &mine) == 0 &&
         ::stat(name.c_str(), &theirs) == 0 && mine.st_dev == theirs.st_dev &&
         mine.st_ino == theirs.st_ino;
}

bool InputFile::close() {
  if (handle_ < 0) return true;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  return ::close(fd) == 0;
}

ReadStatus InputFile::refill(std::span<const std::uint8_t>& window) {
  if (handle_ < 0) return ReadStatus::kError;
  const int fd = static_cast<int>(handle_);
  for (;;) {
    wait_for(fd, POLLIN);
    const ssize_t got = ::read(fd, buffer_.data(), buffer_.size());
    if (got > 0) {
      window = std::span(buffer_).first(static_cast<std::size_t>(got));
      return ReadStatus::kByte;
    }
    if (got == 0) return ReadStatus::kEnd;
    if (errno != EINTR && errno != EAGAIN) return ReadStatus::kError;
  }
}

// ---- OutputFile ----

std::optional<OutputFile> OutputFile::create(const FileName& name) {
  const int fd = while_waiting([&] {
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  });
  if (fd < 0) return std::nullopt;
  return OutputFile(fd);
}

OutputFile::OutputFile(std::intptr_t handle) : handle_(handle) { g_file_being_written = this; }

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(other.handle_), failed_(other.failed_), buffered_(other.buffered_) {
  std::copy_n(other.buffer_.begin(), buffered_, buffer_.begin());
  other.handle_ = -1;
  other.buffered_ = 0;
  if (g_file_being_written == &other) g_file_being_written = this;
}

OutputFile::~OutputFile() {
  close();
  if (g_file_being_written == this) g_file_being_written = nullptr;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (handle_ < 0) return false;
  return append(static_cast<int>(handle_), buffer_, buffered_, failed_, bytes);
}

bool OutputFile::flush() {
  if (handle_ < 0) return !failed_;
  return drain(static_cast<int>(handle_), buffer_, buffered_, failed_);
}

bool OutputFile::close() {
  if (handle_ < 0) return !failed_;
  const bool flushed = flush();
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  if (g_file_being_written == this) g_file_being_written = nullptr;
  const bool closed = ::close(fd) == 0;
  failed_ = failed_ || !closed;
  return flushed && closed;
}

// ---- StandardOutput ----

StandardOutput& standard_output() {
  static StandardOutput out;
  return out;
}

bool standard_output_is_character_device() {
  static const bool is_device = [] {
    struct stat info {};
    return ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
  }();
  return is_device;
}

bool StandardOutput::write(std::span<const std::uint8_t> bytes) {
  if (!append(STDOUT_FILENO, buffer_, buffered_, failed_, bytes)) return false;
  return standard_output_is_character_device() ? flush() : true;
}

bool StandardOutput::flush() { return drain(STDOUT_FILENO, buffer_, buffered_, failed_); }

std::span<std::uint8_t> StandardOutput::room(std::size_t size) {
  if (failed_ || buffer_.size() - buffered_ < size) return {};
  return std::span(buffer_).subspan(buffered_, size);
}

// No wait on the host falls between room() and commit(), so a break never sees half of it.
bool StandardOutput::commit(std::size_t size) {
  buffered_ += size;
  return standard_output_is_character_device() ? flush() : true;
}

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

}  // namespace kv::platform
