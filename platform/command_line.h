// The command tail and how the programs split it into file names.
//
// The command tail is one run of bytes: on POSIX the program's arguments joined by single blanks,
// on hosts that hand over a raw command line the bytes after the program's own name. A word is a
// run of bytes above 0x20; every byte from 0x00 to 0x20 separates words. Quotation marks, slashes
// and dashes mean nothing, and there are no options.
#ifndef KELVO_PLATFORM_COMMAND_LINE_H_
#define KELVO_PLATFORM_COMMAND_LINE_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/file_name.h"

namespace kv {

// A command tail made of pieces that stand one after another with a single blank between each
// piece and the next. Nothing is copied: the pieces stay where the host keeps them.
class CommandTail {
 public:
  constexpr CommandTail() = default;
  constexpr CommandTail(const char* const* pieces, std::size_t count)
      : pieces_(pieces), count_(count) {}

  // Calls visit(byte) for every byte of the tail, in order.
  template <typename Visit>
  constexpr void for_each_byte(Visit visit) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (i > 0) visit(' ');
      for (const char* byte = pieces_[i]; *byte != '\0'; ++byte) visit(*byte);
    }
  }

 private:
  const char* const* pieces_ = nullptr;
  std::size_t count_ = 0;
};

// Fills names[0], names[1], ... with the first words of the tail, each cut to 72 bytes; a name
// with no word left for it stays empty. Further words are ignored.
void take_names(const CommandTail& tail, std::span<FileName> names);

// `name` itself, or `fallback` when the command line gave no word for it.
inline FileName name_or_default(const FileName& name, std::string_view fallback) {
  return name.empty() ? FileName(fallback) : name;
}

}  // namespace kv

#endif  // KELVO_PLATFORM_COMMAND_LINE_H_
