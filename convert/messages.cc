#include "convert/messages.h"

#include <array>
#include <cstdint>

#include "convert/text_writer.h"
#include "puzzle/name_messages.h"

namespace kv::convert {

bool write_read_failure(Output& out, const ReadResult& result, const FileName& name) {
  switch (result.outcome) {
    case ReadOutcome::kRead:
      return true;
    case ReadOutcome::kTooLarge:
      return write_name_message(out, kTooLarge, name);
    case ReadOutcome::kColours:
      return write_name_message(out, kColoursIn, name);
    case ReadOutcome::kCantRead:
      break;
  }
  if (result.line == 0) return write_name_message(out, kCantRead, name);
  TextWriter text(out);
  text << kCantRead << '"' << name.view() << "\", line " << result.line;
  if (result.column != 0) text << ", column " << result.column;
  text << '.';
  return text.written() && out.write(kLineEnd);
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
  const bool one_word = words[0].length == words[1].length && words[0].hash == words[1].hash;
  return one_word ? kSameFile : kNamesCutToOne;
}

}  // namespace kv::convert
