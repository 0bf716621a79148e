/*
 * Finds a file's kind by a first-match search over a table of endings. kind_of compares each
 * ending with the tail of the name, folding ASCII capitals in the name only, and returns at the
 * first fit. The order of the table therefore decides between overlapping endings, and its entries
 * must be in lower case.
 */
#include "convert/kinds.h"

#include <array>
#include <string_view>
#include <utility>

namespace kv::convert {
namespace {

// The longer of two endings that one name may both end with comes first.
constexpr std::array<std::pair<std::string_view, FileKind>, 8> kEndings = {{
    {".anl", FileKind::kPuzzleFile},
    {".non", FileKind::kCommunityText},
    {".txt", FileKind::kPictureText},
    {".pbm", FileKind::kBitmap},
    {".png", FileKind::kPng},
    {".puzzle.svg", FileKind::kPuzzleSheet},
    {".answer.svg", FileKind::kAnswerSheet},
    {".svg", FileKind::kSheet},
}};

constexpr char lower(char byte) { return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte; }

}  // namespace

std::optional<FileKind> kind_of(const FileName& name) {
  const std::string_view text = name.view();
  for (const auto& [ending, kind] : kEndings) {
    // Skipping a name that is too short keeps the unsigned subtraction below from wrapping.
    if (text.size() < ending.size()) continue;
    const std::string_view tail = text.substr(text.size() - ending.size());
    bool same = true;
    for (std::size_t i = 0; i < ending.size(); ++i) same = same && lower(tail[i]) == ending[i];
    if (same) return kind;
  }
  return std::nullopt;
}

}  // namespace kv::convert
