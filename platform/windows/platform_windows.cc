// The host layer on Windows (Win32, ANSI functions: names go to the system as their bytes stand):
// its system calls and its break handling.
//
// Keyboard break: the console calls the control handler for Ctrl-C and Ctrl-Break on a thread of
// its own, at any moment. The main thread holds g_buffer_lock (its BufferGuard) whenever it
// changes what standard output or the file being written buffers, and while it writes those bytes
// out; the handler raises g_break_requested and takes the lock before it writes out what is
// buffered and ends the process. So the handler always finds the buffers whole, and no byte is
// written twice or lost. A main thread that takes the lock after a break was raised answers the
// break itself, so that the handler is never kept waiting by a program that writes in a tight
// loop. Unlike on POSIX, a break is answered at once also while the program computes, and it waits
// only for a write in progress (a pipe whose reader has stopped reading holds it up until the
// reader goes on).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/threads.h"

namespace kv::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The arguments of CreateFileA that the programs never use: no security attributes (the handle is
// not inherited, the file gets its folder's security), no template file, and no access at all for
// a handle that is only asked about.
constexpr LPSECURITY_ATTRIBUTES kNoSecurityAttributes = nullptr;
constexpr HANDLE kNoTemplateFile = nullptr;
constexpr DWORD kNoAccess = 0;
// Reads and writes wait until they are done: none is overlapped.
constexpr LPOVERLAPPED kNotOverlapped = nullptr;

SRWLOCK g_buffer_lock = SRWLOCK_INIT;
std::atomic<bool> g_break_requested{false};

HANDLE native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

[[noreturn]] void answer_break() {
  write_out_for_break();
  ::ExitProcess(kExitBreak);
}

BOOL WINAPI handle_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;  // the system's default
  g_break_requested.store(true);
  ::AcquireSRWLockExclusive(&g_buffer_lock);
  answer_break();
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
  char** const no_file_part = nullptr;  // where the last part of the path begins: not needed
  const DWORD length =
      ::GetFullPathNameA(name.c_str(), static_cast<DWORD>(full.size()), full.data(), no_file_part);
  return length >= 4 && length < full.size() && std::memcmp(full.data(), "\\\\.\\", 4) == 0;
}

// Whether `name` is a file with the read-only attribute. A device is not asked about.
bool is_read_only(const FileName& name) {
  if (names_device(name)) return false;
  const DWORD attributes = ::GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Opens `name` to ask about it only (no reading, no writing), following links; a directory opens
// too. INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE open_to_ask(const FileName& name) {
  if (names_device(name)) return INVALID_HANDLE_VALUE;
  return ::CreateFileA(name.c_str(), kNoAccess, kShareAll, kNoSecurityAttributes, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, kNoTemplateFile);
}

std::optional<FileIdentity> identity_of(const FileName& name) {
  const HANDLE handle = open_to_ask(name);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identity_of(handle);
  ::CloseHandle(handle);
  return identity;
}

}  // namespace

BufferGuard::BufferGuard() {
  ::AcquireSRWLockExclusive(&g_buffer_lock);
  if (g_break_requested.load()) answer_break();
}

BufferGuard::~BufferGuard() { ::ReleaseSRWLockExclusive(&g_buffer_lock); }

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
  BufferGuard guard;  // kept to the end: a break now finds nothing left to write
  write_out_for_break();
  ::ExitProcess(static_cast<UINT>(status));
}

// ---- Files ----

namespace host {

std::intptr_t standard_output_handle() {
  return reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_OUTPUT_HANDLE));
}

bool standard_output_is_character_device() {
  static const bool is_device = ::GetFileType(native(standard_output_handle())) == FILE_TYPE_CHAR;
  return is_device;
}

FileHandle open_for_reading(const FileName& name) {
  FileHandle file(reinterpret_cast<std::intptr_t>(
      ::CreateFileA(name.c_str(), GENERIC_READ, kShareAll, kNoSecurityAttributes, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, kNoTemplateFile)));
  BY_HANDLE_FILE_INFORMATION info{};
  if (file.is_open() && ::GetFileInformationByHandle(native(file.native()), &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file.close();
  }
  return file;
}

// An existing file is opened and cut to nothing in place, so it keeps its attributes (a hidden
// file stays hidden), its links and its security; only a missing file is created, with no
// attributes. (CREATE_ALWAYS would set the attributes anew, and refuses a hidden or system file
// outright.) A file that cannot be opened for writing stays as it was. A read-only file is
// refused here, by its attribute, before it is opened: Windows refuses to write it, but Wine
// lets root write it, and the program must not depend on the host to keep it.
FileHandle create_for_writing(const FileName& name) {
  if (is_read_only(name)) return FileHandle();
  FileHandle file(reinterpret_cast<std::intptr_t>(
      ::CreateFileA(name.c_str(), GENERIC_WRITE, kShareAll, kNoSecurityAttributes, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, kNoTemplateFile)));
  if (file.is_open() && ::GetFileType(native(file.native())) == FILE_TYPE_DISK &&
      !::SetEndOfFile(native(file.native()))) {
    file.close();
  }
  return file;
}

bool close(std::intptr_t file) { return ::CloseHandle(native(file)) != 0; }

ReadStatus read_some(std::intptr_t file, std::span<std::uint8_t> buffer, std::size_t& got) {
  DWORD count = 0;
  if (!::ReadFile(native(file), buffer.data(), static_cast<DWORD>(buffer.size()), &count,
                  kNotOverlapped)) {
    // A pipe whose writer has closed it has come to its end.
    return ::GetLastError() == ERROR_BROKEN_PIPE ? ReadStatus::kEnd : ReadStatus::kError;
  }
  if (count == 0) return ReadStatus::kEnd;
  got = count;
  return ReadStatus::kByte;
}

// Bytes go out through WriteFile as they stand: there is no text mode to turn "\n" into "\r\n".
// A write waits by itself until it is done (a pipe's reader holds it up), so there is nothing to
// wait for first. A closed pipe, a full disk, a missing handle: -1.
std::ptrdiff_t write_some(std::intptr_t file, std::span<const std::uint8_t> bytes, Wait) {
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kBufferBytes));
  DWORD written = 0;
  if (!::WriteFile(native(file), bytes.data(), chunk, &written, kNotOverlapped)) return -1;
  return static_cast<std::ptrdiff_t>(written);
}

