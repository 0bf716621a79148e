// The writers of the puzzle kinds and of the pictures in text and netpbm form.
#include "convert/writers.h"

#include "convert/text_writer.h"

namespace kv::convert {
namespace {

// Joins the line's numbers with commas and ends it with LF: clues 3, 1 and 2 become "3,1,2". An
// empty list still gets a line, "0", so the position of a line keeps telling which row or column
// it belongs to.
template <std::size_t Capacity>
void write_clue_line(const ClueList<Capacity>& list, TextWriter& text) {
  if (list.count == 0) {
    text << "0\n";
    return;
  }
  for (std::size_t i = 0; i < list.count; ++i) {
    if (i > 0) text << ',';
    text << static_cast<int>(list.clues[i]);
  }
  text << '\n';
}

}  // namespace

// The clue lists go out before the grids, and the first failed write ends the work, so what was
// already written stays in the output.
bool write_puzzle_file(const Document& document, Output& out) {
  if (!write_clues(document.puzzle, out)) return false;
  for (const Grid& grid : document.kept_grids()) {
    if (!write_cell_grid(document.puzzle, grid, out)) return false;
  }
  return true;
}

bool write_community_text(const Document& document, Output& out) {
  const Puzzle& puzzle = document.puzzle;
  TextWriter text(out);
  text << "width " << static_cast<int>(puzzle.columns) << "\nheight "
       << static_cast<int>(puzzle.rows) << "\n\nrows\n";
  for (std::size_t r = 0; r < puzzle.rows; ++r) write_clue_line(puzzle.row_clues[r], text);
  text << "\ncolumns\n";
  for (std::size_t c = 0; c < puzzle.columns; ++c) write_clue_line(puzzle.column_clues[c], text);
  // The first grid is touched only behind this test, since a document may hold clues alone.
  if (document.has_picture()) {
    const Grid& grid = document.grids[0];
    text << "\ngoal \"";
    // Cells run row after row with no separator, so the width above is needed to split them: rows
    // 10 and 01 give "1001".
    for (std::size_t r = 0; r < puzzle.rows; ++r) {
      for (std::size_t c = 0; c < puzzle.columns; ++c) text << (grid.filled(r, c) ? '1' : '0');
    }
    text << "\"\n";
  }
  // TextWriter skips every write after a failed one, so this single test covers the whole text.
  return text.written();
}

bool write_picture_text(const Document& document, Output& out) {
  const Puzzle& puzzle = document.puzzle;
  const Grid& grid = document.grids[0];
  TextWriter text(out);
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    for (std::size_t c = 0; c < puzzle.columns; ++c) text << (grid.filled(r, c) ? '#' : '.');
    text << '\n';
  }
  return text.written();
}

bool write_bitmap(const Document& document, Output& out) {
  const Puzzle& puzzle = document.puzzle;
  const Grid& grid = document.grids[0];
  TextWriter text(out);
  // Plain PBM wants the width before the height, and its 1 is black, so a filled cell needs no
  // inversion.
  text << "P1\n"
       << static_cast<int>(puzzle.columns) << ' ' << static_cast<int>(puzzle.rows) << '\n';
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    for (std::size_t c = 0; c < puzzle.columns; ++c) {
      if (c > 0) text << ' ';
      text << (grid.filled(r, c) ? '1' : '0');
    }
    text << '\n';
  }
  return text.written();
}

bool write_document(FileKind kind, const Document& document, Output& out) {
  switch (kind) {
    case FileKind::kPuzzleFile:
      return write_puzzle_file(document, out);
    case FileKind::kCommunityText:
      return write_community_text(document, out);
    case FileKind::kPictureText:
      return write_picture_text(document, out);
    case FileKind::kBitmap:
      return write_bitmap(document, out);
    case FileKind::kPng:
      return write_png(document, out);
    case FileKind::kSheet:
      return write_sheet(document, SheetContent::kPuzzleAndAnswer, out);
    case FileKind::kPuzzleSheet:
      return write_sheet(document, SheetContent::kPuzzle, out);
    case FileKind::kAnswerSheet:
      return write_sheet(document, SheetContent::kAnswer, out);
  }
  // Reached only by a kind that no case names; nothing has been written then, and the caller sees
  // a failed write.
  return false;
}

}  // namespace kv::convert
