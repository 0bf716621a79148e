// .non, the text format that public puzzle collections share: its reader and its writer.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "convert/readers.h"
#include "convert/text_lines.h"
#include "convert/text_writer.h"
#include "convert/writers.h"

namespace kv::convert {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }
bool is_letter(char byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }
// A byte that continues a UTF-8 character and so begins none.
bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The column of the character that holds the byte `offset` bytes into `text`, or of the one right
// behind the text: the characters in front of it, plus one.
std::size_t column_in(std::string_view text, std::size_t offset) {
  while (offset > 0 && offset < text.size() && continues_character(text[offset])) --offset;
  const std::string_view before = text.substr(0, offset);
  return 1 + static_cast<std::size_t>(std::count_if(before.begin(), before.end(), [](char byte) {
           return !continues_character(byte);
         }));
}

// A whole decimal number, at most `largest`; nothing when `text` is none, kTooLarge's number
// when it is one beyond `largest`.
struct Number {
  bool is_number = false;
  bool too_large = false;
  unsigned value = 0;
};
Number number_of(std::string_view text, unsigned largest) {
  Number number;
  if (text.empty()) return number;
  for (const char byte : text) {
    if (!is_digit(byte)) return number;
  }
  number.is_number = true;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number.value);
  number.too_large =
      error != std::errc() || end != text.data() + text.size() || number.value > largest;
  return number;
}

// The first word of a line, and what follows it.
struct KeyLine {
  std::string_view key;
  std::string_view value;
};
KeyLine split_key(std::string_view line) {
  const std::size_t end = line.find_first_of(" \t");
  if (end == std::string_view::npos) return {line, {}};
  return {line.substr(0, end), trimmed(line.substr(end))};
}

// How a clue line was read, and for a line that cannot be read, how many of its bytes come
// before the place where reading stopped.
struct ClueLineRead {
  ReadOutcome outcome = ReadOutcome::kRead;
  std::size_t stopped_at = 0;
};

// One line of a rows or columns section: its numbers separated by commas (blanks around them
// allowed); an empty line or a lone 0 is a line with no clue number. Zeros among other numbers
// are kept as read. A field that is no number stops reading at its first byte that is no digit
// (an empty field at its comma), a number above 255 at its first digit.
template <std::size_t Capacity>
ClueLineRead read_clue_line(std::string_view line, ClueList<Capacity>& list) {
  list = {};
  const std::string_view whole = line;
  line = trimmed(line);
  if (line.empty() || line == "0") return {};
  std::size_t count = 0;
  std::size_t field_start = static_cast<std::size_t>(line.data() - whole.data());
  while (true) {
    const std::size_t comma = line.find(',');
    const std::string_view untrimmed = line.substr(0, comma);
    const std::string_view field = trimmed(untrimmed);
    const std::size_t blanks =
        field.empty() ? untrimmed.size() : static_cast<std::size_t>(field.data() - line.data());
    std::size_t digits = 0;
    while (digits < field.size() && is_digit(field[digits])) ++digits;
    // A colour puzzle writes a colour's letter behind each number.
    if (digits > 0 && digits < field.size() && is_letter(field[digits])) {
      return {ReadOutcome::kColours};
    }
    const Number number = number_of(field, 255);
    if (!number.is_number) return {ReadOutcome::kCantRead, field_start + blanks + digits};
    if (number.too_large) return {ReadOutcome::kCantRead, field_start + blanks};
    if (count == Capacity) return {ReadOutcome::kTooLarge};
    list.clues[count++] = static_cast<std::uint8_t>(number.value);
    if (comma == std::string_view::npos) break;
    line = line.substr(comma + 1);
    field_start += comma + 1;
  }
  // A lone 0, however written (00), is a line with no clue number.
  list.count = count == 1 && list.clues[0] == 0 ? 0 : static_cast<std::uint8_t>(count);
  return {};
}

// The value of a title or author line: the text between its quotation marks, or the whole value
// when it has none.
std::string_view unquoted(std::string_view value) {
  if (value.starts_with('"')) value.remove_prefix(1);
  if (value.ends_with('"')) value.remove_suffix(1);
  return value;
}

// A rows or columns section as it is read: the lines after its key, until as many lines as the
// size says, or, when the size is not known yet, until the next key or the end.
struct Section {
  bool present = false;
  std::size_t key_line = 0;
  std::size_t key_column = 0;
  std::size_t count = 0;
};

// The goal as read: its cells one character each, from between its quotation marks.
struct Goal {
  bool present = false;
  std::size_t line = 0;
  std::size_t first_column = 0;  // of the first cell, or of where it would stand
  std::size_t length = 0;
  std::array<char, kMaxColumns * kMaxRows> cells{};
};

