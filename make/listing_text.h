// How kv_make reads the text of a listing: lines and numbers, byte by byte.
//
// A line runs up to the next CR; the CR and a LF right behind it end the line. A LF anywhere else
// is an ordinary byte. The byte 0x1A ends the text like the end of the file and is never taken,
// so nothing behind it is read. A line keeps its first 255 bytes; the rest, up to its line end,
// is skipped. No rule knows Shift-JIS: every search and cut works on single bytes.
#ifndef KELVO_MAKE_LISTING_TEXT_H_
#define KELVO_MAKE_LISTING_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/stream.h"

namespace kv {

inline constexpr std::uint8_t kTextEnd = 0x1A;
inline constexpr std::size_t kMaxListingTextLineBytes = 255;

// One line of the listing as read, without its line end.
class ListingTextLine {
 public:
  void clear() { size_ = 0; }
  // Keeps the byte while the line has room; later bytes are dropped.
  void append(std::uint8_t byte) {
    if (size_ < bytes_.size()) bytes_[size_++] = byte;
  }
  bool empty() const { return size_ == 0; }
  std::span<const std::uint8_t> bytes() const { return std::span(bytes_).first(size_); }

 private:
  std::array<std::uint8_t, kMaxListingTextLineBytes> bytes_{};
  std::size_t size_ = 0;
};

// Reads the next line into `line`. With no text left (at a 0x1A or the end of the file) the line
// is empty, as often as it is asked for. False when the input failed to read.
bool read_text_line(Input& text, ListingTextLine& line);

// Whether the text has ended: the next byte is 0x1A or there is none. kError when the input
// failed to read.
ReadStatus text_status(Input& text);

// Reads a number: blanks, an optional "+" or "-", then decimal digits or "$" and hexadecimal
// digits, running to the end of `text`. Gives its value as a 32-bit two's-complement number, or
// nothing for a text that is no number (empty, a trailing blank or other byte, a decimal
// magnitude above 2147483647, a hexadecimal one of more than 32 bits).
std::optional<std::uint32_t> read_number(std::span<const std::uint8_t> text);

// The value of `text`, or 0 when it is no number.
inline std::uint32_t number_or_zero(std::span<const std::uint8_t> text) {
  return read_number(text).value_or(0);
}

}  // namespace kv

#endif  // KELVO_MAKE_LISTING_TEXT_H_
