/*
 * Checks the reader that turns a text listing into a puzzle, from its smallest part up to the
 * whole: one number, the size line, the clues of a row, a line of column clues, then complete
 * listings. The part tests run tables of byte strings through one function each and look at the
 * returned value or the filled lists. The listing tests feed an in-memory stream to read_listing
 * and compare the puzzle through the bytes write_clues makes of it. Last, generated puzzles go
 * through show_puzzle and back, so the printer and the reader must agree on the format.
 */
#include "make/make.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "make/listing_text.h"
#include "puzzle/puzzle_format.h"
#include "show/show.h"
#include "tests/support/case_name.h"
#include "tests/support/memory_stream.h"
#include "tests/support/worked_example.h"

namespace kv {
namespace {

using test_kit::bytes;
using test_kit::kSeparator;
using test_kit::kWhite;
using test_kit::kWorkedClues;
using test_kit::kWorkedClueSections;
using test_kit::kWorkedListing;
using test_kit::MemoryInput;
using test_kit::MemoryOutput;

// The span points into `text` and owns nothing. A temporary such as `twenty + kSeparator` is fine
// as an argument because it lives until the end of the full expression; a span kept longer would
// dangle.
std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The expected strings below follow this layout: columns, rows, then for each row its clue count
// and numbers, then the same for each column. One column and two rows, with a 4 in the first row
// only, give 1, 2, 1, 4, 0, 0.
std::string clue_bytes(const Puzzle& puzzle) {
  MemoryOutput out;
  write_clues(puzzle, out);
  return out.bytes();
}

// ---- Numbers ----

struct NumberCase {
  std::string text;
  // nullopt means the text as a whole is refused. A negative number is held as its 32-bit two's
  // complement, so "-2147483647" is 0x80000001.
  std::optional<std::uint32_t> value;
};

// Decimal digits may reach 2147483647 under either sign, so even "-2147483648" is refused, while
// "$" digits may fill all 32 bits and a minus then negates modulo 2^32. Leading zeros do not count
// toward either limit. Blanks may stand only in front, a tab is no blank, and the sign comes
// before the "$".
TEST(ReadNumber, TakesBlanksSignDecimalAndHexadecimal) {
  const NumberCase cases[] = {
      // The documented examples; a clue number keeps the low 8 bits of these values.
      {"-1", 0xFFFFFFFF},
      {"256", 256},
      {"$1F", 31},
      {" 7", 7},
      {"7 ", std::nullopt},
      {"7a", std::nullopt},
      // The 32-bit limits.
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483647", 0x80000001},
      {"-2147483648", std::nullopt},
      {"00000000002147483647", 2147483647},
      {"$FFFFFFFF", 0xFFFFFFFF},
      {"$000000000ffffffff", 0xFFFFFFFF},
      {"$100000000", std::nullopt},
      {"$80000000", 0x80000000},
      {"-$80000000", 0x80000000},
      {"-$1", 0xFFFFFFFF},
      // Signs, blanks and digits.
      {"0", 0},
      {"+5", 5},
      {"  +$aB", 0xAB},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"+$", std::nullopt},
      {"- 5", std::nullopt},
      {"$ 5", std::nullopt},
      {"\t5", std::nullopt},
      {"--5", std::nullopt},
      {"$-5", std::nullopt},
      {"5$", std::nullopt},
      {"$1G", std::nullopt},
      {"1F", std::nullopt},
      {"\x81\xa0", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    // PrintToString quotes the text and escapes unprintable bytes, so blanks and a case like
    // "\x81\xa0" can be told apart in a failure message.
    EXPECT_EQ(read_number(as_bytes(c.text)), c.value) << ::testing::PrintToString(c.text);
  }
}

// ---- Size line ----

struct SizeCase {
  std::string line;
  std::uint16_t columns;
  std::uint16_t rows;
};

// The size line has no failure result: a side that cannot be read is 0. The first byte is skipped
// whatever it is, so "(5x3)" still has width 5, but "5x3]" loses its 5 and has width 0. Each side
// then follows the number rules, which is why the blank behind the 5 in "[5 x3]" gives 0. Only the
// low 16 bits stay: 65541 is 65536 + 5, so the width is 5.
TEST(SizeLine, TakesTheFirstXAndTheFirstBracket) {
  const SizeCase cases[] = {
      {"[5x3]", 5, 3},
      {"[ 5x 3]", 5, 3},
      {"[5 x3]", 0, 3},
      {"[5X3]", 0, 0},
      {"[5x3", 5, 0},
      {"(5x3)", 5, 0},
      {"5x3]", 0, 3},
      {"[$Ax3]", 10, 3},
      {"", 0, 0},
      {"x3]", 0, 3},
      {"[x]", 0, 0},
      {"[4x3]x9]", 4, 3},
      {"[4]x3]", 0, 0},           // "]" before the x: H's text is empty
      {"[4x]3]", 4, 0},           // "]" right behind the x
      {"[65541x-1]", 5, 0xFFFF},  // the low 16 bits
      {"[40x44] trailing", 40, 44},
  };
  for (const SizeCase& c : cases) {
    const ListingSize size = read_size_line(as_bytes(c.line));
    EXPECT_EQ(size.columns, c.columns) << c.line;
    EXPECT_EQ(size.rows, c.rows) << c.line;
  }
}

// ---- Clue parts ----

struct CluePartCase {
  std::string part;
  std::vector<std::uint8_t> clues;
};

// An empty piece counts as a 0 clue unless it is the last one: two separators alone give {0, 0},
// not three zeros, and "3" with one separator behind it gives just {3}. A piece that is no number
// also becomes 0 instead of failing the row, so the other clues keep their positions.
TEST(CluePart, CutsAtEverySeparator) {
  const CluePartCase cases[] = {
      {"", {}},
      {"3" + kSeparator + "1", {3, 1}},
      {"12" + kSeparator + " 7", {12, 7}},
      {"3" + kSeparator, {3}},
      {"3" + kSeparator + kSeparator + "1", {3, 0, 1}},
      {kSeparator, {0}},
      {"3" + kSeparator + "1 ", {3, 0}},
      {"3 1", {0}},
      {"-1" + kSeparator + "256" + kSeparator + "$FF", {255, 0, 255}},
      {kSeparator + kSeparator, {0, 0}},
      {"5\n6", {0}},  // a lone LF is an ordinary byte
  };
  for (const CluePartCase& c : cases) {
    RowClueList row;
    // A stale count, so that the case with the empty part passes only if the reader resets the
    // list rather than adding to it.
    row.count = 9;
    ASSERT_TRUE(read_clue_part(as_bytes(c.part), row)) << c.part;
    EXPECT_EQ(std::vector(row.numbers().begin(), row.numbers().end()), c.clues) << c.part;
  }
}

TEST(CluePart, RefusesMoreThanTwentyPieces) {
  std::string twenty = "1";
  // One piece is there already, so 19 more make 20.
  for (int i = 1; i < 20; ++i) twenty += kSeparator + "1";
  RowClueList row;
  EXPECT_TRUE(read_clue_part(as_bytes(twenty), row));
  EXPECT_EQ(row.count, 20);
  // Nothing follows the last separator, so it opens no piece and the count stays at 20.
  EXPECT_TRUE(read_clue_part(as_bytes(twenty + kSeparator), row));
  EXPECT_FALSE(read_clue_part(as_bytes(twenty + kSeparator + "1"), row));
  // The empty piece between the two separators is the 21st; being empty does not exempt it from
  // the limit.
  EXPECT_FALSE(read_clue_part(as_bytes(twenty + kSeparator + kSeparator), row));
}

// ---- Column clue lines ----

struct FieldCase {
  const char* what;
  std::string line;
  std::vector<std::uint8_t> counts;  // of columns 1 to 3 after the line at level 1
  // Slot 0 of each column's clues, the one that level 1 fills; 0 where the column got no number.
  std::vector<std::uint8_t> numbers;
};

// Fields are cut by position, two bytes per column, with no regard to where a number ends: "100 5"
// becomes "10", "0 " and "5", so column 1 gets 10, column 2 nothing because of the trailing blank,
// and column 3 gets 5 from a one-byte field. A written 0 raises the count to 1 while a blank field
// leaves it at 0, so the count must be checked along with the number.
TEST(ColumnField, CutsTwoBytesAField) {
  const FieldCase cases[] = {
      {"blanks and a zero", "   3 0", {0, 1, 1}, {0, 3, 0}},
      {"odd length", " 1 23", {1, 1, 1}, {1, 2, 3}},
      {"three digits spill", "100 5", {1, 0, 1}, {10, 0, 5}},
      {"line shorter than the width", " 9", {1, 0, 0}, {9, 0, 0}},
      {"field values", "-1$F25", {1, 1, 1}, {255, 15, 25}},
      {"letters and symbols", " a" + kWhite + "7 ", {0, 0, 0}, {0, 0, 0}},
      {"past the width", " 1 2 3 4 5", {1, 1, 1}, {1, 2, 3}},
  };
  for (const FieldCase& c : cases) {
    Puzzle puzzle;
    puzzle.columns = 3;
    ASSERT_TRUE(read_column_clue_line(as_bytes(c.line), 1, puzzle)) << c.what;
    for (std::size_t col = 0; col < 3; ++col) {
      EXPECT_EQ(puzzle.column_clues[col].count, c.counts[col]) << c.what << ", column " << col;
      EXPECT_EQ(puzzle.column_clues[col].clues[0], c.numbers[col]) << c.what << ", column " << col;
    }
    EXPECT_EQ(puzzle.column_clues[3].count, 0) << c.what;  // fields past the width go nowhere
  }
}

TEST(ColumnField, RefusesLevelTwentyThreeInsideTheWidthOnly) {
  Puzzle puzzle;
  puzzle.columns = 2;
  EXPECT_TRUE(read_column_clue_line(as_bytes(" 1 2"), 22, puzzle));
  // One line at level 22 sets the count to 22: the count is the level of the last number seen, not
  // how many numbers were read.
  EXPECT_EQ(puzzle.column_clues[1].count, 22);
  EXPECT_EQ(puzzle.column_clues[1].clues[21], 2);
  // Level 23 alone is no error; only a number inside the width at that level is, as the last check
  // shows.
  EXPECT_TRUE(read_column_clue_line(as_bytes("    "), 23, puzzle));
  EXPECT_TRUE(read_column_clue_line(as_bytes("     7"), 23, puzzle));  // column 3, past the width
  EXPECT_FALSE(read_column_clue_line(as_bytes("   7"), 23, puzzle));
}

// ---- Whole listings ----

struct ListingCase {
  const char* what;
  std::string listing;
  MakeOutcome outcome;
  std::string puzzle_file = {};  // what is written when the outcome is kRead
  // What the stream reports once its bytes are used up. With kError, a case that still expects
  // kRead proves that the reader stopped before it got there.
  ReadStatus last = ReadStatus::kEnd;

