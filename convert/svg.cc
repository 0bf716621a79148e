// The printable sheet: an A4 page in SVG, in hundredths of a millimetre. A heading names the
// puzzle's title and author when the document has them, and its size. Below it the clue numbers
// stand left of each row and above each column, one number to a cell's width, by the grid with a
// bolder line every five cells; a line with no clue number shows 0. The grid is empty, or on the
// sheet of the answer filled in; the sheet of the puzzle with its answer draws the answer at half
// the size below a dashed line, so that it can be cut off.
#include <algorithm>

#include "convert/svg_text.h"
#include "convert/text_writer.h"
#include "convert/writers.h"

namespace kv::convert {
namespace {

constexpr long kPageWidth = 21000;
constexpr long kPageHeight = 29700;
constexpr long kMargin = 1000;
// Room between the puzzle and the answer: the cut line and the word above the answer.
constexpr long kAnswerGap = 1600;
// The heading above the clues: two lines of text and the room below them.
constexpr long kHeadingHeight = 1500;
constexpr long kTitleSize = 550;
constexpr long kSmallSize = 380;
// Room for the title and the author, in the units of convert/svg_text.h: the most that the page
// holds beside the size and the word Answer, at the font sizes above, of letters as wide as
// capitals.
constexpr std::size_t kTitleRoom = 40;
constexpr std::size_t kAuthorRoom = 60;
constexpr std::string_view kFontFamily = "DejaVu Sans, Arial, Helvetica, sans-serif";
// A cell is never larger than this, so that a small puzzle still looks like one.
constexpr long kLargestCell = 800;

// The lines of a grid of `columns` x `rows` cells of side `cell` at (`left`, `top`): every line,
// or only every fifth and the border.
void grid_lines(TextWriter& svg, long left, long top, long cell, long columns, long rows,
                bool bold) {
  for (long i = 0; i <= columns; ++i) {
    if ((i % 5 == 0 || i == columns) != bold) continue;
    svg << 'M' << (left + i * cell) << ' ' << top << 'V' << (top + rows * cell);
  }
  for (long j = 0; j <= rows; ++j) {
    if ((j % 5 == 0 || j == rows) != bold) continue;
    svg << 'M' << left << ' ' << (top + j * cell) << 'H' << (left + columns * cell);
  }
}

void draw_grid(TextWriter& svg, long left, long top, long cell, long columns, long rows) {
  svg << "<path fill=\"none\" stroke=\"#000\" stroke-width=\"" << std::max(cell / 40, 6l)
      << "\" d=\"";
  grid_lines(svg, left, top, cell, columns, rows, false);
  svg << "\"/>\n<path fill=\"none\" stroke=\"#000\" stroke-linecap=\"square\" stroke-width=\""
      << std::max(cell / 12, 20l) << "\" d=\"";
  grid_lines(svg, left, top, cell, columns, rows, true);
  svg << "\"/>\n";
}

// Each run of filled cells of `grid` along a row, one rectangle of the grid of side `cell` at
// (`left`, `top`).
void draw_filled_cells(TextWriter& svg, const Grid& grid, const Puzzle& puzzle, long left, long top,
                       long cell) {
  svg << "<path fill=\"#000\" d=\"";
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    std::size_t c = 0;
    while (c < puzzle.columns) {
      if (!grid.filled(r, c)) {
        ++c;
        continue;
      }
      const std::size_t start = c;
      while (c < puzzle.columns && grid.filled(r, c)) ++c;
      svg << 'M' << (left + static_cast<long>(start) * cell) << ' '
          << (top + static_cast<long>(r) * cell) << 'h' << static_cast<long>(c - start) * cell
          << 'v' << cell << 'h' << -static_cast<long>(c - start) * cell << 'z';
    }
  }
  svg << "\"/>\n";
}

// One line of the heading: `anchor` start or end, at `x` on `baseline`.
void open_heading_text(TextWriter& svg, long x, long baseline, long size, std::string_view anchor) {
  svg << "<text x=\"" << x << "\" y=\"" << baseline << "\" font-size=\"" << size
      << "\" text-anchor=\"" << anchor << "\">";
}

// The title and author on the left, the size (and on the sheet of the answer, the word Answer) on
// the right.
void draw_heading(TextWriter& svg, const Document& document, SheetContent content,
                  const SheetGeometry& layout) {
  svg << "<g font-family=\"" << kFontFamily << "\" fill=\"#000\">\n";
  if (!document.title.empty()) {
    open_heading_text(svg, kMargin, layout.title_baseline, kTitleSize, "start");
    write_svg_text(svg, document.title.view(), kTitleRoom);
    svg << "</text>\n";
  }
  if (!document.author.empty()) {
    open_heading_text(svg, kMargin, layout.author_baseline, kSmallSize, "start");
    svg << "by ";
    write_svg_text(svg, document.author.view(), kAuthorRoom);
    svg << "</text>\n";
  }
  open_heading_text(svg, kPageWidth - kMargin, layout.title_baseline, kSmallSize * 6 / 5, "end");
  svg << static_cast<int>(document.puzzle.columns) << " x "
      << static_cast<int>(document.puzzle.rows) << "</text>\n";
  if (content == SheetContent::kAnswer) {
    open_heading_text(svg, kPageWidth - kMargin, layout.author_baseline, kSmallSize, "end");
    svg << "Answer</text>\n";
  }
  svg << "</g>\n";
}

void draw_number(TextWriter& svg, long center_x, long top, long cell, int number) {
  svg << "<text x=\"" << center_x << "\" y=\"" << (top + cell * 74 / 100) << "\">" << number
      << "</text>\n";
}

template <std::size_t Capacity>
void draw_clues(TextWriter& svg, const ClueList<Capacity>& list, long slots, long first_x,
                long first_y, long step_x, long step_y, long cell) {
  if (list.count == 0) {
    draw_number(svg, first_x + (slots - 1) * step_x + cell / 2, first_y + (slots - 1) * step_y,
                cell, 0);
    return;
  }
  for (long i = 0; i < list.count; ++i) {
    const long slot = slots - list.count + i;
    draw_number(svg, first_x + slot * step_x + cell / 2, first_y + slot * step_y, cell,
                list.clues[static_cast<std::size_t>(i)]);
  }
}

}  // namespace

