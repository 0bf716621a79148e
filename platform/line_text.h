// A line of text put together in a fixed buffer before it is written: pieces of text, bytes and
// decimal numbers. Pieces past the room are cut off. Each kind of line has a room of its own:
// kv_solve's and kv_hint's messages and progress lines (MessageLine, below) and the lines of the
// listing (ListingLine, puzzle/listing.h).
#ifndef KELVO_PLATFORM_LINE_TEXT_H_
#define KELVO_PLATFORM_LINE_TEXT_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/decimal.h"
#include "platform/stream.h"

namespace kv {

template <std::size_t Room>
class LineText {
 public:
  void clear() { size_ = 0; }
  void append(std::uint8_t byte) {
    if (size_ < Room) bytes_[size_++] = byte;
  }
  void append(std::span<const std::uint8_t> bytes) {
    const std::size_t taken = std::min(bytes.size(), Room - size_);
    std::copy_n(bytes.begin(), taken, bytes_.begin() + size_);
    size_ += taken;
  }
  LineText& operator<<(std::string_view text) {
    append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return *this;
  }
  // Decimal, no sign, no leading zero.
  LineText& operator<<(std::uint64_t number) { return *this << Decimal(number).view(); }
  // Makes the line `size` bytes longer, which its room must hold, and gives those bytes, to be
  // filled in.
  std::span<std::uint8_t> grow(std::size_t size) {
    const std::span<std::uint8_t> added = std::span(bytes_).subspan(size_, size);
    size_ += size;
    return added;
  }
  // Blanks up to `size` bytes.
  void pad_to(std::size_t size) {
    while (size_ < size && size_ < Room) bytes_[size_++] = ' ';
  }
  void end_line() { append(kLineEnd); }

  std::size_t size() const { return size_; }
  std::span<const std::uint8_t> bytes() const { return std::span(bytes_).first(size_); }
  bool write_to(Output& out) const { return out.write(bytes()); }
  // The line and a line end behind it.
  bool write_line_to(Output& out) const { return out.write(bytes()) && out.write(kLineEnd); }

 private:
  std::array<std::uint8_t, Room> bytes_{};
  std::size_t size_ = 0;
};

// Room for the longest message or progress line that kv_solve and kv_hint build; theirs are far
// shorter.
inline constexpr std::size_t kMaxMessageLineBytes = 160;
using MessageLine = LineText<kMaxMessageLineBytes>;

}  // namespace kv

#endif  // KELVO_PLATFORM_LINE_TEXT_H_
