// Text put together for an output: pieces of text and decimal numbers, remembering whether any
// write failed, so that a writer tests once at its end.
#ifndef KELVO_CONVERT_TEXT_WRITER_H_
#define KELVO_CONVERT_TEXT_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/decimal.h"
#include "platform/stream.h"

namespace kv::convert {

class TextWriter {
 public:
  explicit TextWriter(Output& out) : out_(out) {}

  TextWriter& operator<<(std::string_view text) {
    written_ = written_ && out_.write(text);
    return *this;
  }
  TextWriter& operator<<(char byte) {
    written_ = written_ && out_.write_byte(static_cast<std::uint8_t>(byte));
    return *this;
  }
  // Decimal, a minus sign in front of a negative number.
  TextWriter& operator<<(long number) {
    if (number < 0) *this << '-';
    const unsigned long magnitude =
        number < 0 ? 0ul - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
    return *this << Decimal(magnitude).view();
  }
  TextWriter& operator<<(int number) { return *this << static_cast<long>(number); }
  TextWriter& operator<<(std::size_t number) { return *this << static_cast<long>(number); }

  bool written() const { return written_; }

 private:
  Output& out_;
  bool written_ = true;
};

}  // namespace kv::convert

#endif  // KELVO_CONVERT_TEXT_WRITER_H_
