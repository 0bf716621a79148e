/*
 * Checks how the pieces of a command line are split into at most two file names, and how a
 * FileName cuts, compares and falls back to a default. Each SplitCase goes through take_names()
 * once, and both resulting names are compared with the expected words, an empty string standing
 * for a word that was not given.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace kv {
namespace {

struct SplitCase {
  std::vector<const char*> pieces;
  std::string first;
  std::string second;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase; it prints only counts, keeping the cases' control bytes out of the test output.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.pieces.size() << " pieces, a first word of " << c.first.size() << " bytes";
}

class TakeNames : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TakeNames, SplitsLikeTheCommandTail) {
  const SplitCase& c = GetParam();
  std::array<FileName, 2> names;
  take_names(CommandTail(c.pieces.data(), c.pieces.size()), names);
  EXPECT_EQ(names[0].view(), c.first);
  EXPECT_EQ(names[1].view(), c.second);
}

// At namespace scope because its case stores only the c_str() pointer, which a temporary string
// would leave dangling.
const std::string k80(80, 'n');

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeNames,
    ::testing::Values(SplitCase{{}, "", ""}, SplitCase{{"a.anl"}, "a.anl", ""},
                      SplitCase{{"a", "b", "c"}, "a", "b"},
                      // A blank inside one argument separates, as in the joined tail.
                      SplitCase{{"a b"}, "a", "b"}, SplitCase{{"a\tb"}, "a", "b"},
                      SplitCase{{"\x01\x1f a \x20", "\x7f"}, "a", "\x7f"},
                      SplitCase{{"", "", "x"}, "x", ""}, SplitCase{{"\"a", "b\""}, "\"a", "b\""},
                      SplitCase{{"-o", "/x"}, "-o", "/x"},
                      // A long word is cut to 72 bytes; its rest is not a further word.
                      SplitCase{{k80.c_str(), "b"}, std::string(72, 'n'), "b"},
                      SplitCase{{"\xa5\x81\xa0"}, "\xa5\x81\xa0", ""}));

TEST(FileName, KeepsAtMost72Bytes) {
  EXPECT_EQ(FileName(std::string(72, 'x')).size(), 72u);
  EXPECT_EQ(FileName(std::string(73, 'x')).view(), std::string(72, 'x'));
  // Both are cut to the same 72 bytes, so what differs after them does not count.
  EXPECT_EQ(FileName(std::string(80, 'x')), FileName(std::string(72, 'x') + "yy"));
  EXPECT_NE(FileName("Kelvo.anl"), FileName("kelvo.anl"));
  EXPECT_EQ(name_or_default(FileName(), "kelvo.anl").view(), "kelvo.anl");
  EXPECT_EQ(name_or_default(FileName("p"), "kelvo.anl").view(), "p");
}

}  // namespace
}  // namespace kv