// A new name is taken with CREATE_NEW, so that no file of someone else's is ever written into.
// Shared for deletion, so that a break can remove it while it is open.
FileHandle create_beside(const FileName& name, TemporaryName& temporary) {
  if (names_device(name)) return FileHandle();
  // A read-only file is never replaced, told by its attribute here and not left to the rename to
  // refuse (MoveFileExA does on Windows, Wine does not).
  const DWORD attributes = ::GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)) !=
          0) {
    return FileHandle();
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    make_temporary_name(name, static_cast<std::uint32_t>(::GetCurrentProcessId()), attempt,
                        temporary);
    FileHandle file(reinterpret_cast<std::intptr_t>(::CreateFileA(temporary.data(), GENERIC_WRITE,
                                                                  kShareAll, nullptr, CREATE_NEW,
                                                                  FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (file.is_open()) return file;
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return FileHandle();
}

bool sync(std::intptr_t file) { return ::FlushFileBuffers(native(file)) != 0; }

// The new file takes the hidden, system and archive marks of the file it replaces, as a file cut
// to nothing in place keeps them. A read-only file never comes this far (create_beside()).
bool replace_file(const TemporaryName& temporary, const FileName& name) {
  constexpr DWORD kKeptAttributes =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  const DWORD replaced = ::GetFileAttributesA(name.c_str());
  if (::MoveFileExA(temporary.data(), name.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    return false;
  }
  if (replaced != INVALID_FILE_ATTRIBUTES && (replaced & kKeptAttributes) != 0) {
    ::SetFileAttributesA(name.c_str(), replaced & kKeptAttributes);
  }
  return true;
}

void remove_file(const TemporaryName& temporary) { ::DeleteFileA(temporary.data()); }

// ---- Threads ----

namespace {
SRWLOCK g_lanes_lock = SRWLOCK_INIT;
CONDITION_VARIABLE g_lanes_go = CONDITION_VARIABLE_INIT;
CONDITION_VARIABLE g_lanes_done = CONDITION_VARIABLE_INIT;

CONDITION_VARIABLE& condition_of(LaneSignal signal) {
  return signal == LaneSignal::kGo ? g_lanes_go : g_lanes_done;
}

struct HelperStart {
  void (*entry)(unsigned lane);
  unsigned lane;
};
std::array<HelperStart, kMaxLanes> g_helper_starts{};

DWORD WINAPI run_helper_thread(LPVOID start) {
  const HelperStart& helper = *static_cast<const HelperStart*>(start);
  helper.entry(helper.lane);
  return 0;
}
}  // namespace

void lock_lanes() { ::AcquireSRWLockExclusive(&g_lanes_lock); }
void unlock_lanes() { ::ReleaseSRWLockExclusive(&g_lanes_lock); }
void wait_for_lanes(LaneSignal signal) {
  ::SleepConditionVariableSRW(&condition_of(signal), &g_lanes_lock, INFINITE, 0);
}
void signal_lanes(LaneSignal signal) { ::WakeAllConditionVariable(&condition_of(signal)); }

// The console's break handler runs on a thread of its own anyway (the top of this file), so a
// helper needs nothing set about breaks. The default stack size of the program is kept: the
// search keeps its tables in the solver, not on the stack.
bool start_helper(void (*entry)(unsigned lane), unsigned lane) {
  g_helper_starts[lane] = HelperStart{entry, lane};
  const HANDLE thread =
      ::CreateThread(nullptr, 0, run_helper_thread, &g_helper_starts[lane], 0, nullptr);
  if (thread == nullptr) return false;
  ::CloseHandle(thread);
  return true;
}

}  // namespace host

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

unsigned usable_cores() {
  DWORD_PTR process_cores = 0;
  DWORD_PTR system_cores = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process_cores, &system_cores)) return 1;
  return static_cast<unsigned>(std::max(std::popcount(process_cores), 1));
}

// A console answers GetConsoleMode; a file, a pipe and NUL do not.
bool standard_output_is_terminal() {
  static const bool is_console = [] {
    DWORD mode = 0;
    return ::GetConsoleMode(native(host::standard_output_handle()), &mode) != 0;
  }();
  return is_console;
}

}  // namespace kv::platform