  // googletest finds this friend by argument-dependent lookup and prints the case's name as the
  // parameter.
  friend void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.what; }
};

// Adds no empty line at the end; a caller that wants the column clue lines closed appends its own
// "\r\n".
std::string lines_of(std::size_t count, const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += line + "\r\n";
  return out;
}

class ReadListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ReadListing, BuildsThePuzzle) {
  const ListingCase& c = GetParam();
  // Pieces of one byte split each CR from its LF and each number from its neighbours, so the
  // result must not depend on where a read ends.
  for (std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
    MemoryInput in(c.listing, c.last, piece);
    Puzzle puzzle;
    ASSERT_EQ(read_listing(in, puzzle), c.outcome) << c.what << ", pieces of " << piece;
    // After any other outcome the puzzle's contents are left unchecked.
    if (c.outcome == MakeOutcome::kRead) {
      EXPECT_EQ(clue_bytes(puzzle), c.puzzle_file) << c.what;
    }
  }
}

// Some results need tracing. In the gap case, "   1" leaves column 1 blank at level 1 and " 5 2"
// gives it a 5 at level 2, so it is written as 2, 0, 5. With LF alone, the whole text is one size
// line: 1x1 is found, and row and column stay without clues. Width 65577 is 41 in its low 16 bits
// and too large, while 65537 is 1 and accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadListing,
    ::testing::Values(
        ListingCase{"worked example", kWorkedListing, MakeOutcome::kRead, kWorkedClues},
        ListingCase{"grid blocks stay unread",
                    kWorkedClueSections + "\x81\xa1 9\r\n 9 9\r\n\r\n" + bytes({0x1A}),
                    MakeOutcome::kRead, kWorkedClues},
        ListingCase{"empty listing", "", MakeOutcome::kRead, bytes({0, 0})},
        ListingCase{"rows past the end of the text", "[1x2]\r\n" + kWhite + " 4",
                    MakeOutcome::kRead, bytes({1, 2, 1, 4, 0, 0})},
        ListingCase{"no empty line: every line is a level", "[1x0]\r\n 1\r\nxx\r\n 3\r\n",
                    MakeOutcome::kRead, bytes({1, 0, 3, 1, 0, 3})},
        ListingCase{"a gap in a column is written as 0", "[2x0]\r\n   1\r\n 5 2\r\n\r\n",
                    MakeOutcome::kRead, bytes({2, 0, 2, 0, 5, 2, 1, 2})},
        ListingCase{"short row line", "[2x1]\r\n" + kWhite + kWhite + "\r\n", MakeOutcome::kRead,
                    bytes({2, 1, 0, 0, 0})},
        ListingCase{"no columns: one blank before the clues",
                    "[0x2]\r\n 5\r\n 6" + kSeparator + "7\r\n", MakeOutcome::kRead,
                    bytes({0, 2, 1, 5, 2, 6, 7})},
        ListingCase{"picture area skipped unread", "[2x1]\r\n99" + kSeparator + "9 8\r\n",
                    MakeOutcome::kRead, bytes({2, 1, 1, 8, 0, 0})},
        ListingCase{"lines end in LF alone", "[1x1]\n" + kWhite + " 3\n 1\n\n", MakeOutcome::kRead,
                    bytes({1, 1, 0, 0})},
        ListingCase{"a lone CR ends a line", "[0x1]\r 5\r\r\n", MakeOutcome::kRead,
                    bytes({0, 1, 1, 5})},
        ListingCase{"CR CR LF is a line and an empty one", "[1x0]\r\r\n 5\r\n", MakeOutcome::kRead,
                    bytes({1, 0, 0})},
        ListingCase{"0x1A inside a row line", "[0x2]\r\n 5\x1a 6\r\n 7\r\n", MakeOutcome::kRead,
                    bytes({0, 2, 1, 5, 0})},
        ListingCase{"0x1A before a column clue line", "[1x0]\r\n 5\r\n\x1a 6\r\n",
                    MakeOutcome::kRead, bytes({1, 0, 1, 5})},
        // The 258-byte row line keeps 255 bytes: the blank, 253 blanks and the 1. Its rest,
        // line end included, is skipped, so the next row line is read whole.
        ListingCase{"long lines are cut to 255 bytes",
                    "[0x2]\r\n " + std::string(253, ' ') + "1" + kSeparator + "2\r\n 9\r\n",
                    MakeOutcome::kRead, bytes({0, 2, 1, 1, 1, 9})},
        ListingCase{"22 clue levels", "[1x0]\r\n" + lines_of(22, " 1") + "\r\n", MakeOutcome::kRead,
                    bytes({1, 0, 22}) + std::string(22, '\1')},
        ListingCase{"many levels past the width", "[1x0]\r\n" + lines_of(300, "   4"),
                    MakeOutcome::kRead, bytes({1, 0, 0})},
        ListingCase{"40 x 44 at most", "[40x44]\r\n", MakeOutcome::kRead,
                    bytes({40, 44}) + std::string(84, '\0')},
        ListingCase{"width above 40", "[41x0]\r\n", MakeOutcome::kTooLarge},
        ListingCase{"H above 44", "[0x45]\r\n", MakeOutcome::kTooLarge},
        ListingCase{"negative width", "[-1x0]\r\n", MakeOutcome::kTooLarge},
        ListingCase{"width beyond by its low 16 bits", "[65577x0]\r\n", MakeOutcome::kTooLarge},
        ListingCase{"width within by its low 16 bits", "[65537x0]\r\n", MakeOutcome::kRead,
                    bytes({1, 0, 0})},
        ListingCase{"21 pieces in a row", "[0x1]\r\n " + lines_of(1, std::string(20, '\xa5') + "1"),
                    MakeOutcome::kTooLarge},
        ListingCase{"level 23", "[1x0]\r\n" + lines_of(22, "  ") + " 1\r\n",
                    MakeOutcome::kTooLarge},
        // With an 8-bit counter level 257 would come round to level 1.
        ListingCase{"the level counter never wraps", "[1x0]\r\n" + lines_of(256, "  ") + " 1\r\n",
                    MakeOutcome::kTooLarge},
        ListingCase{"read error inside the rows", "[0x3]\r\n 5\r\n", MakeOutcome::kReadError, "",
                    ReadStatus::kError},
        ListingCase{"read error before the column clue lines end", "[1x0]\r\n 5\r\n",
                    MakeOutcome::kReadError, "", ReadStatus::kError},
        ListingCase{"read error inside the size line", "[1x", MakeOutcome::kReadError, "",
                    ReadStatus::kError},
        ListingCase{"read error inside a column clue line", "[2x0]\r\n 5 ", MakeOutcome::kReadError,
                    "", ReadStatus::kError},
        ListingCase{"an error behind the empty line is never met", "[1x0]\r\n 5\r\n\r\n",
                    MakeOutcome::kRead, bytes({1, 0, 1, 5}), ReadStatus::kError},
        ListingCase{"an error behind 0x1A is never met", "[0x0]\x1a", MakeOutcome::kRead,
                    bytes({0, 0}), ReadStatus::kError}),
    test_kit::CaseName());

