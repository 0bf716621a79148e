// Fuzz target: any bytes as the community text format (.non) through kv_convert's reader;
// fuzz_convert.h says what must hold. The same bytes, and the title and author read, as the sheet
// writes outside text: UTF-8 that XML takes, no mark-up, within its room.
#include "convert/svg_text.h"
#include "convert/text_writer.h"
#include "fuzz/fuzz_convert.h"

namespace {

// A plain reading of UTF-8 by the bit patterns of its bytes: whether `text` is well-formed UTF-8
// of XML characters (no overlong form, surrogate or code point beyond U+10FFFF, no control
// character but tab, LF and CR, neither U+FFFE nor U+FFFF), and how many characters it holds.
bool is_xml_utf8(std::string_view text, std::size_t& characters) {
  characters = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code_point = 0;
    if (lead < 0x80) {
      length = 1;
      code_point = lead;
    } else if ((lead >> 5) == 0x6) {
      length = 2;
      code_point = lead & 0x1F;
    } else if ((lead >> 4) == 0xE) {
      length = 3;
      code_point = lead & 0x0F;
    } else if ((lead >> 3) == 0x1E) {
      length = 4;
      code_point = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte >> 6) != 0x2) return false;
      code_point = (code_point << 6) | (byte & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < kSmallest[length] || code_point > 0x10FFFF) return false;
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;
    if (code_point < 0x20 && code_point != '\t' && code_point != '\n' && code_point != '\r') {
      return false;
    }
    if (code_point == 0xFFFE || code_point == 0xFFFF) return false;
    i += length;
    ++characters;
  }
  return true;
}

void check_svg_text(std::string_view text, std::size_t room) {
  kv::test_kit::MemoryOutput out;
  kv::convert::TextWriter svg(out);
  kv::convert::write_svg_text(svg, text, room);
  KV_FUZZ_CHECK(svg.written());
  const std::string written = out.bytes();
  std::size_t characters = 0;
  KV_FUZZ_CHECK(is_xml_utf8(written, characters));
  KV_FUZZ_CHECK(written.find_first_of("<>\"'") == std::string::npos);
  // Every & begins an entity, which counts as one character of the room.
  std::size_t entity_bytes = 0;
  for (std::size_t at = written.find('&'); at != std::string::npos;
       at = written.find('&', at + 1)) {
    const std::string_view rest = std::string_view(written).substr(at);
    bool known = false;
    for (const std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
      if (rest.starts_with(entity)) {
        known = true;
        entity_bytes += entity.size() - 1;
      }
    }
    KV_FUZZ_CHECK(known);
  }
  KV_FUZZ_CHECK(characters - entity_bytes <= room);
  KV_FUZZ_CHECK(text.empty() == written.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::check_reader(kv::convert::FileKind::kCommunityText, data, size);
  check_svg_text(std::string_view(reinterpret_cast<const char*>(data), size), 1 + size % 64);
  check_svg_text(kv::fuzz::g_first.title.view(), 40);
  check_svg_text(kv::fuzz::g_first.author.view(), 60);
  return 0;
}