SheetGeometry sheet_geometry(const Document& document, SheetContent content) {
  const Puzzle& puzzle = document.puzzle;
  const bool with_answer = content == SheetContent::kPuzzleAndAnswer && document.has_picture() &&
                           puzzle.columns > 0 && puzzle.rows > 0;
  SheetGeometry sheet;
  sheet.title_baseline = kMargin + 550;
  sheet.author_baseline = kMargin + 1100;
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    sheet.row_slots = std::max<long>(sheet.row_slots, puzzle.row_clues[r].count);
  }
  sheet.row_slots = std::max<long>(sheet.row_slots, 1);
  sheet.column_slots = std::max<long>(clue_levels(puzzle), 1);
  const long across = sheet.row_slots + puzzle.columns;
  // Heights in half cells, the answer's cells being half as large.
  const long half_cells_down =
      2 * (sheet.column_slots + puzzle.rows) + (with_answer ? puzzle.rows : 0);
  const long room_down =
      kPageHeight - 2 * kMargin - kHeadingHeight - (with_answer ? kAnswerGap : 0);
  sheet.cell = std::min(
      {kLargestCell, (kPageWidth - 2 * kMargin) / across, 2 * room_down / half_cells_down});
  sheet.clues_left = (kPageWidth - across * sheet.cell) / 2;
  sheet.clues_top = kMargin + kHeadingHeight;
  sheet.grid_left = sheet.clues_left + sheet.row_slots * sheet.cell;
  sheet.grid_top = sheet.clues_top + sheet.column_slots * sheet.cell;
  if (with_answer) {
    sheet.answer_cell = sheet.cell / 2;
    sheet.cut_line = sheet.grid_top + puzzle.rows * sheet.cell + kAnswerGap / 3;
    sheet.answer_top = sheet.cut_line + kAnswerGap * 2 / 3;
    sheet.answer_left = (kPageWidth - puzzle.columns * sheet.answer_cell) / 2;
  }
  return sheet;
}

bool write_sheet(const Document& document, SheetContent content, Output& out) {
  const Puzzle& puzzle = document.puzzle;
  const SheetGeometry layout = sheet_geometry(document, content);
  const bool with_answer = layout.answer_cell > 0;
  const long cell = layout.cell;
  TextWriter svg(out);
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
      << "viewBox=\"0 0 " << kPageWidth << ' ' << kPageHeight << "\">\n"
      << "<rect width=\"" << kPageWidth << "\" height=\"" << kPageHeight << "\" fill=\"#fff\"/>\n";
  draw_heading(svg, document, content, layout);
  svg << "<g font-family=\"" << kFontFamily << "\" font-size=\"" << (cell * 55 / 100)
      << "\" text-anchor=\"middle\" fill=\"#000\">\n";
  for (std::size_t r = 0; r < puzzle.rows; ++r) {
    draw_clues(svg, puzzle.row_clues[r], layout.row_slots, layout.clues_left,
               layout.grid_top + static_cast<long>(r) * cell, cell, 0, cell);
  }
  for (std::size_t c = 0; c < puzzle.columns; ++c) {
    draw_clues(svg, puzzle.column_clues[c], layout.column_slots,
               layout.grid_left + static_cast<long>(c) * cell, layout.clues_top, 0, cell, cell);
  }
  svg << "</g>\n";
  if (content == SheetContent::kAnswer) {
    draw_filled_cells(svg, document.grids[0], puzzle, layout.grid_left, layout.grid_top, cell);
  }
  draw_grid(svg, layout.grid_left, layout.grid_top, cell, puzzle.columns, puzzle.rows);

  if (with_answer) {
    const long answer_cell = layout.answer_cell;
    const long cut = layout.cut_line;
    const long answer_top = layout.answer_top;
    const long answer_left = layout.answer_left;
    svg << "<path fill=\"none\" stroke=\"#888\" stroke-width=\"15\" stroke-dasharray=\"200 120\" "
        << "d=\"M" << kMargin << ' ' << cut << 'H' << (kPageWidth - kMargin) << "\"/>\n"
        << "<text x=\"" << answer_left << "\" y=\"" << (answer_top - 150) << "\" font-family=\""
        << kFontFamily << "\" font-size=\"350\" "
        << "fill=\"#000\">Answer</text>\n";
    draw_filled_cells(svg, document.grids[0], puzzle, answer_left, answer_top, answer_cell);
    draw_grid(svg, answer_left, answer_top, answer_cell, puzzle.columns, puzzle.rows);
  }
  svg << "</svg>\n";
  return svg.written();
}

}  // namespace kv::convert
