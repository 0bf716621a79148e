// The files and standard output of every host (files.h), over the system calls of host.h. Whatever
// a keyboard break writes out is changed only under a BufferGuard: on a host whose break handler
// runs at any moment, the guard keeps it out until the buffer is whole again.
#include "platform/files.h"

#include <algorithm>
#include <cstring>

#include "platform/decimal.h"
#include "platform/host.h"

namespace kv::platform {
namespace {

OutputFile* g_file_being_written = nullptr;
ReplacingFile* g_file_replacing = nullptr;

// Writes every byte, going on after short and interrupted writes; false when a write failed.
bool write_all(std::intptr_t file, std::span<const std::uint8_t> bytes, host::Wait wait) {
  while (!bytes.empty()) {
    const std::ptrdiff_t written = host::write_some(file, bytes, wait);
    if (written < 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

// ---- FileHandle ----

bool FileHandle::close() {
  if (!is_open()) return true;
  return host::close(std::exchange(native_, kNone));
}

// ---- OutputBuffer ----

bool OutputBuffer::append(std::intptr_t file, std::span<const std::uint8_t> bytes) {
  while (!failed_ && !bytes.empty()) {
    if (buffered_ == bytes_.size() && !drain(file)) break;
    const std::size_t taken = std::min(bytes.size(), bytes_.size() - buffered_);
    std::memcpy(bytes_.data() + buffered_, bytes.data(), taken);
    buffered_ += taken;
    bytes = bytes.subspan(taken);
  }
  return !failed_;
}

bool OutputBuffer::drain(std::intptr_t file) {
  while (!failed_ && buffered_ > 0) {
    const std::ptrdiff_t written =
        host::write_some(file, std::span(bytes_).first(buffered_), host::Wait::kMayWait);
    if (written < 0) {
      failed_ = true;
      break;
    }
    // The unwritten rest stays at the front, so that a break during the next wait writes out
    // exactly that.
    const auto done = static_cast<std::size_t>(written);
    std::memmove(bytes_.data(), bytes_.data() + done, buffered_ - done);
    buffered_ -= done;
  }
  if (failed_) buffered_ = 0;
  return !failed_;
}

std::span<std::uint8_t> OutputBuffer::room(std::size_t size) {
  if (failed_ || bytes_.size() - buffered_ < size) return {};
  return std::span(bytes_).subspan(buffered_, size);
}

void OutputBuffer::write_out_for_break(std::intptr_t file) const {
  if (!failed_) write_all(file, std::span(bytes_).first(buffered_), host::Wait::kNever);
}

void write_out_for_break() {
  StandardOutput& out = standard_output();
  out.buffer_.write_out_for_break(host::standard_output_handle());
  if (out.blanked_at_break_ > 0 && !out.buffer_.failed()) {
    static constexpr auto kBlanks = [] {
      std::array<std::uint8_t, StandardOutput::kMostBlankedBytes + 1> blanks{};
      blanks.fill(' ');
      blanks.back() = '\r';
      return blanks;
    }();
    const std::size_t bytes = std::min(out.blanked_at_break_, StandardOutput::kMostBlankedBytes);
    write_all(host::standard_output_handle(), std::span(kBlanks).last(bytes + 1),
              host::Wait::kNever);
  }
  if (const OutputFile* file = g_file_being_written; file != nullptr) {
    file->buffer_.write_out_for_break(file->file_.native());
  }
  // A file that was to replace another one is not whole: it goes, and the other one stays.
  if (ReplacingFile* file = g_file_replacing; file != nullptr) file->discard();
}

void flush_outputs() {
  standard_output().flush();
  if (g_file_being_written != nullptr) g_file_being_written->flush();
  if (g_file_replacing != nullptr) g_file_replacing->discard();
}

// ---- InputFile ----

bool InputFile::open(const FileName& name) {
  file_ = host::open_for_reading(name);
  return file_.is_open();
}

ReadStatus InputFile::refill(std::span<const std::uint8_t>& window) {
  if (!file_.is_open()) return ReadStatus::kError;
  std::size_t got = 0;
  const ReadStatus status = host::read_some(file_.native(), buffer_, got);
  if (status == ReadStatus::kByte) window = std::span(buffer_).first(got);
  return status;
}

// ---- OutputFile ----

bool OutputFile::create(const FileName& name) {
  file_ = host::create_for_writing(name);
  if (!file_.is_open()) return false;
  BufferGuard guard;
  g_file_being_written = this;
  return true;
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (!file_.is_open()) return false;
  BufferGuard guard;
  return buffer_.append(file_.native(), bytes);
}

bool OutputFile::flush() {
  if (!file_.is_open()) return !buffer_.failed();
  BufferGuard guard;
  return buffer_.drain(file_.native());
}

bool OutputFile::close() {
  if (!file_.is_open()) return !buffer_.failed();
  BufferGuard guard;
  const bool flushed = buffer_.drain(file_.native());
  if (g_file_being_written == this) g_file_being_written = nullptr;
  const bool closed = file_.close();
  if (!closed) buffer_.mark_failed();
  return flushed && closed;
}

// ---- ReplacingFile ----

void host::make_temporary_name(const FileName& name, std::uint32_t process, unsigned attempt,
                               TemporaryName& temporary) {
  std::size_t size = 0;
  const auto append = [&](char byte) { temporary[size++] = byte; };
  for (const char byte : name.view()) append(byte);
  append('.');
  append('~');
  for (int shift = 28; shift >= 0; shift -= 4) append("0123456789abcdef"[(process >> shift) & 15]);
  append('-');
  const Decimal attempt_digits(attempt);
  for (const char byte : attempt_digits.view()) append(byte);
  temporary[size] = '\0';
}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::create(const FileName& name) {
  final_name_ = name;
  BufferGuard guard;
  file_ = host::create_beside(name, temporary_name_);
  if (!file_.is_open()) return false;
  pending_ = true;
  g_file_replacing = this;
  return true;
}

bool ReplacingFile::write(std::span<const std::uint8_t> bytes) {
  if (!file_.is_open()) return false;
  BufferGuard guard;
  return buffer_.append(file_.native(), bytes);
}

bool ReplacingFile::replace() {
  if (!pending_) return false;
  BufferGuard guard;
  bool done = buffer_.drain(file_.native()) && host::sync(file_.native());
  done = file_.close() && done;
  done = done && host::replace_file(temporary_name_, final_name_);
  if (done) {
    pending_ = false;
    g_file_replacing = nullptr;
  } else {
    discard();
  }
  return done;
}

void ReplacingFile::discard() {
  if (!pending_) return;
  pending_ = false;
  if (g_file_replacing == this) g_file_replacing = nullptr;
  host::remove_file(temporary_name_);
}

// ---- StandardOutput ----

StandardOutput& standard_output() {
  static StandardOutput out;
  return out;
}

bool StandardOutput::write(std::span<const std::uint8_t> bytes) {
  BufferGuard guard;
  const std::intptr_t file = host::standard_output_handle();
  if (!buffer_.append(file, bytes)) return false;
  return host::standard_output_is_character_device() ? buffer_.drain(file) : true;
}

bool StandardOutput::flush() {
  BufferGuard guard;
  return buffer_.drain(host::standard_output_handle());
}

void StandardOutput::blank_at_break(std::size_t bytes) {
  BufferGuard guard;
  blanked_at_break_ = bytes;
}

// The room lies behind what is buffered, where a break never looks, so it is filled without the
// guard; only commit() changes what a break writes out. Nothing may wait on the host between the
// two, so on POSIX no break falls between them either.
std::span<std::uint8_t> StandardOutput::room(std::size_t size) { return buffer_.room(size); }

bool StandardOutput::commit(std::size_t size) {
  BufferGuard guard;
  buffer_.commit(size);
  return host::standard_output_is_character_device() ? buffer_.drain(host::standard_output_handle())
                                                     : true;
}

}  // namespace kv::platform
