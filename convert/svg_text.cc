#include "convert/svg_text.h"

#include <array>
#include <cstdint>
#include <utility>

namespace kv::convert {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";     // U+2026

// One character read from the front of a text: its code point, or none for bytes that begin no
// character, and how many bytes it takes.
struct Character {
  bool valid = false;
  char32_t code_point = 0;
  std::size_t length = 1;
};

// The well-formed UTF-8 sequences: the lead byte tells the length and the range of the second
// byte, which shuts out overlong forms, surrogates and code points beyond U+10FFFF.
Character first_character(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {true, lead, 1};
  std::size_t continuations = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    code_point = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    code_point = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (std::size_t i = 1; i <= continuations; ++i) {
    if (i == text.size()) return {false, 0, i};
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < low || byte > high) return {false, 0, i};
    code_point = (code_point << 6) | (byte & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  return {true, code_point, continuations + 1};
}

// The characters of XML 1.0 documents.
bool xml_allows(char32_t code_point) {
  if (code_point < 0x20) return code_point == '\t' || code_point == '\n' || code_point == '\r';
  return code_point != 0xFFFE && code_point != 0xFFFF;
}

// The scripts whose characters take about twice a Latin letter's width.
bool is_wide(char32_t code_point) {
  constexpr std::array<std::pair<char32_t, char32_t>, 12> kWideRanges = {{
      {0x1100, 0x115F},    // Hangul initial consonants
      {0x2E80, 0x303E},    // CJK radicals, punctuation
      {0x3041, 0x33FF},    // kana, CJK symbols
      {0x3400, 0x4DBF},    // CJK extension A
      {0x4E00, 0x9FFF},    // CJK unified ideographs
      {0xA000, 0xA4CF},    // Yi
      {0xAC00, 0xD7A3},    // Hangul syllables
      {0xF900, 0xFAFF},    // CJK compatibility ideographs
      {0xFE30, 0xFE4F},    // CJK compatibility forms
      {0xFF00, 0xFF60},    // full-width forms
      {0xFFE0, 0xFFE6},    // full-width signs
      {0x1F300, 0x3FFFD},  // pictographs, CJK extensions
  }};
  for (const auto& [first, last] : kWideRanges) {
    if (code_point >= first && code_point <= last) return true;
  }
  return false;
}

// The units a character read so takes.
std::size_t width_of(const Character& character) {
  return character.valid && is_wide(character.code_point) ? 2 : 1;
}

// The units that the whole text takes.
std::size_t width_of(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty()) {
    const Character character = first_character(text);
    width += width_of(character);
    text.remove_prefix(character.length);
  }
  return width;
}

void write_character(TextWriter& svg, const Character& character, std::string_view bytes) {
  if (!character.valid || !xml_allows(character.code_point)) {
    svg << kReplacement;
    return;
  }
  switch (character.code_point) {
    case '&':
      svg << "&amp;";
      return;
    case '<':
      svg << "&lt;";
      return;
    case '>':
      svg << "&gt;";
      return;
    case '"':
      svg << "&quot;";
      return;
    case '\'':
      svg << "&apos;";
      return;
    default:
      svg << bytes;
  }
}

}  // namespace

void write_svg_text(TextWriter& svg, std::string_view text, std::size_t room) {
  if (room == 0) return;
  const bool cut = width_of(text) > room;
  // A cut text leaves one unit for the ellipsis.
  const std::size_t room_for_text = cut ? room - 1 : room;
  std::size_t width = 0;
  while (!text.empty()) {
    const Character character = first_character(text);
    width += width_of(character);
    if (width > room_for_text) break;
    write_character(svg, character, text.substr(0, character.length));
    text.remove_prefix(character.length);
  }
  if (cut) svg << kEllipsis;
}

}  // namespace kv::convert
