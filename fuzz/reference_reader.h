// Reference models of how kv_make reads a listing, for the fuzz targets: plain and slow, written
// from the rules and not from the reader. The text is first cut at its 0x1A and split into all of
// its lines, and only then taken apart line by line; numbers go through the standard library's
// own digit conversion.
#ifndef KELVO_FUZZ_REFERENCE_READER_H_
#define KELVO_FUZZ_REFERENCE_READER_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "make/make.h"

namespace kv::fuzz {

// A number: blanks, an optional sign, then decimal digits or "$" and hexadecimal digits, nothing
// else up to the end. A decimal magnitude may reach 2^31 - 1, a hexadecimal one 2^32 - 1.
inline std::optional<std::uint32_t> reference_number(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  std::uint64_t largest = 2147483647;
  if (text.starts_with('$')) {
    base = 16;
    largest = 0xFFFFFFFF;
    text.remove_prefix(1);
  }
  // from_chars takes no sign into an unsigned number, and in base 16 exactly 0-9, A-F and a-f.
  if (text.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  const char* const end = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), end, magnitude, base);
  if (result.ec != std::errc() || result.ptr != end || magnitude > largest) return std::nullopt;
  const auto value = static_cast<std::uint32_t>(magnitude);
  return negative ? 0u - value : value;
}

inline std::uint32_t reference_number_or_zero(std::string_view text) {
  return reference_number(text).value_or(0);
}

// The size line, by positions counted from 1: p the first "x", q the first "]" (0 for none);
// W from positions 2 to p - 1, H from p + 1 to q - 1.
inline ListingSize reference_size_line(std::string_view line) {
  const std::size_t x = line.find('x');
  const std::size_t p = x == std::string_view::npos ? 0 : x + 1;
  const std::size_t bracket = line.find(']');
  const std::size_t q = bracket == std::string_view::npos ? 0 : bracket + 1;
  ListingSize size;
  if (p >= 3)
    size.columns = static_cast<std::uint16_t>(reference_number_or_zero(line.substr(1, p - 2)));
  if (q >= p + 2) {
    size.rows = static_cast<std::uint16_t>(reference_number_or_zero(line.substr(p, q - 1 - p)));
  }
  return size;
}

// One line of the text as the reader should give it.
struct ReferenceLine {
  std::string bytes;           // its first 255 bytes, without the line end
  std::size_t end = 0;         // where its CR stands, or the end of the text when it has none
  bool meets_failure = false;  // reading it runs into the failure behind the bytes
};

// The text of a listing: everything before its first 0x1A, split into lines.
struct ReferenceText {
  std::vector<ReferenceLine> lines;
  std::size_t text_end = 0;  // where the text ends: at the 0x1A, or behind the last byte
  bool ended_by_mark = false;
  bool failure_at_end = false;  // the reader looking at the text's end meets the failure

  // The line of that index, or the empty line a read past the text gives.
  std::string_view line(std::size_t index) const {
    return index < lines.size() ? std::string_view(lines[index].bytes) : std::string_view();
  }
  bool line_fails(std::size_t index) const {
    return index < lines.size() ? lines[index].meets_failure : failure_at_end;
  }
};

// `bytes` followed by the end of the file, or by a read that fails when `fails` is set.
inline ReferenceText reference_text(std::string_view bytes, bool fails) {
  ReferenceText text;
  const std::size_t mark = bytes.find('\x1A');
  text.ended_by_mark = mark != std::string_view::npos;
  const std::string_view all = bytes.substr(0, mark);
  text.text_end = all.size();
  text.failure_at_end = fails && !text.ended_by_mark;
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t cr = all.find('\r', start);
    ReferenceLine line;
    line.end = cr == std::string_view::npos ? all.size() : cr;
    line.bytes = std::string(all.substr(start, std::min<std::size_t>(line.end - start, 255)));
    // Behind a CR the reader looks for a LF: at the text's end it meets what stands there.
    line.meets_failure =
        text.failure_at_end && (cr == std::string_view::npos || cr + 1 == all.size());
    start = cr == std::string_view::npos ? all.size() : cr + 1;
    if (start < all.size() && all[start] == '\n') ++start;
    text.lines.push_back(std::move(line));
  }
  return text;
}

