// The host layer on Windows (Win32, ANSI functions: names go to the system as their bytes stand).
//
// Keyboard break: the console calls the control handler for Ctrl-C and Ctrl-Break on a thread of
// its own, at any moment. The main thread holds g_buffer_lock whenever it changes what standard
// output or the file being written buffers, and while it writes those bytes out; the handler
// raises g_break_requested and takes the lock before it writes out what is buffered and ends the
// process. So the handler always finds the buffers whole, and no byte is written twice or lost. A
// main thread that takes the lock after a break was raised answers the break itself, so that the
// handler is never kept waiting by a program that writes in a tight loop. Unlike on POSIX, a
// break is answered at once also while the program computes, and it waits only for a write in
// progress (a pipe whose reader has stopped reading holds it up until the reader goes on).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/buffering.h"
#include "platform/exit_status.h"
#include "platform/platform.h"

namespace kv::platform {

// Writes out what standard output and the file being written buffer; called with the buffer lock
// held, by the break handler and at the end of the process.
void write_out_for_break();

namespace {

constexpr std::intptr_t kNoHandle = -1;  // INVALID_HANDLE_VALUE
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

SRWLOCK g_buffer_lock = SRWLOCK_INIT;
std::atomic<bool> g_break_requested{false};
OutputFile* g_file_being_written = nullptr;

HANDLE native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

HANDLE standard_output_handle() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

[[noreturn]] void answer_break() {
  write_out_for_break();
  ::ExitProcess(kExitBreak);
}

// Held by the main thread while it changes or writes out a buffer.
class BufferLock {
 public:
  BufferLock() {
    ::AcquireSRWLockExclusive(&g_buffer_lock);
    if (g_break_requested.load()) answer_break();
  }
  ~BufferLock() { ::ReleaseSRWLockExclusive(&g_buffer_lock); }
  BufferLock(const BufferLock&) = delete;
  BufferLock& operator=(const BufferLock&) = delete;
};

BOOL WINAPI handle_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;  // the system's default
  g_break_requested.store(true);
  ::AcquireSRWLockExclusive(&g_buffer_lock);
  answer_break();
}

// Writes every byte, going on after short writes. A closed pipe, a full disk, a missing handle:
// false.
bool write_all(HANDLE handle, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, kBufferBytes));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes, chunk, &written, nullptr)) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// Writes out buffer[0, buffered); what could not be written is dropped and the writer fails.
// Called with the buffer lock held.
bool drain(HANDLE handle, std::span<std::uint8_t> buffer, std::size_t& buffered, bool& failed) {
  if (!failed && !write_all(handle, buffer.data(), buffered)) failed = true;
  buffered = 0;
  return !failed;
}

// Called with the buffer lock held.
bool append(HANDLE handle, std::span<std::uint8_t> buffer, std::size_t& buffered, bool& failed,
            std::span<const std::uint8_t> bytes) {
  return append_buffered(buffer, buffered, failed, bytes,
                         [&] { return drain(handle, buffer, buffered, failed); });
}

