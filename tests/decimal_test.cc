/*
 * Checks that Decimal turns a 64-bit number into its digits: zero gives one digit, 10 keeps its
 * trailing zero, and the largest value fills all 20.
 */
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace kv {
namespace {

TEST(Decimal, WritesEveryDigitAndNoLeadingZero) {
  struct Case {
    std::uint64_t number;
    std::string_view text;
  };
  for (const Case& c :
       {Case{0, "0"}, Case{7, "7"}, Case{10, "10"}, Case{255, "255"}, Case{1'000'000, "1000000"},
        Case{std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"}}) {
    EXPECT_EQ(Decimal(c.number).view(), c.text) << c.number;
  }
}

}  // namespace
}  // namespace kv
