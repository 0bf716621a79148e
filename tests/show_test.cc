#include "show/show.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <ostream>
#include <string>

#include "tests/support/memory_stream.h"

namespace kv {
namespace {

using testing::MemoryInput;
using testing::MemoryOutput;

const std::string W = "\x81\xa0";  // white square
const std::string B = "\x81\xa1";  // black square
const std::string D = "\x81\x45";  // middle dot
const std::string S = "\xa5";      // clue separator

std::string times(std::size_t n, const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

const std::string kWorkedFile =
    bytes({4, 3, 2, 2, 1, 1, 1, 2, 1, 2, 1, 3, 1, 1, 1, 1, 2, 1, 1, 0xD0, 0x80, 0xB0});
const std::string kWorkedClueSections = "[4x3]\r\n" + W + W + W + W + " 2" + S + "1\r\n" + W + W +
                                        W + W + " 1\r\n" + W + W + W + W + " 1" + S +
                                        "2\r\n 3 1 1 1\r\n       1\r\n\r\n";
const std::string kWorkedGrid =
    B + B + D + B + "\r\n" + B + D + D + D + "\r\n" + B + D + B + B + "\r\n\r\n";

// 9 columns, 1 row, no clues: one grid row is two bytes.
const std::string kNineWide = bytes({9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
const std::string kNineWideSections = "[9x1]\r\n" + times(9, W) + " \r\n\r\n";

struct ShowCase {
  const char* what;
  std::string file;
  std::string listing;
  ShowOutcome outcome;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.what; }

class ShowTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowTest, PrintsTheListing) {
  const ShowCase& c = GetParam();
  // Read in pieces of one byte or many; written by write() alone, or built in the output's room.
  for (std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
    for (bool offers_room : {false, true}) {
      MemoryInput in(c.file, ReadStatus::kEnd, piece);
      MemoryOutput out(std::numeric_limits<std::size_t>::max(), offers_room);
      EXPECT_EQ(show_puzzle(in, out), c.outcome) << c.what;
      EXPECT_EQ(out.bytes(), c.listing) << c.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowTest,
    ::testing::Values(
        ShowCase{"worked example", kWorkedFile, kWorkedClueSections + kWorkedGrid,
                 ShowOutcome::kComplete},
        ShowCase{"clue lists only", kWorkedFile.substr(0, 19), kWorkedClueSections,
                 ShowOutcome::kComplete},
        ShowCase{"two grids", kWorkedFile + bytes({0xFF, 0x00, 0x10}),
                 kWorkedClueSections + kWorkedGrid + B + B + B + B + "\r\n" + D + D + D + D +
                     "\r\n" + D + D + D + B + "\r\n\r\n",
                 ShowOutcome::kComplete},
        ShowCase{"a grid and a half", kWorkedFile + "\xff",
                 kWorkedClueSections + kWorkedGrid + B + B + B + B + "\r\n",
                 ShowOutcome::kCutShort},
        ShowCase{"last grid lacks its last byte", kWorkedFile.substr(0, 21),
                 kWorkedClueSections + B + B + D + B + "\r\n" + B + D + D + D + "\r\n",
                 ShowOutcome::kCutShort},
        ShowCase{"empty file", "", "", ShowOutcome::kCutShort},
        ShowCase{"a single byte", "\x04", "", ShowOutcome::kCutShort},
        ShowCase{"inside the column lists", kWorkedFile.substr(0, 18), "", ShowOutcome::kCutShort},
        ShowCase{"0 x 0", bytes({0, 0}), "[0x0]\r\n\r\n", ShowOutcome::kComplete},
        ShowCase{"no columns", bytes({0, 2, 1, 5, 0}), "[0x2]\r\n 5\r\n \r\n\r\n",
                 ShowOutcome::kComplete},
        ShowCase{"no columns, bytes behind", bytes({0, 2, 1, 5, 0, 7}), "[0x2]\r\n 5\r\n \r\n\r\n",
                 ShowOutcome::kGridWithoutCells},
        ShowCase{"no rows, bytes behind", bytes({1, 0, 1, 3, 0x80}), "[1x0]\r\n 3\r\n\r\n",
                 ShowOutcome::kGridWithoutCells},
        ShowCase{
            "zero and three-digit clues", bytes({3, 1, 3, 0, 100, 255, 1, 255, 2, 0, 7, 0}),
            "[3x1]\r\n" + W + W + W + " 0" + S + "100" + S + "255\r\n255 0  \r\n   7  \r\n\r\n",
            ShowOutcome::kComplete},
        ShowCase{"nine columns ignore the bits beyond", kNineWide + "\x80\x7f",
                 kNineWideSections + B + times(8, D) + "\r\n\r\n", ShowOutcome::kComplete},
        ShowCase{"nine columns, the ninth filled", kNineWide + bytes({0x00, 0x80}),
                 kNineWideSections + times(8, D) + B + "\r\n\r\n", ShowOutcome::kComplete},
        ShowCase{"too wide", bytes({41}), "", ShowOutcome::kTooLarge},
        ShowCase{"too many column numbers", bytes({1, 0, 23}), "", ShowOutcome::kTooLarge}),
    [](const ::testing::TestParamInfo<ShowCase>& info) {
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(ShowTest, FortyColumnsDrawEveryBit) {
  // 40 columns, 1 row, the grid row alternating filled and empty cells.
  MemoryInput in(bytes({40, 1, 0}) + std::string(40, '\0') + "\xaa\xaa\xaa\xaa\xaa");
  MemoryOutput out;
  ASSERT_EQ(show_puzzle(in, out), ShowOutcome::kComplete);
  EXPECT_EQ(out.bytes(), "[40x1]\r\n" + times(40, W) + " \r\n\r\n" + times(20, B + D) + "\r\n\r\n");
}

TEST(ShowTest, AReadErrorEndsTheListingLikeTheEndOfTheFile) {
  MemoryInput behind_grid(kWorkedFile, ReadStatus::kError);
  MemoryOutput out;
  EXPECT_EQ(show_puzzle(behind_grid, out), ShowOutcome::kCutShort);
  EXPECT_EQ(out.bytes(), kWorkedClueSections + kWorkedGrid);
}

TEST(ShowTest, AFailedWriteSilencesTheRest) {
  const std::string whole = kWorkedClueSections + kWorkedGrid;
  for (std::size_t capacity : {std::size_t{0}, std::size_t{10}, kWorkedClueSections.size(),
                               kWorkedClueSections.size() + 9, whole.size() - 1}) {
    for (bool offers_room : {false, true}) {
      MemoryInput in(kWorkedFile + kWorkedFile.substr(19));
      MemoryOutput out(capacity, offers_room);
      EXPECT_EQ(show_puzzle(in, out), ShowOutcome::kWriteFailed) << capacity;
      EXPECT_EQ(out.bytes(), whole.substr(0, capacity));
    }
  }
}

}  // namespace
}  // namespace kv
