#include "convert/messages.h"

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

}  // namespace kv::convert
