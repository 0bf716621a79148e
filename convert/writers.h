// kv_convert's writers: one for each kind of file it writes (each in the file named after its
// ending; convert/formats.h chooses one by a file's kind). Each writes the whole file to its
// output and gives false when a write failed.
#ifndef KELVO_CONVERT_WRITERS_H_
#define KELVO_CONVERT_WRITERS_H_

#include <cstdint>

#include "convert/document.h"
#include "platform/stream.h"

namespace kv::convert {

// .anl: the size, the clue lists and every grid kept.
bool write_puzzle_file(const Document& document, Output& out);

// .non: width, height, rows and columns (an empty line as 0) and, with a grid, the first one as
// goal; UTF-8 with LF line ends.
bool write_community_text(const Document& document, Output& out);

// The picture kinds write the first grid, which the document must have. .txt: # and ., LF.
bool write_picture_text(const Document& document, Output& out);
// .pbm: plain, P1.
bool write_bitmap(const Document& document, Output& out);
// .png: black and white blocks of kPngCellPixels a cell.
bool write_png(const Document& document, Output& out);

// What a printable sheet shows below its heading (the title, the author and the size).
enum class SheetContent : std::uint8_t {
  kPuzzleAndAnswer,  // the puzzle, and below it the answer at half the size when there is a grid
  kPuzzle,           // the puzzle alone
  kAnswer,           // the puzzle with the first grid's cells filled in; the document has one
};

// .svg: the printable sheet.
bool write_sheet(const Document& document, SheetContent content, Output& out);

// Where the sheet of a document draws its parts, in hundredths of a millimetre from the page's top
// left corner; the fields of the answer below the puzzle are 0 when the sheet has none.
struct SheetGeometry {
  long title_baseline = 0;   // the heading's first line: the title, and the size on the right
  long author_baseline = 0;  // its second line: the author, and the word Answer on the right
  long cell = 0;             // the side of a cell of the puzzle and of a clue number's place
  long clues_left = 0;       // the left edge of the row clues
  long clues_top = 0;        // the top edge of the column clues
  long grid_left = 0;        // the grid's top left corner
  long grid_top = 0;
  long row_slots = 0;     // places for clue numbers left of each row, at least 1
  long column_slots = 0;  // and above each column
  long answer_cell = 0;   // the side of a cell of the answer
  long answer_left = 0;   // the answer's top left corner
  long answer_top = 0;
  long cut_line = 0;  // the height of the dashed line between the two
};
SheetGeometry sheet_geometry(const Document& document, SheetContent content);

// The side of a cell's square in a written PNG, in pixels.
inline constexpr std::size_t kPngCellPixels = 8;

}  // namespace kv::convert

#endif  // KELVO_CONVERT_WRITERS_H_