// What kv_make's listing reader should make of a listing.
struct ReferenceReading {
  MakeOutcome outcome = MakeOutcome::kRead;
  std::string puzzle_file;  // the clue bytes it writes, when the outcome is kRead
  // From where on no byte can change the result: behind the CR of the empty line or the 0x1A
  // that ended the column clue lines; the size of the input when they ran to its end.
  std::size_t unread_from = 0;
};

inline ReferenceReading reference_reading(std::string_view bytes, bool fails) {
  const ReferenceText text = reference_text(bytes, fails);
  ReferenceReading reading;
  reading.unread_from = bytes.size();
  const auto refuse = [&](MakeOutcome outcome) {
    reading.outcome = outcome;
    return reading;
  };

  if (text.line_fails(0)) return refuse(MakeOutcome::kReadError);
  const ListingSize size = reference_size_line(text.line(0));
  if (size.columns > 40 || size.rows > 44) return refuse(MakeOutcome::kTooLarge);
  const std::size_t columns = size.columns;
  const std::size_t rows = size.rows;

  std::vector<std::vector<std::uint8_t>> row_numbers(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    if (text.line_fails(1 + r)) return refuse(MakeOutcome::kReadError);
    const std::string_view line = text.line(1 + r);
    // The picture area and its blank, 2W + 1 bytes, are skipped unread.
    std::string_view clue_part = line.size() > 2 * columns + 1 ? line.substr(2 * columns + 1) : "";
    std::vector<std::string_view> pieces;
    while (!clue_part.empty()) {
      const std::size_t separator = clue_part.find('\xA5');
      pieces.push_back(clue_part.substr(0, separator));
      clue_part = separator == std::string_view::npos ? "" : clue_part.substr(separator + 1);
    }
    if (pieces.size() > 20) return refuse(MakeOutcome::kTooLarge);
    for (std::string_view piece : pieces) {
      row_numbers[r].push_back(static_cast<std::uint8_t>(reference_number_or_zero(piece)));
    }
  }

  std::vector<std::size_t> column_counts(columns, 0);
  std::vector<std::vector<std::uint8_t>> column_numbers(columns, std::vector<std::uint8_t>(22, 0));
  for (std::size_t level = 1;; ++level) {
    const std::size_t index = rows + level;
    if (index >= text.lines.size()) {
      if (text.failure_at_end) return refuse(MakeOutcome::kReadError);
      if (text.ended_by_mark) reading.unread_from = text.text_end + 1;
      break;
    }
    if (text.line_fails(index)) return refuse(MakeOutcome::kReadError);
    const std::string_view line = text.line(index);
    if (line.empty()) {
      reading.unread_from = text.lines[index].end + 1;
      break;
    }
    for (std::size_t c = 0; c < columns && 2 * c < line.size(); ++c) {
      const std::optional<std::uint32_t> number = reference_number(line.substr(2 * c, 2));
      if (!number) continue;
      if (level > 22) return refuse(MakeOutcome::kTooLarge);
      column_counts[c] = level;
      column_numbers[c][level - 1] = static_cast<std::uint8_t>(*number);
    }
  }

  std::string& file = reading.puzzle_file;
  file += static_cast<char>(columns);
  file += static_cast<char>(rows);
  for (const std::vector<std::uint8_t>& numbers : row_numbers) {
    file += static_cast<char>(numbers.size());
    for (std::uint8_t number : numbers) file += static_cast<char>(number);
  }
  for (std::size_t c = 0; c < columns; ++c) {
    file += static_cast<char>(column_counts[c]);
    for (std::size_t k = 0; k < column_counts[c]; ++k)
      file += static_cast<char>(column_numbers[c][k]);
  }
  return reading;
}

}  // namespace kv::fuzz

#endif  // KELVO_FUZZ_REFERENCE_READER_H_
