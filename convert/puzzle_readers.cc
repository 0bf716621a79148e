// The readers of the two puzzle kinds: the puzzle file and the community text format.
#include <charconv>
#include <optional>
#include <string_view>

#include "convert/readers.h"
#include "convert/text_lines.h"

namespace kv::convert {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }
bool is_letter(char byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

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

// One line of a rows or columns section: its numbers separated by commas (blanks around them
// allowed); an empty line or a lone 0 is a line with no clue number. Zeros among other numbers
// are kept as read.
template <std::size_t Capacity>
ReadOutcome read_clue_line(std::string_view line, ClueList<Capacity>& list) {
  list = {};
  line = trimmed(line);
  if (line.empty() || line == "0") return ReadOutcome::kRead;
  std::size_t count = 0;
  while (true) {
    const std::size_t comma = line.find(',');
    const std::string_view field = trimmed(line.substr(0, comma));
    std::size_t digits = 0;
    while (digits < field.size() && is_digit(field[digits])) ++digits;
    // A colour puzzle writes a colour's letter behind each number.
    if (digits > 0 && digits < field.size() && is_letter(field[digits])) {
      return ReadOutcome::kColours;
    }
    const Number number = number_of(field, 255);
    if (!number.is_number || number.too_large) return ReadOutcome::kCantRead;
    if (count == Capacity) return ReadOutcome::kTooLarge;
    list.clues[count++] = static_cast<std::uint8_t>(number.value);
    if (comma == std::string_view::npos) break;
    line = line.substr(comma + 1);
  }
  // A lone 0, however written (00), is a line with no clue number.
  list.count = count == 1 && list.clues[0] == 0 ? 0 : static_cast<std::uint8_t>(count);
  return ReadOutcome::kRead;
}

// A rows or columns section as it is read: the lines after its key, until as many lines as the
// size says, or, when the size is not known yet, until the next key or the end.
struct Section {
  bool present = false;
  std::size_t key_line = 0;
  std::size_t count = 0;
};

// The goal as read: its cells one character each, from between its quotation marks.
struct Goal {
  bool present = false;
  std::size_t line = 0;
  std::size_t length = 0;
  std::array<char, kMaxColumns * kMaxRows> cells{};
};

class CommunityTextReader {
 public:
  CommunityTextReader(Input& file, Document& document) : lines_(file), document_(document) {}

  ReadResult read() {
    document_.puzzle = {};
    document_.grid_count = 0;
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
        const ReadResult result = read_section(key == "rows");
        if (result != kReadWhole) return result;
        has_line = pending_line_;
        continue;
      }
      if (lines_.cut() && (key == "width" || key == "height" || key == "goal")) return wrong();
      if (key == "width" || key == "height") {
        seen_key_ = true;
        const bool is_width = key == "width";
        const Number number = number_of(key_line.value, is_width ? kMaxColumns : kMaxRows);
        if (!number.is_number) return wrong();
        if (number.too_large) return read_failure(ReadOutcome::kTooLarge, lines_.number());
        (is_width ? width_ : height_) = static_cast<std::uint8_t>(number.value);
      } else if (key == "goal") {
        seen_key_ = true;
        if (!take_goal(key_line.value)) return wrong();
      } else if (key == "color" || key == "colour") {
        return read_failure(ReadOutcome::kColours, lines_.number());
      }
      has_line = lines_.next();
    }
    if (lines_.failed()) return read_failure(ReadOutcome::kCantRead);
    return finish();
  }

 private:
  ReadResult wrong() const { return read_failure(ReadOutcome::kCantRead, lines_.number()); }

  // Reads the lines of a section; leaves in pending_line_ whether a line behind it was read.
  ReadResult read_section(bool is_rows) {
    seen_key_ = true;
    Section& section = is_rows ? rows_ : columns_;
    section = {true, lines_.number(), 0};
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
      if (lines_.cut()) return wrong();
      // Empty lines inside a section of unknown size are empty lines of it.
      if (section.count + blank_run >= capacity) {
        return read_failure(ReadOutcome::kTooLarge, lines_.number());
      }
      for (; blank_run > 0; --blank_run) set_line(is_rows, section.count++, {});
      const ReadOutcome outcome = set_line(is_rows, section.count++, line);
      if (outcome != ReadOutcome::kRead) return read_failure(outcome, lines_.number());
    }
    if (lines_.failed()) return read_failure(ReadOutcome::kCantRead);
    // A section of known size that the file ends inside: its missing lines are wrong.
    if (size_known && section.count < size)
      return read_failure(ReadOutcome::kCantRead, lines_.number() + 1);
    return kReadWhole;
  }

  ReadOutcome set_line(bool is_rows, std::size_t index, std::string_view line) {
    return is_rows ? read_clue_line(line, document_.puzzle.row_clues[index])
                   : read_clue_line(line, document_.puzzle.column_clues[index]);
  }

  bool take_goal(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    goal_.present = true;
    goal_.line = lines_.number();
    if (value.size() > goal_.cells.size()) return false;
    goal_.length = value.size();
    std::copy(value.begin(), value.end(), goal_.cells.begin());
    return true;
  }

  ReadResult finish() {
    if (!width_ || !height_ || !rows_.present || !columns_.present) {
      return read_failure(ReadOutcome::kCantRead);
    }
    if (rows_.count != *height_) return read_failure(ReadOutcome::kCantRead, rows_.key_line);
    if (columns_.count != *width_) return read_failure(ReadOutcome::kCantRead, columns_.key_line);
    Puzzle& puzzle = document_.puzzle;
    puzzle.columns = *width_;
    puzzle.rows = *height_;
    if (goal_.present) {
      if (goal_.length != std::size_t{puzzle.columns} * puzzle.rows) {
        return read_failure(ReadOutcome::kCantRead, goal_.line);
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

  TextLines lines_;
  Document& document_;
  std::optional<std::uint8_t> width_;
  std::optional<std::uint8_t> height_;
  Section rows_;
  Section columns_;
  Goal goal_;
  bool seen_key_ = false;
  bool pending_line_ = false;
};

}  // namespace

ReadResult read_puzzle_file(Input& file, Document& document) {
  document.grid_count = 0;
  switch (read_clues(file, document.puzzle)) {
    case ClueReadOutcome::kRead:
      break;
    case ClueReadOutcome::kCutShort:
      return read_failure(ReadOutcome::kCantRead);
    case ClueReadOutcome::kTooLarge:
      return read_failure(ReadOutcome::kTooLarge);
  }
  const Puzzle& puzzle = document.puzzle;
  // A grid of no bytes would never move the read position: such bytes are not grids of ours.
  if (puzzle.columns == 0 || puzzle.rows == 0) {
    return file.has_more() || file.status() == ReadStatus::kError
               ? read_failure(ReadOutcome::kCantRead)
               : kReadWhole;
  }
  while (true) {
    Grid grid;
    const ReadStatus status = read_cell_grid(puzzle, file, grid);
    if (status == ReadStatus::kEnd) return kReadWhole;
    if (status == ReadStatus::kError) return read_failure(ReadOutcome::kCantRead);
    if (document.grid_count == kMaxKeptGrids) return read_failure(ReadOutcome::kTooLarge);
    document.grids[document.grid_count++] = grid;
  }
}

ReadResult read_community_text(Input& file, Document& document) {
  CommunityTextReader reader(file, document);
  return reader.read();
}

}  // namespace kv::convert
