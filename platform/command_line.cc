/*
 * Splits the command tail into names in one pass, stepping on when a word ends.
 */
#include "platform/command_line.h"

namespace kv {

void take_names(const CommandTail& tail, std::span<FileName> names) {
  for (FileName& name : names) name = FileName();
  std::size_t word = 0;
  bool inside_word = false;
  tail.for_each_byte([&](char byte) {
    // Without the cast, bytes above 0x7F would separate words where char is signed.
    const bool separates = static_cast<unsigned char>(byte) <= 0x20;
    if (separates) {
      if (inside_word) ++word;
      inside_word = false;
      return;
    }
    inside_word = true;
    if (word < names.size()) names[word].push_back(byte);
  });
}

}  // namespace kv
