// What the puzzle programs print about a file they cannot use: one line of a few words, the name
// in double quotes and a full stop, for example No "kelvo.anl".
#ifndef KELVO_PUZZLE_NAME_MESSAGES_H_
#define KELVO_PUZZLE_NAME_MESSAGES_H_

#include <cstdint>
#include <string_view>

#include "platform/command_line.h"
#include "platform/file_name.h"
#include "platform/stream.h"
#include "puzzle/puzzle_format.h"

namespace kv {

// The words in front of the name.
inline constexpr std::string_view kNoFile = "No ";           // the file cannot be opened
inline constexpr std::string_view kTooLarge = "Too large ";  // beyond the limits
inline constexpr std::string_view kCantRead = "Can't read ";
inline constexpr std::string_view kCantWrite = "Can't write ";
// The file read and the file written are one: writing would lose what is read.
inline constexpr std::string_view kSameFile = "Same file ";
// Two words of the command line are one name once each is cut to a file name's length.
inline constexpr std::string_view kNamesCutToOne = "Names cut to one ";

// The words in front of the name when the first two names of the command line are one name: the
// same file when the first two words of `tail` are one word or there is no second word (a default
// name stood in for it), the names cut to one when only their cuts are one.
std::string_view same_name_opening(const CommandTail& tail);

enum class MessageEnd : std::uint8_t {
  kLineEnd,
  // kv_make's message about a listing that cannot be opened ends so: scripts may match it so.
  kNoLineEnd,
};

// Writes the message of `opening` about `name`; false when a write failed.
bool write_name_message(Output& out, std::string_view opening, const FileName& name,
                        MessageEnd end = MessageEnd::kLineEnd);

// Empty puzzle "NAME": it has no cells. For a puzzle of width or height 0, which has nothing to
// solve: a search would find its empty grid the one solution and call it fair. False when a write
// failed.
bool write_empty_puzzle_message(Output& out, const FileName& name);

// The words in front of the name when the clues of a puzzle file were read with `outcome`: a size
// or count beyond the limits is too large, a file that ends early cannot be read. Empty for a
// file whose clues were read.
std::string_view clue_read_opening(ClueReadOutcome outcome);

}  // namespace kv

#endif  // KELVO_PUZZLE_NAME_MESSAGES_H_