// What tells two names for one file apart from two files.
struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of an open file; nothing for what is not a file on a volume (a pipe, a device).
std::optional<FileIdentity> identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Whether the system takes `name` for a device (NUL, CON, COM1, \\.\pipe\...): the full path of a
// device name is in the \\.\ space. Such a name is never looked at as a file, since merely asking
// about a named pipe or a serial port can take it from its rightful user.
bool names_device(const FileName& name) {
  std::array<char, MAX_PATH + 1> full{};
  const DWORD length =
      ::GetFullPathNameA(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  return length >= 4 && length < full.size() && std::memcmp(full.data(), "\\\\.\\", 4) == 0;
}

// Opens `name` to ask about it only (no reading, no writing), following links; a directory opens
// too. kNoHandle when it cannot be opened.
HANDLE open_to_ask(const FileName& name) {
  if (names_device(name)) return INVALID_HANDLE_VALUE;
  return ::CreateFileA(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<FileIdentity> identity_of(const FileName& name) {
  const HANDLE handle = open_to_ask(name);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identity_of(handle);
  ::CloseHandle(handle);
  return identity;
}

}  // namespace

void write_out_for_break() {
  StandardOutput& out = standard_output();
  if (!out.failed_) write_all(standard_output_handle(), out.buffer_.data(), out.buffered_);
  if (OutputFile* file = g_file_being_written; file != nullptr && !file->failed_) {
    write_all(native(file->handle_), file->buffer_.data(), file->buffered_);
  }
}

void start() {
  // A drive that is not ready fails the operation instead of asking the user.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // A process started with Ctrl-C ignored (a new process group) keeps it so: the system then
  // calls the handler for Ctrl-Break only.
  ::SetConsoleCtrlHandler(handle_console_event, TRUE);
}

// The command line as the system handed it over, after the program's own name. The name ends, as
// the C runtime's argv[0] does, at the first blank or tab outside quotation marks; after it,
// quotation marks mean nothing.
CommandTail command_tail(int, char**) {
  static const char* tail[1];
  const char* byte = ::GetCommandLineA();
  bool quoted = false;
  for (; *byte != '\0' && (quoted || (*byte != ' ' && *byte != '\t')); ++byte) {
    if (*byte == '"') quoted = !quoted;
  }
  tail[0] = byte;
  return CommandTail(tail, 1);
}

void exit_process(int status) {
  BufferLock lock;  // kept to the end: a break now finds nothing left to write
  write_out_for_break();
  ::ExitProcess(static_cast<UINT>(status));
}

// ---- InputFile ----

std::optional<InputFile> InputFile::open(const FileName& name) {
  const HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(handle);
    return std::nullopt;
  }
  return InputFile(reinterpret_cast<std::intptr_t>(handle));
}

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_) {
  take_window_of(other);
  other.handle_ = kNoHandle;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    take_window_of(other);
    other.handle_ = kNoHandle;
  }
  return *this;
}

InputFile::~InputFile() { close(); }

bool InputFile::is_same_file_as(const FileName& name) const {
  if (handle_ == kNoHandle) return false;
  const std::optional<FileIdentity> mine = identity_of(native(handle_));
  return mine && identity_of(name) == mine;
}

bool InputFile::close() {
  if (handle_ == kNoHandle) return true;
  const HANDLE handle = native(handle_);
  handle_ = kNoHandle;
  return ::CloseHandle(handle) != 0;
}

ReadStatus InputFile::refill(std::span<const std::uint8_t>& window) {
  if (handle_ == kNoHandle) return ReadStatus::kError;
  const HANDLE handle = native(handle_);
  DWORD got = 0;
  if (!::ReadFile(handle, buffer_.data(), static_cast<DWORD>(buffer_.size()), &got, nullptr)) {
    // A pipe whose writer has closed it has come to its end.
    return ::GetLastError() == ERROR_BROKEN_PIPE ? ReadStatus::kEnd : ReadStatus::kError;
  }
  if (got == 0) return ReadStatus::kEnd;
  window = std::span(buffer_).first(got);
  return ReadStatus::kByte;
}

// ---- OutputFile ----

// An existing file is opened and cut to nothing in place, so it keeps its attributes (a hidden
// file stays hidden), its links and its security; only a missing file is created, with no
// attributes. (CREATE_ALWAYS would set the attributes anew, and refuses a hidden or system file
// outright.) A file that cannot be opened for writing, read-only for instance, stays as it was.
std::optional<OutputFile> OutputFile::create(const FileName& name) {
  const HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  if (::GetFileType(handle) == FILE_TYPE_DISK && !::SetEndOfFile(handle)) {
    ::CloseHandle(handle);
    return std::nullopt;
  }
  return OutputFile(reinterpret_cast<std::intptr_t>(handle));
}

OutputFile::OutputFile(std::intptr_t handle) : handle_(handle) {
  BufferLock lock;
  g_file_being_written = this;
}

