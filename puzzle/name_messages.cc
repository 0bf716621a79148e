#include "puzzle/name_messages.h"

namespace kv {

bool write_name_message(Output& out, std::string_view opening, const FileName& name,
                        MessageEnd end) {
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

}  // namespace kv
