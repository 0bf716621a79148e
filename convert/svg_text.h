// Outside text, such as a puzzle's title, made fit to stand in the sheet: characters that an XML
// parser takes, mark-up characters escaped, and no wider than the room the page has for it.
#ifndef KELVO_CONVERT_SVG_TEXT_H_
#define KELVO_CONVERT_SVG_TEXT_H_

#include <cstddef>
#include <string_view>

#include "convert/text_writer.h"

namespace kv::convert {

// Writes `text` as the content of an SVG text element. Each byte sequence that is no UTF-8
// character (the longest start of one counting as one), and each character that XML does not
// allow (control characters but tab, LF and CR; U+FFFE, U+FFFF), is written as U+FFFD; & < > " '
// as entities. The text takes at most `room` units, a character of the wide East Asian scripts
// two and any other one: a wider text is cut and ends in an ellipsis (…) within that room.
void write_svg_text(TextWriter& svg, std::string_view text, std::size_t room);

}  // namespace kv::convert

#endif  // KELVO_CONVERT_SVG_TEXT_H_
