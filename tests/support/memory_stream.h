// Inputs and outputs in memory, for driving the programs' cores from tests and fuzz targets.
#ifndef KELVO_TESTS_SUPPORT_MEMORY_STREAM_H_
#define KELVO_TESTS_SUPPORT_MEMORY_STREAM_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace kv::test_kit {

// Hands out `bytes` in pieces of at most `piece` bytes, then reports `last` (the end, or an error
// that strikes right behind the bytes).
class MemoryInput final : public Input {
 public:
  explicit MemoryInput(std::string_view bytes, ReadStatus last = ReadStatus::kEnd,
                       std::size_t piece = std::numeric_limits<std::size_t>::max())
      : bytes_(bytes), last_(last), piece_(piece) {}

  std::size_t consumed() const { return offset_ - bytes_at_hand(); }

 private:
  ReadStatus refill(std::span<const std::uint8_t>& window) override {
    if (offset_ == bytes_.size()) return last_;
    const std::size_t size = std::min(piece_, bytes_.size() - offset_);
    window = std::span(reinterpret_cast<const std::uint8_t*>(bytes_.data()) + offset_, size);
    offset_ += size;
    return ReadStatus::kByte;
  }

  std::string bytes_;
  ReadStatus last_;
  std::size_t piece_;
  std::size_t offset_ = 0;
};

inline constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// Keeps what is written; fails every write once `capacity` bytes would be exceeded (a full disk),
// keeping the bytes that fitted. It lends room of at most `room_limit` bytes to build bytes in
// place, as standard output does, while they fit within the capacity; with a limit of 0 it lends
// none, as a file does. A writer that writes between room() and commit(), or commits more than
// it was lent, breaks the contract of Output: the program aborts there.
class MemoryOutput final : public Output {
 public:
  explicit MemoryOutput(std::size_t capacity = kUnlimited, std::size_t room_limit = 0)
      : capacity_(capacity), room_limit_(room_limit) {}

  bool write(std::span<const std::uint8_t> bytes) override {
    expect(lent_ == 0, "a write between room() and commit()");
    if (failed_) return false;
    const std::size_t taken = std::min(free_bytes(), bytes.size());
    bytes_.append(reinterpret_cast<const char*>(bytes.data()), taken);
    failed_ = taken < bytes.size();
    return !failed_;
  }
  using Output::write;

  std::span<std::uint8_t> room(std::size_t size) override {
    expect(lent_ == 0, "room() twice without a commit()");
    if (failed_ || size > room_limit_ || size > free_bytes()) return {};
    lent_ = size;
    bytes_.resize(bytes_.size() + size);
    return std::span(reinterpret_cast<std::uint8_t*>(bytes_.data()) + bytes_.size() - size, size);
  }
  bool commit(std::size_t size) override {
    expect(size <= lent_, "a commit() of more than the room lent");
    bytes_.resize(bytes_.size() - lent_ + size);
    lent_ = 0;
    return true;
  }

  const std::string& bytes() const { return bytes_; }

 private:
  static void expect(bool holds, const char* broken) {
    if (holds) return;
    std::fprintf(stderr, "MemoryOutput: %s\n", broken);
    std::abort();
  }
  std::size_t free_bytes() const { return capacity_ - std::min(capacity_, bytes_.size()); }

  std::string bytes_;
  std::size_t capacity_;
  std::size_t room_limit_;
  std::size_t lent_ = 0;
  bool failed_ = false;
};

}  // namespace kv::test_kit

#endif  // KELVO_TESTS_SUPPORT_MEMORY_STREAM_H_