OutputFile::OutputFile(OutputFile&& other) noexcept {
  BufferLock lock;
  handle_ = other.handle_;
  failed_ = other.failed_;
  buffered_ = other.buffered_;
  std::copy_n(other.buffer_.begin(), buffered_, buffer_.begin());
  other.handle_ = kNoHandle;
  other.buffered_ = 0;
  if (g_file_being_written == &other) g_file_being_written = this;
}

OutputFile::~OutputFile() {
  close();
  BufferLock lock;
  if (g_file_being_written == this) g_file_being_written = nullptr;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (handle_ == kNoHandle) return false;
  BufferLock lock;
  return append(native(handle_), buffer_, buffered_, failed_, bytes);
}

bool OutputFile::flush() {
  if (handle_ == kNoHandle) return !failed_;
  BufferLock lock;
  return drain(native(handle_), buffer_, buffered_, failed_);
}

bool OutputFile::close() {
  if (handle_ == kNoHandle) return !failed_;
  BufferLock lock;
  const HANDLE handle = native(handle_);
  const bool flushed = drain(handle, buffer_, buffered_, failed_);
  handle_ = kNoHandle;
  if (g_file_being_written == this) g_file_being_written = nullptr;
  const bool closed = ::CloseHandle(handle) != 0;
  failed_ = failed_ || !closed;
  return flushed && closed;
}

// ---- StandardOutput ----

StandardOutput& standard_output() {
  static StandardOutput out;
  return out;
}

bool standard_output_is_character_device() {
  static const bool is_device = ::GetFileType(standard_output_handle()) == FILE_TYPE_CHAR;
  return is_device;
}

// Bytes go out through WriteFile as they stand: there is no text mode to turn "\n" into "\r\n".
bool StandardOutput::write(std::span<const std::uint8_t> bytes) {
  BufferLock lock;
  const HANDLE handle = standard_output_handle();
  if (!append(handle, buffer_, buffered_, failed_, bytes)) return false;
  return standard_output_is_character_device() ? drain(handle, buffer_, buffered_, failed_) : true;
}

bool StandardOutput::flush() {
  BufferLock lock;
  return drain(standard_output_handle(), buffer_, buffered_, failed_);
}

// The room lies behind what is buffered, where the break handler never looks, so it is filled
// without the lock; only commit() changes what the handler writes out, and takes the lock.
std::span<std::uint8_t> StandardOutput::room(std::size_t size) {
  if (failed_ || buffer_.size() - buffered_ < size) return {};
  return std::span(buffer_).subspan(buffered_, size);
}

bool StandardOutput::commit(std::size_t size) {
  BufferLock lock;
  buffered_ += size;
  return standard_output_is_character_device()
             ? drain(standard_output_handle(), buffer_, buffered_, failed_)
             : true;
}

// ---- Directory look-ups ----

// The name is taken literally: GetFileAttributesExA matches no wildcard patterns, and a name with
// one is refused before it is asked about. A link is followed to what it leads to.
std::optional<std::uint64_t> regular_file_size(const FileName& name) {
  if (name.view().find_first_of("*?") != std::string_view::npos || names_device(name)) {
    return std::nullopt;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  DWORD attributes = data.dwFileAttributes;
  std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    const HANDLE handle = open_to_ask(name);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known =
        ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    attributes = info.dwFileAttributes;
    size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return std::nullopt;
  return size;
}

bool names_same_file(const FileName& a, const FileName& b) {
  const std::optional<FileIdentity> first = identity_of(a);
  return first && identity_of(b) == first;
}

// ---- What a long computation needs of its host ----

// The console's handler thread answers a break at once, also while the program computes.
void answer_pending_break() {}

std::uint64_t monotonic_milliseconds() { return ::GetTickCount64(); }

// A console answers GetConsoleMode; a file, a pipe and NUL do not.
bool standard_output_is_terminal() {
  static const bool is_console = [] {
    DWORD mode = 0;
    return ::GetConsoleMode(standard_output_handle(), &mode) != 0;
  }();
  return is_console;
}

}  // namespace kv::platform
