// kv_solve's progress line: each one covers the last on the terminal, and erasing leaves blanks
// over the longest one shown.
#include <gtest/gtest.h>

#include <string>

#include "solve/report.h"
#include "tests/support/memory_stream.h"

namespace kv::solve {
namespace {

TEST(ProgressLine, EachLineCoversTheLongestBeforeAndErasingBlanksIt) {
  test_kit::MemoryOutput out;
  ProgressLine line;
  EXPECT_TRUE(line.erase(out));
  EXPECT_EQ(out.bytes(), "");  // nothing shown, nothing to erase

  Progress progress{
      .cells_settled = 1234, .cells_total = 1760, .guesses = 98765, .conflicts = 4321};
  EXPECT_TRUE(line.show(progress, 12, out));
  const std::string first = "Searching: 4321 conflicts, 98765 guesses, 12 s\r";
  EXPECT_EQ(out.bytes(), first);

  progress = {.cells_settled = 7, .cells_total = 1760, .guesses = 0, .conflicts = 0};
  EXPECT_TRUE(line.show(progress, 0, out));
  const std::string second = "Searching: 0 conflicts, 0 guesses, 0 s";
  const std::string padded = second + std::string(first.size() - 1 - second.size(), ' ') + "\r";
  EXPECT_EQ(out.bytes(), first + padded);
  EXPECT_EQ(line.shown_bytes(), first.size() - 1);  // what a break must blank out

  EXPECT_TRUE(line.erase(out));
  EXPECT_EQ(out.bytes(), first + padded + std::string(first.size() - 1, ' ') + "\r");
  EXPECT_TRUE(line.erase(out));
  EXPECT_EQ(out.bytes().size(), 2 * first.size() + first.size());  // erased once only
}

}  // namespace
}  // namespace kv::solve
