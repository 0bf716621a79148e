// The test kit's copy of the worked example is the example that users are shown.
#include "tests/support/worked_example.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace kv {
namespace {

// Binary mode keeps the listing's CR LF line ends as stored. A file that does not open is recorded
// as a failure without ending the test, and the empty string returned then fails the comparison
// too.
std::string file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot open " << path;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(WorkedExample, IsTheExampleFiles) {
  EXPECT_EQ(file_bytes(KV_SOURCE_DIR "/examples/kelvo.anl"), test_kit::kWorkedFile);
  EXPECT_EQ(file_bytes(KV_SOURCE_DIR "/examples/kelvo.tx1"), test_kit::kWorkedListing);
}

TEST(WorkedExample, CellsAreTheCellGrid) {
  for (std::size_t r = 0; r < test_kit::kWorkedCells.size(); ++r) {
    // Four columns fit in one byte, so row r is byte r. Columns count from 1: 0x80 in row 1 fills
    // column 1 alone, "#...".
    const std::span<const std::uint8_t> grid_row(
        reinterpret_cast<const std::uint8_t*>(test_kit::kWorkedGrid.data()) + r, 1);
    for (std::size_t c = 0; c < test_kit::kWorkedCells[r].size(); ++c) {
      EXPECT_EQ(cell_is_filled(grid_row, c + 1), test_kit::kWorkedCells[r][c] == '#')
          << "row " << r << ", column " << c;
    }
  }
}

}  // namespace
}  // namespace kv
