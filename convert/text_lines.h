// The lines of a text file in the community format (.non, read in convert/non.cc), one at a
// time: a line ends at LF, and a CR right before the LF (or before the end of the text) belongs
// to the line end. (kv_make's listing, whose lines end at CR, has a reader of its own,
// ListingTextLine in make/listing_text.h.) Lines are counted from 1. A line longer than the
// reader's room keeps its first bytes and is marked as cut.
#ifndef KELVO_CONVERT_TEXT_LINES_H_
#define KELVO_CONVERT_TEXT_LINES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/stream.h"

namespace kv::convert {

// Room for the longest line that the reader looks into: a goal of 40 x 44 cells in quotes.
inline constexpr std::size_t kMaxCommunityLineBytes = 4096;

class CommunityTextLines {
 public:
  explicit CommunityTextLines(Input& in) : in_(in) {}

  // Reads the next line. False at the end of the text, and when the input failed (failed()).
  bool next() {
    size_ = 0;
    cut_ = false;
    std::uint8_t byte = 0;
    ReadStatus status = in_.read(byte);
    if (status != ReadStatus::kByte) return false;
    ++number_;
    while (status == ReadStatus::kByte && byte != kLineFeed) {
      if (size_ < bytes_.size()) {
        bytes_[size_++] = static_cast<char>(byte);
      } else {
        cut_ = true;
      }
      status = in_.read(byte);
    }
    if (status == ReadStatus::kError) return false;
    // A CR before the LF, or before the end of the text, belongs to the line end.
    if (size_ > 0 && bytes_[size_ - 1] == '\r' && !cut_) --size_;
    return true;
  }

  std::string_view text() const { return {bytes_.data(), size_}; }
  bool cut() const { return cut_; }
  std::size_t number() const { return number_; }
  bool failed() const { return in_.status() == ReadStatus::kError; }

 private:
  Input& in_;
  std::array<char, kMaxCommunityLineBytes> bytes_{};
  std::size_t size_ = 0;
  bool cut_ = false;
  std::size_t number_ = 0;
};

// `text` without the blanks and tabs at its two ends.
constexpr std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace kv::convert

#endif  // KELVO_CONVERT_TEXT_LINES_H_
