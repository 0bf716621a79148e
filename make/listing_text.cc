/*
 * Splits a listing into lines and turns pieces of them into numbers. The line functions look at a
 * byte with peek() before taking it, so the byte that ends the text stays in the input and each
 * later call meets it again. read_text_line() gives an empty line both for a blank one and at the
 * end of the text; text_status(), asked first, tells them apart.
 */
#include "make/listing_text.h"

namespace kv {
namespace {

// The value of a digit in `base` (10 or 16), or nothing.
std::optional<std::uint8_t> digit_value(std::uint8_t byte, unsigned base) {
  if (byte >= '0' && byte <= '9') return static_cast<std::uint8_t>(byte - '0');
  if (base == 16 && byte >= 'A' && byte <= 'F') return static_cast<std::uint8_t>(byte - 'A' + 10);
  if (base == 16 && byte >= 'a' && byte <= 'f') return static_cast<std::uint8_t>(byte - 'a' + 10);
  return std::nullopt;
}

}  // namespace

bool read_text_line(Input& text, ListingTextLine& line) {
  line.clear();
  std::uint8_t byte = 0;
  for (;;) {
    const ReadStatus status = text.peek(byte);
    if (status == ReadStatus::kError) return false;
    if (status == ReadStatus::kEnd || byte == kTextEnd) return true;
    text.read(byte);
    if (byte == kCarriageReturn) {
      if (text.peek(byte) == ReadStatus::kByte && byte == kLineFeed) text.read(byte);
      // The peek behind the CR may have failed; that error is reported here, while a plain end of
      // file is not one.
      return text.status() != ReadStatus::kError;
    }
    line.append(byte);
  }
}

ReadStatus text_status(Input& text) {
  std::uint8_t byte = 0;
  const ReadStatus status = text.peek(byte);
  if (status == ReadStatus::kByte && byte == kTextEnd) return ReadStatus::kEnd;
  return status;
}

std::optional<std::uint32_t> read_number(std::span<const std::uint8_t> text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  unsigned base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  }
  if (at == text.size()) return std::nullopt;

  // A decimal number may reach 2^31 - 1; a hexadecimal one may fill all 32 bits, bit 31 making it
  // negative.
  const std::uint64_t largest = base == 16 ? 0xFFFFFFFFu : 0x7FFFFFFFu;
  std::uint64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const std::optional<std::uint8_t> digit = digit_value(text[at], base);
    if (!digit) return std::nullopt;
    magnitude = magnitude * base + *digit;
    // Tested after each digit, so the 64-bit product cannot overflow however long the text is.
    if (magnitude > largest) return std::nullopt;
  }
  const auto value = static_cast<std::uint32_t>(magnitude);
  // "-1" gives 4294967295, and "-$10" gives 4294967280.
  return negative ? 0u - value : value;
}

}  // namespace kv