class CommunityTextReader {
 public:
  CommunityTextReader(Input& file, Document& document) : lines_(file), document_(document) {}

  ReadResult read() {
    document_.puzzle = {};
    document_.grid_count = 0;
    document_.title = {};
    document_.author = {};
    bool has_line = lines_.next();
    bool first = true;
    while (has_line) {
      std::string_view line = lines_.text();
      if (first && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
      first = false;
      line = trimmed(line);
      if (line.starts_with("====")) {
        if (seen_key_) break;  // the next puzzle of a bundle
        has_line = lines_.next();
        continue;
      }
      const KeyLine key_line = split_key(line);
      const std::string_view key = key_line.key;
      if (key == "rows" || key == "columns") {
        const ReadResult result = read_section(key == "rows", column_of(key.data()));
        if (result != kReadWhole) return result;
        has_line = pending_line_;
        continue;
      }
      if (lines_.cut() && (key == "width" || key == "height" || key == "goal")) {
        return wrong_at(lines_.text().size());
      }
      if (key == "width" || key == "height") {
        seen_key_ = true;
        const bool is_width = key == "width";
        const std::string_view value = key_line.value;
        const Number number = number_of(value, is_width ? kMaxColumns : kMaxRows);
        if (!number.is_number) {
          // At the first byte that is no digit, or behind the key when no value follows it.
          if (value.empty()) return wrong_at(offset_of(key.data()) + key.size());
          std::size_t digits = 0;
          while (is_digit(value[digits])) ++digits;
          return wrong_at(offset_of(value.data()) + digits);
        }
        if (number.too_large) return read_failure(ReadOutcome::kTooLarge, lines_.number());
        (is_width ? width_ : height_) = static_cast<std::uint8_t>(number.value);
      } else if (key == "goal") {
        seen_key_ = true;
        if (const std::optional<std::size_t> stopped = take_goal(key, key_line.value)) {
          return wrong_at(*stopped);
        }
      } else if (key == "title") {
        document_.title.assign(unquoted(key_line.value));
      } else if (key == "by") {
        document_.author.assign(unquoted(key_line.value));
      } else if (key == "color" || key == "colour") {
        return read_failure(ReadOutcome::kColours, lines_.number());
      }
      has_line = lines_.next();
    }
    if (lines_.failed()) return read_failure(ReadOutcome::kCantRead);
    return finish();
  }

 private:
  // Where `at` lies in the line just read, in bytes from its start.
  std::size_t offset_of(const char* at) const {
    return static_cast<std::size_t>(at - lines_.text().data());
  }

  // The column of the character that begins `offset` bytes into the line just read: the
  // characters in front of it, plus one. The byte-order mark in front of the first line is no
  // character of it.
  std::size_t column_of(std::size_t offset) const {
    std::string_view line = lines_.text();
    if (lines_.number() == 1 && line.starts_with(kByteOrderMark) &&
        offset >= kByteOrderMark.size()) {
      line.remove_prefix(kByteOrderMark.size());
      offset -= kByteOrderMark.size();
    }
    return column_in(line, offset);
  }
  std::size_t column_of(const char* at) const { return column_of(offset_of(at)); }

  // The line just read is wrong, reading having stopped `offset` bytes into it.
  ReadResult wrong_at(std::size_t offset) const {
    return read_failure(ReadOutcome::kCantRead, lines_.number(), column_of(offset));
  }

  // Reads the lines of a section, whose key stands at `key_column`; leaves in pending_line_
  // whether a line behind it was read.
  ReadResult read_section(bool is_rows, std::size_t key_column) {
    seen_key_ = true;
    Section& section = is_rows ? rows_ : columns_;
    section = {true, lines_.number(), key_column, 0};
    const std::optional<std::uint8_t>& known = is_rows ? height_ : width_;
    const bool size_known = known.has_value();
    const std::size_t size = known.value_or(0);
    const std::size_t capacity = is_rows ? kMaxRows : kMaxColumns;
    std::size_t blank_run = 0;  // empty lines not yet known to belong to the section
    while (true) {
      pending_line_ = lines_.next();
      if (!pending_line_) break;
      if (size_known && section.count == size) {
        // Known size: blank lines behind the section lie between keys.
        if (!trimmed(lines_.text()).empty()) break;
        continue;
      }
      const std::string_view line = trimmed(lines_.text());
      if (!size_known && !line.empty() && is_letter(line.front())) break;
      if (!size_known && line.empty()) {
        ++blank_run;
        continue;
      }
      if (lines_.cut()) return wrong_at(lines_.text().size());
      // Empty lines inside a section of unknown size are empty lines of it.
      if (section.count + blank_run >= capacity) {
        return read_failure(ReadOutcome::kTooLarge, lines_.number());
      }
      for (; blank_run > 0; --blank_run) set_line(is_rows, section.count++, {});
      const ClueLineRead read = set_line(is_rows, section.count++, line);
      if (read.outcome == ReadOutcome::kCantRead) {
        return wrong_at(offset_of(line.data()) + read.stopped_at);
      }
      if (read.outcome != ReadOutcome::kRead) return read_failure(read.outcome, lines_.number());
    }
    if (lines_.failed()) return read_failure(ReadOutcome::kCantRead);
    // A section of known size that the file ends inside: its missing lines are wrong.
    if (size_known && section.count < size) {
      return read_failure(ReadOutcome::kCantRead, lines_.number() + 1, 1);
    }
    return kReadWhole;
  }

  ClueLineRead set_line(bool is_rows, std::size_t index, std::string_view line) {
    return is_rows ? read_clue_line(line, document_.puzzle.row_clues[index])
                   : read_clue_line(line, document_.puzzle.column_clues[index]);
  }

  // Keeps the goal `value` that follows `key`; where reading stopped, in bytes from the line's
  // start, when it holds more cells than any puzzle has.
  std::optional<std::size_t> take_goal(std::string_view key, std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    goal_.present = true;
    goal_.line = lines_.number();
    goal_.first_column =
        value.empty() ? column_of(key.data()) + key.size() : column_of(value.data());
    if (value.size() > goal_.cells.size()) return offset_of(value.data()) + goal_.cells.size();
    goal_.length = value.size();
    std::copy(value.begin(), value.end(), goal_.cells.begin());
    return std::nullopt;
  }

  ReadResult finish() {
    if (!width_ || !height_ || !rows_.present || !columns_.present) {
      return read_failure(ReadOutcome::kCantRead);
    }
    if (rows_.count != *height_) {
      return read_failure(ReadOutcome::kCantRead, rows_.key_line, rows_.key_column);
    }
    if (columns_.count != *width_) {
      return read_failure(ReadOutcome::kCantRead, columns_.key_line, columns_.key_column);
    }
    Puzzle& puzzle = document_.puzzle;
    puzzle.columns = *width_;
    puzzle.rows = *height_;
    if (goal_.present) {
      const std::size_t cells = std::size_t{puzzle.columns} * puzzle.rows;
      if (goal_.length != cells) {
        // At the first cell too many, or where the first missing one would stand.
        const std::string_view goal(goal_.cells.data(), goal_.length);
        return read_failure(
            ReadOutcome::kCantRead, goal_.line,
            goal_.first_column - 1 + column_in(goal, std::min(goal_.length, cells)));
      }
      Grid& grid = document_.grids[0];
      grid = {};
      for (std::size_t r = 0; r < puzzle.rows; ++r) {
        for (std::size_t c = 0; c < puzzle.columns; ++c) {
          grid.set(r, c, goal_.cells[r * puzzle.columns + c] != '0');
        }
      }
      document_.grid_count = 1;
    }
    return kReadWhole;
  }

  CommunityTextLines lines_;
  Document& document_;
  std::optional<std::uint8_t> width_;
  std::optional<std::uint8_t> height_;
  Section rows_;
  Section columns_;
  Goal goal_;
  bool seen_key_ = false;
  bool pending_line_ = false;
};

template <std::size_t Capacity>
void write_clue_line(const ClueList<Capacity>& list, TextWriter& text) {
  if (list.count == 0) {
    text << "0\n";
    return;
  }
  for (std::size_t i = 0; i < list.count; ++i) {
    if (i > 0) text << ',';
    text << static_cast<int>(list.clues[i]);
  }
  text << '\n';
}

}  // namespace

ReadResult read_community_text(Input& file, Document& document) {
  CommunityTextReader reader(file, document);
  return reader.read();
}

bool write_community_text(const Document& document, Output& out) {
  const Puzzle& puzzle = document.puzzle;
  TextWriter text(out);
  text << "width " << static_cast<int>(puzzle.columns) << "\nheight "
       << static_cast<int>(puzzle.rows) << "\n\nrows\n";
  for (std::size_t r = 0; r < puzzle.rows; ++r) write_clue_line(puzzle.row_clues[r], text);
  text << "\ncolumns\n";
  for (std::size_t c = 0; c < puzzle.columns; ++c) write_clue_line(puzzle.column_clues[c], text);
  if (document.has_picture()) {
    const Grid& grid = document.grids[0];
    text << "\ngoal \"";
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      for (std::size_t c = 0; c < puzzle.columns; ++c) text << (grid.filled(r, c) ? '1' : '0');
    }
    text << "\"\n";
  }
  return text.written();
}

}  // namespace kv::convert
