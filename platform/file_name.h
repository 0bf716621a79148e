// A file name as the programs take it from their command line: at most 72 bytes, kept with a
// terminating NUL so that it can be handed to the host as it stands.
#ifndef KELVO_PLATFORM_FILE_NAME_H_
#define KELVO_PLATFORM_FILE_NAME_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace kv {

class FileName {
 public:
  static constexpr std::size_t kMaxBytes = 72;

  constexpr FileName() = default;
  // Keeps the first kMaxBytes bytes of `text`: a longer name is cut, never refused.
  constexpr explicit FileName(std::string_view text) { assign(text); }

  constexpr void assign(std::string_view text) {
    size_ = std::min(text.size(), kMaxBytes);
    std::copy_n(text.begin(), size_, bytes_.begin());
    bytes_[size_] = '\0';
  }
  // Adds one byte if there is room; the bytes past the 72nd are dropped.
  constexpr void push_back(char byte) {
    if (size_ < kMaxBytes) {
      bytes_[size_++] = byte;
      bytes_[size_] = '\0';
    }
  }

  constexpr bool empty() const { return size_ == 0; }
  constexpr std::size_t size() const { return size_; }
  constexpr const char* c_str() const { return bytes_.data(); }
  constexpr std::string_view view() const { return {bytes_.data(), size_}; }

  // Names are equal when they have the same length and the same bytes, letter case counting.
  friend constexpr bool operator==(const FileName& a, const FileName& b) {
    return a.view() == b.view();
  }

 private:
  std::array<char, kMaxBytes + 1> bytes_{};
  std::size_t size_ = 0;
};

// The name of a file written beside another one: that name, a dot, a tilde and a number.
using TemporaryName = std::array<char, FileName::kMaxBytes + 24>;

}  // namespace kv

#endif  // KELVO_PLATFORM_FILE_NAME_H_
