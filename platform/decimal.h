// Numbers as the programs write them in text: decimal digits, most significant first, with no
// sign and no leading zero.
#ifndef KELVO_PLATFORM_DECIMAL_H_
#define KELVO_PLATFORM_DECIMAL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv {

class Decimal {
 public:
  constexpr explicit Decimal(std::uint64_t number) {
    do {
      digits_[--first_] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
  }

  constexpr std::string_view view() const {
    return {digits_.data() + first_, digits_.size() - first_};
  }

 private:
  // The largest std::uint64_t has 20 digits; they are built from the back.
  std::array<char, 20> digits_{};
  std::size_t first_ = digits_.size();
};

}  // namespace kv

#endif  // KELVO_PLATFORM_DECIMAL_H_
