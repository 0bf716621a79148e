#include "puzzle/name_messages.h"

#include <array>
#include <cstdint>

namespace kv {

bool write_name_message(Output& out, std::string_view opening, const FileName& name,
                        MessageEnd end) {
  // The chain stops at the first failed write, so part of the message may already be out.
  return out.write(opening) && out.write("\"") && out.write(name.view()) && out.write("\".") &&
         (end == MessageEnd::kNoLineEnd || out.write(kLineEnd));
}

bool write_empty_puzzle_message(Output& out, const FileName& name) {
  return out.write("Empty puzzle \"") && out.write(name.view()) &&
         out.write_line("\": it has no cells.");
}

std::string_view clue_read_opening(ClueReadOutcome outcome) {
  switch (outcome) {
    case ClueReadOutcome::kRead:
      break;
    case ClueReadOutcome::kTooLarge:
      return kTooLarge;
    case ClueReadOutcome::kCutShort:
      return kCantRead;
  }
  return {};
}

std::string_view same_name_opening(const CommandTail& tail) {
  // The first two words, each by its length and a 64-bit FNV-1a hash of its bytes, since a word
  // may be of any length: two different words of one length and one hash are taken as one, which
  // is as good as never wrong.
  struct Word {
    std::size_t length = 0;
    std::uint64_t hash = 0xcbf29ce484222325u;
  };
  std::array<Word, 2> words{};
  std::size_t word = 0;
  bool inside_word = false;
  tail.for_each_byte([&](char byte) {
    // Bytes up to the blank separate words, as in platform/command_line.cc.
    if (static_cast<unsigned char>(byte) <= 0x20) {
      if (inside_word) ++word;
      inside_word = false;
      return;
    }
    inside_word = true;
    if (word >= words.size()) return;
    ++words[word].length;
    words[word].hash = (words[word].hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3u;
  });
  // A missing second word is a default name, which no cut made: the same file.
  const bool one_word = words[0].length == words[1].length && words[0].hash == words[1].hash;
  return one_word || words[1].length == 0 ? kSameFile : kNamesCutToOne;
}

}  // namespace kv
