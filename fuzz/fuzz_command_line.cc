// Fuzz target: any bytes as a command line, split into file names as the programs split it.
//
// The input's NUL bytes part it into the pieces a POSIX host hands over; they stand in the command
// tail with one blank between each and the next, as the host joins them (a host that hands over a
// raw command line gives a tail of one piece).
//
// What must hold for every input:
// - the names are the first words of the tail, a word being a run of bytes above 0x20 and every
//   byte from 0x00 to 0x20 a separator, each cut to its first 72 bytes; a name with no word left
//   is empty, and further words change nothing, whether one, two or three names are asked for;
// - a missing name takes its default, and a given one keeps its own bytes;
// - two names are equal exactly when their cut bytes are.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/command_line.h"
#include "platform/file_name.h"

namespace {

// The words of `tail`, plainly: cut at every byte from 0x00 to 0x20, empty runs dropped.
std::vector<std::string> words_of(std::string_view tail) {
  std::vector<std::string> words;
  std::string word;
  for (char byte : tail) {
    if (static_cast<unsigned char>(byte) <= 0x20) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += byte;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

template <std::size_t Count>
void check_names(const kv::CommandTail& tail, const std::vector<std::string>& words) {
  std::array<kv::FileName, Count> names;
  for (kv::FileName& name : names) name = kv::FileName("left over");
  kv::take_names(tail, names);
  for (std::size_t i = 0; i < Count; ++i) {
    const std::string expected = i < words.size() ? words[i].substr(0, 72) : std::string();
    KV_FUZZ_CHECK(names[i].view() == expected);
    KV_FUZZ_CHECK(names[i].size() == expected.size());
    KV_FUZZ_CHECK(std::string_view(names[i].c_str()) == expected);
    const kv::FileName chosen = kv::name_or_default(names[i], "kelvo.anl");
    KV_FUZZ_CHECK(chosen.view() == (expected.empty() ? std::string("kelvo.anl") : expected));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The pieces, each a C string, and the tail the host would make of them.
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    pieces.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  if (input.empty()) pieces.clear();
  std::vector<const char*> argv;
  std::string joined;
  for (const std::string& piece : pieces) {
    argv.push_back(piece.c_str());
    if (argv.size() > 1) joined += ' ';
    joined += piece;
  }
  const kv::CommandTail tail(argv.data(), argv.size());
  const std::vector<std::string> words = words_of(joined);
  check_names<1>(tail, words);
  check_names<2>(tail, words);
  check_names<3>(tail, words);

  // A name cut to 72 bytes, and equality of the cut names.
  const std::size_t half = input.size() / 2;
  const kv::FileName first(input.substr(0, half));
  const kv::FileName second(input.substr(half));
  KV_FUZZ_CHECK(first.view() == input.substr(0, half).substr(0, 72));
  KV_FUZZ_CHECK((first == second) ==
                (input.substr(0, half).substr(0, 72) == input.substr(half).substr(0, 72)));
  return 0;
}
