// The kinds of file that kv_convert reads and writes, told by a name's ending in any letter case.
#ifndef KELVO_CONVERT_KINDS_H_
#define KELVO_CONVERT_KINDS_H_

#include <cstdint>
#include <optional>

#include "platform/file_name.h"

namespace kv::convert {

enum class FileKind : std::uint8_t {
  kPuzzleFile,     // .anl
  kCommunityText,  // .non, the text format that public puzzle collections share
  kPictureText,    // .txt, one line of cells per row
  kBitmap,         // .pbm, netpbm
  kPng,            // .png
  // The printable sheets, written only. The ending of the name chooses what the page shows.
  kSheet,        // .svg, the puzzle, and its answer below it when the file holds one
  kPuzzleSheet,  // .puzzle.svg, the puzzle alone
  kAnswerSheet,  // .answer.svg, the answer alone
};

// The kind of file `name` names by its ending, the longest that fits; nothing for any other
// ending.
std::optional<FileKind> kind_of(const FileName& name);

// Whether a file of this kind is a printable sheet.
constexpr bool is_sheet(FileKind kind) {
  return kind == FileKind::kSheet || kind == FileKind::kPuzzleSheet ||
         kind == FileKind::kAnswerSheet;
}

// Whether a file of this kind can be read: every kind but the sheets.
constexpr bool is_readable(FileKind kind) { return !is_sheet(kind); }

// Whether a file of this kind is a picture, which holds cells and no clues.
constexpr bool is_picture(FileKind kind) {
  return kind == FileKind::kPictureText || kind == FileKind::kBitmap || kind == FileKind::kPng;
}

}  // namespace kv::convert

#endif  // KELVO_CONVERT_KINDS_H_
