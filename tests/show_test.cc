/*
 * Runs show_puzzle from a file in memory to a listing in memory and compares both the text and the
 * outcome. The listing has a size line, the blank picture with its row numbers beside it and
 * column numbers below, and then a block for each grid stored behind the clues. Clue lists are
 * read completely before anything is printed, whereas grid rows appear as they are read, so a
 * fault in the clues leaves no output and a fault in a grid leaves the rows before it.
 */
#include "show/show.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/memory_stream.h"
#include "tests/support/worked_example.h"

namespace kv {
namespace {

using test_kit::bytes;
using test_kit::cut_at;
using test_kit::kBlack;
using test_kit::kDot;
using test_kit::kSeparator;
using test_kit::kWhite;
using test_kit::kWorkedClues;
using test_kit::kWorkedClueSections;
using test_kit::kWorkedFile;
using test_kit::kWorkedGridBlock;
using test_kit::MemoryInput;
using test_kit::MemoryOutput;
using test_kit::repeat;
using test_kit::with_byte;

// 9 columns, 1 row, no clues: one grid row is two bytes.
const std::string kNineWide = bytes({9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
// Nine blank cells and the space that ends a row without numbers. As no column has a number
// either, the empty line that closes the section follows at once.
const std::string kNineWideSections = "[9x1]\r\n" + repeat(9, kWhite) + " \r\n\r\n";

// One file with the exact text and outcome it must give. The listing is compared for failing files
// as well, since part of it may already be out.
struct ShowCase {
  const char* what;
  std::string file;
  std::string listing;
  ShowOutcome outcome;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.what; }

class Show : public ::testing::TestWithParam<ShowCase> {};

// Each case runs four times, since neither the size of the pieces read nor the way the output
// takes its bytes may change the text or the outcome.
TEST_P(Show, PrintsTheListing) {
  const ShowCase& c = GetParam();
  // Read in pieces of one byte or many; written by write() alone, or built in the output's room.
  for (std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
    for (std::size_t room_limit : {std::size_t{0}, test_kit::kUnlimited}) {
      MemoryInput in(c.file, ReadStatus::kEnd, piece);
      MemoryOutput out(test_kit::kUnlimited, room_limit);
      EXPECT_EQ(show_puzzle(in, out), c.outcome) << c.what;
      EXPECT_EQ(out.bytes(), c.listing) << c.what;
    }
  }
}

// The outcome is complete only if the file ends right behind the clues or behind a whole grid; a
// half-read grid keeps its finished rows but gets no closing empty line. Without columns or rows a
// grid takes no bytes, so a byte behind the clues can belong to none and gets an outcome of its
// own. Column numbers are padded to two places, and a three-digit one pushes the rest of its line
// along: "255 0  " has seven characters, "   7  " below it six.
INSTANTIATE_TEST_SUITE_P(
    Cases, Show,
    ::testing::Values(
        ShowCase{"worked example", kWorkedFile, kWorkedClueSections + kWorkedGridBlock,
                 ShowOutcome::kComplete},
        ShowCase{"clue lists only", kWorkedClues, kWorkedClueSections, ShowOutcome::kComplete},
        ShowCase{"two grids", kWorkedFile + bytes({0xFF, 0x00, 0x10}),
                 kWorkedClueSections + kWorkedGridBlock + kBlack + kBlack + kBlack + kBlack +
                     "\r\n" + kDot + kDot + kDot + kDot + "\r\n" + kDot + kDot + kDot + kBlack +
                     "\r\n\r\n",
                 ShowOutcome::kComplete},
        ShowCase{
            "a grid and a half", kWorkedFile + "\xff",
            kWorkedClueSections + kWorkedGridBlock + kBlack + kBlack + kBlack + kBlack + "\r\n",
            ShowOutcome::kCutShort},
        ShowCase{"last grid lacks its last byte", cut_at(kWorkedFile, 21),
                 kWorkedClueSections + kBlack + kBlack + kDot + kBlack + "\r\n" + kBlack + kDot +
                     kDot + kDot + "\r\n",
                 ShowOutcome::kCutShort},
        ShowCase{"empty file", "", "", ShowOutcome::kCutShort},
        ShowCase{"a single byte", "\x04", "", ShowOutcome::kCutShort},
        ShowCase{"inside the column lists", cut_at(kWorkedFile, 18), "", ShowOutcome::kCutShort},
        ShowCase{"0 x 0", bytes({0, 0}), "[0x0]\r\n\r\n", ShowOutcome::kComplete},
        ShowCase{"no columns", bytes({0, 2, 1, 5, 0}), "[0x2]\r\n 5\r\n \r\n\r\n",
                 ShowOutcome::kComplete},
        ShowCase{"no columns, bytes behind", bytes({0, 2, 1, 5, 0, 7}), "[0x2]\r\n 5\r\n \r\n\r\n",
                 ShowOutcome::kGridWithoutCells},
        ShowCase{"no rows, bytes behind", bytes({1, 0, 1, 3, 0x80}), "[1x0]\r\n 3\r\n\r\n",
                 ShowOutcome::kGridWithoutCells},
        ShowCase{"zero and three-digit clues", bytes({3, 1, 3, 0, 100, 255, 1, 255, 2, 0, 7, 0}),
                 "[3x1]\r\n" + kWhite + kWhite + kWhite + " 0" + kSeparator + "100" + kSeparator +
                     "255\r\n255 0  \r\n   7  \r\n\r\n",
                 ShowOutcome::kComplete},
        ShowCase{"nine columns ignore the bits beyond", kNineWide + "\x80\x7f",
                 kNineWideSections + kBlack + repeat(8, kDot) + "\r\n\r\n", ShowOutcome::kComplete},
        ShowCase{"nine columns, the ninth filled", kNineWide + bytes({0x00, 0x80}),
                 kNineWideSections + repeat(8, kDot) + kBlack + "\r\n\r\n", ShowOutcome::kComplete},
        // Each limit stops the reading at once: nothing is printed, not even the size line.
        ShowCase{"too wide", with_byte(kWorkedFile, 0, 41), "", ShowOutcome::kTooLarge},
        ShowCase{"too wide, nothing behind", bytes({41}), "", ShowOutcome::kTooLarge},
        ShowCase{"too high", with_byte(kWorkedFile, 1, 45), "", ShowOutcome::kTooLarge},
        ShowCase{"too many row numbers", with_byte(kWorkedFile, 2, 21), "", ShowOutcome::kTooLarge},
        ShowCase{"too many column numbers", with_byte(kWorkedFile, 10, 23), "",
                 ShowOutcome::kTooLarge}),
    test_kit::CaseName());

// The 40 zero bytes are the empty column lists. Each 0xAA is 1010 1010 in bits, four pairs of a
// filled and an empty cell, so the five bytes give 20 pairs, up to the lowest bit of the last
// byte.
TEST(Show, FortyColumnsDrawEveryBit) {
  // 40 columns, 1 row, the grid row alternating filled and empty cells.
  MemoryInput in(bytes({40, 1, 0}) + std::string(40, '\0') + "\xaa\xaa\xaa\xaa\xaa");
  MemoryOutput out;
  ASSERT_EQ(show_puzzle(in, out), ShowOutcome::kComplete);
  EXPECT_EQ(out.bytes(), "[40x1]\r\n" + repeat(40, kWhite) + " \r\n\r\n" +
                             repeat(20, kBlack + kDot) + "\r\n\r\n");
}

// The error comes where the next grid would start. With a plain end there the same file is
// complete; the error makes it cut short, yet the text already printed stays the same.
TEST(Show, AReadErrorEndsTheListingLikeTheEndOfTheFile) {
  MemoryInput behind_grid(kWorkedFile, ReadStatus::kError);
  MemoryOutput out;
  EXPECT_EQ(show_puzzle(behind_grid, out), ShowOutcome::kCutShort);
  EXPECT_EQ(out.bytes(), kWorkedClueSections + kWorkedGridBlock);
}

TEST(Show, AFailedWriteSilencesTheRest) {
  // The input holds a second grid, but each capacity ends before the first one is fully printed,
  // so this much text is enough to compare against.
  const std::string whole = kWorkedClueSections + kWorkedGridBlock;
  // The output fills up before the first byte, within the size line or just behind it, exactly
  // behind the clue sections, inside the first grid, and one byte before that grid's end.
  for (std::size_t capacity : {std::size_t{0}, std::size_t{10}, kWorkedClueSections.size(),
                               kWorkedClueSections.size() + 9, whole.size() - 1}) {
    for (std::size_t room_limit : {std::size_t{0}, test_kit::kUnlimited}) {
      MemoryInput in(kWorkedFile + test_kit::kWorkedGrid);
      MemoryOutput out(capacity, room_limit);
      // The failed write decides the outcome, although the input itself is whole and would
      // otherwise be complete.
      EXPECT_EQ(show_puzzle(in, out), ShowOutcome::kWriteFailed) << capacity;
      // What did fit must be an unbroken start of the listing, with nothing from after the failure
      // added to it.
      EXPECT_EQ(out.bytes(), whole.substr(0, capacity));
    }
  }
}

}  // namespace
}  // namespace kv
