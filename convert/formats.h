// The kinds of file that kv_convert reads and writes, told by a name's ending in any letter case,
// and for each its reader and its writer, in one table (convert/formats.cc).
#ifndef KELVO_CONVERT_FORMATS_H_
#define KELVO_CONVERT_FORMATS_H_

#include <cstdint>
#include <optional>

#include "convert/document.h"
#include "convert/picture.h"
#include "platform/file_name.h"
#include "platform/stream.h"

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
bool is_sheet(FileKind kind);

// Whether a file of this kind can be read: every kind but the sheets.
bool is_readable(FileKind kind);

// Whether a file of this kind is a picture, which holds cells and no clues.
bool is_picture(FileKind kind);

// Reads `file` as a file of `kind`, which is readable; `size` only for a picture.
ReadResult read_document(FileKind kind, Input& file, Document& document,
                         std::optional<CellSize> size = std::nullopt);

// Writes `document` as a file of `kind`; false when a write failed.
bool write_document(FileKind kind, const Document& document, Output& out);

}  // namespace kv::convert

#endif  // KELVO_CONVERT_FORMATS_H_