TEST(ReadListing, ReadsNothingBehindTheEmptyLine) {
  MemoryInput in(kWorkedClueSections + "rest");
  Puzzle puzzle;
  ASSERT_EQ(read_listing(in, puzzle), MakeOutcome::kRead);
  // An exact count: it fails if the reader takes even one byte of "rest" to look ahead, or leaves
  // part of the empty line unread.
  EXPECT_EQ(in.consumed(), kWorkedClueSections.size());
}

// ---- Round trip: kv_show's listing of a puzzle builds back into its clue bytes ----

std::string round_trip(const std::string& puzzle_file) {
  MemoryInput file(puzzle_file);
  MemoryOutput listing;
  // A refusal comes back as text, so the caller's comparison fails and shows the reason. It can
  // never equal a puzzle file, whose first byte is a width of at most 40, far below the code of
  // any letter.
  if (show_puzzle(file, listing) != ShowOutcome::kComplete) return "kv_show refused it";
  MemoryInput text(listing.bytes());
  Puzzle built;
  if (read_listing(text, built) != MakeOutcome::kRead) return "refused: " + listing.bytes();
  return clue_bytes(built);
}

TEST(RoundTrip, GeneratedPuzzlesWithinTheLimits) {
  std::mt19937 random(20261220);  // a fixed random start, so every run sees the same puzzles
  // The standard fixes the output of mt19937 but not that of its distributions, so a plain
  // remainder keeps the puzzles the same on every platform. The bound must not exceed 256, or the
  // cast would cut the value.
  auto below = [&](unsigned bound) { return static_cast<std::uint8_t>(random() % bound); };
  for (int i = 0; i < 2000; ++i) {
    Puzzle puzzle;
    // Every fourth puzzle takes the largest sizes and counts, to reach the longest lines.
    const bool largest = i % 4 == 0;
    puzzle.columns = largest ? kMaxColumns : below(kMaxColumns + 1);
    puzzle.rows = largest ? kMaxRows : below(kMaxRows + 1);
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      RowClueList& row = puzzle.row_clues[r];
      row.count = largest ? kMaxRowClues : below(kMaxRowClues + 1);
      // A row clue may be any byte, since separators rather than a fixed width divide a row's
      // numbers.
      for (std::size_t k = 0; k < row.count; ++k) row.clues[k] = below(256);
    }
    for (std::size_t c = 0; c < puzzle.columns; ++c) {
      ColumnClueList& column = puzzle.column_clues[c];
      // Even the largest puzzles vary this count, so neighbouring columns differ in height. Read
      // back, a count is the level of the last number, so the listing must keep each clue at its
      // own level and print a final 0 as a digit rather than a blank.
      column.count = largest ? below(kMaxColumnClues + 1) : below(kMaxColumnClues / 2);
      // Stops at 99, the largest decimal number that fits a column's two-byte field.
      for (std::size_t k = 0; k < column.count; ++k) column.clues[k] = below(100);
    }
    const std::string file = clue_bytes(puzzle);
    ASSERT_EQ(round_trip(file), file) << "puzzle " << i;
  }
}

}  // namespace
}  // namespace kv
