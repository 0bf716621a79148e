// A line of text, its pieces and decimal numbers put together in a fixed buffer before it is
// written; the longest line that kv_solve and kv_hint build is far shorter than the room. Pieces
// past the room are cut off.
#ifndef KELVO_PLATFORM_LINE_TEXT_H_
#define KELVO_PLATFORM_LINE_TEXT_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/decimal.h"
#include "platform/stream.h"

namespace kv {

// Room for the longest line that LineText holds.
inline constexpr std::size_t kMaxLineTextBytes = 160;

class LineText {
 public:
  LineText& operator<<(std::string_view text) {
    const std::size_t taken = std::min(text.size(), bytes_.size() - size_);
    std::copy_n(text.begin(), taken, bytes_.begin() + size_);
    size_ += taken;
    return *this;
  }
  LineText& operator<<(std::uint64_t number) { return *this << Decimal(number).view(); }
  void pad_to(std::size_t size) {
    while (size_ < size && size_ < bytes_.size()) bytes_[size_++] = ' ';
  }
  std::size_t size() const { return size_; }
  bool write_to(Output& out) const { return out.write(text()); }
  bool write_line_to(Output& out) const { return out.write_line(text()); }

 private:
  std::string_view text() const { return std::string_view(bytes_.data(), size_); }

  std::array<char, kMaxLineTextBytes> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace kv

#endif  // KELVO_PLATFORM_LINE_TEXT_H_
