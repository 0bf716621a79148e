// What every picture reader shares: the pixel table of the readers that read pixel by pixel, and
// the picture taken as the document.
#include "convert/picture.h"

namespace kv::convert {
namespace {

PixelBits g_pixels;

}  // namespace

PixelBits& picture_pixels() { return g_pixels; }
bool picture_pixel_dark(std::size_t x, std::size_t y) { return g_pixels.dark(x, y); }

void take_picture(const Grid& grid, std::uint8_t columns, std::uint8_t rows, Document& document) {
  document.puzzle = clues_of(grid, columns, rows);
  document.grids[0] = grid;
  document.grid_count = 1;
}

}  // namespace kv::convert
