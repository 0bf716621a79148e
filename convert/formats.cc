// The table of formats: each kind's ending, reader and writer, and whether it is a picture. Each
// kind's reader and writer are in the file named after its ending (convert/anl.cc, convert/non.cc,
// convert/txt.cc, convert/pbm.cc, convert/png.cc, convert/svg.cc).
#include "convert/formats.h"

#include <array>
#include <string_view>

#include "convert/readers.h"
#include "convert/writers.h"

namespace kv::convert {
namespace {

using Reader = ReadResult (*)(Input& file, Document& document, std::optional<CellSize> size);
using Writer = bool (*)(const Document& document, Output& out);

// One row of the table. The ending must be spelled in lower case, because ends_with folds only the
// bytes of the name and compares them with the ending as it stands.
struct Format {
  std::string_view ending;
  FileKind kind;
  Reader read;  // none for a kind that is written only
  Writer write;
  bool picture;
};

// Kept in the order of FileKind, so that a kind is its own index.
constexpr std::array<Format, 8> kFormats = {{
    {".anl", FileKind::kPuzzleFile,
     [](Input& file, Document& document, std::optional<CellSize>) {
       // This reader takes no SIZE, so the wrapper drops it to fit the Reader signature that the
       // picture readers fill directly.
       return read_puzzle_file(file, document);
     },
     write_puzzle_file, false},
    {".non", FileKind::kCommunityText,
     [](Input& file, Document& document, std::optional<CellSize>) {
       return read_community_text(file, document);
     },
     write_community_text, false},
    {".txt", FileKind::kPictureText, read_picture_text, write_picture_text, true},
    {".pbm", FileKind::kBitmap, read_bitmap, write_bitmap, true},
    {".png", FileKind::kPng, read_png, write_png, true},
    {".svg", FileKind::kSheet, nullptr,
     [](const Document& document, Output& out) {
       // The three sheet kinds share one writer and differ only in the content they ask it for.
       return write_sheet(document, SheetContent::kPuzzleAndAnswer, out);
     },
     false},
    {".puzzle.svg", FileKind::kPuzzleSheet, nullptr,
     [](const Document& document, Output& out) {
       return write_sheet(document, SheetContent::kPuzzle, out);
     },
     false},
    {".answer.svg", FileKind::kAnswerSheet, nullptr,
     [](const Document& document, Output& out) {
       return write_sheet(document, SheetContent::kAnswer, out);
     },
     false},
}};

// Runs at compile time for the assertion below, so a row out of place stops the build instead of
// giving one kind another's reader and writer.
constexpr bool in_kind_order() {
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    if (static_cast<std::size_t>(kFormats[i].kind) != i) return false;
  }
  return true;
}
static_assert(in_kind_order(), "a format's kind is its index in kFormats");

// Indexes without a bounds check. The assertion goes through the rows, not the enumerators, so a
// kind added to FileKind needs its row as well.
const Format& format_of(FileKind kind) { return kFormats[static_cast<std::size_t>(kind)]; }

constexpr char lower(char byte) { return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte; }

// The length test comes first because the unsigned subtraction would wrap for a shorter name. For
// PIC.PNG and .png the tail starts at 7 - 4 = 3.
bool ends_with(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    if (lower(tail[i]) != ending[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<FileKind> kind_of(const FileName& name) {
  // The longest ending that fits: .answer.svg before .svg.
  const Format* longest = nullptr;
  for (const Format& format : kFormats) {
    // Row order cannot settle overlaps here, since it follows FileKind and puts .svg first. For
    // a.answer.svg, the 4 bytes of .svg fit first, then the 11 of .answer.svg replace them.
    if (ends_with(name.view(), format.ending) &&
        (longest == nullptr || format.ending.size() > longest->ending.size())) {
      longest = &format;
    }
  }
  if (longest == nullptr) return std::nullopt;
  return longest->kind;
}

bool is_sheet(FileKind kind) { return format_of(kind).read == nullptr; }
bool is_readable(FileKind kind) { return format_of(kind).read != nullptr; }
bool is_picture(FileKind kind) { return format_of(kind).picture; }

ReadResult read_document(FileKind kind, Input& file, Document& document,
                         std::optional<CellSize> size) {
  // Cleared for every kind, so that labels from an earlier read don't stay with a file that names
  // none.
  document.title = {};
  document.author = {};
  const Reader read = format_of(kind).read;
  // A sheet has no reader, and calling through the null pointer would be undefined; the file is
  // left untouched.
  if (read == nullptr) return read_failure(ReadOutcome::kCantRead);
  return read(file, document, size);
}

bool write_document(FileKind kind, const Document& document, Output& out) {
  return format_of(kind).write(document, out);
}

}  // namespace kv::convert
