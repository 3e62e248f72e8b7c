// The text cursor: the lines of its shape, and the cursor drawn into the
// rendered text screen.
#include "host/text_cursor.h"

#include <algorithm>

namespace host {
namespace {

constexpr int cell_width = 8, cell_lines = 16;
constexpr uint8_t hidden_bit = 0x20;
constexpr uint8_t line_mask = 0x1F;
// The colour value of the text screen's characters (attribute 07h).
constexpr int character_colour = 7;

// A line of an 8-line cell shape on the 16-line cell: the lower lines keep
// their distance from the bottom, the upper ones are doubled.
int stretched(int line) { return line >= 6 ? line + 7 : line * 2; }

}  // namespace

CursorLines cursor_lines(uint16_t shape) {
  const uint8_t start_byte = static_cast<uint8_t>(shape >> 8), end_byte = static_cast<uint8_t>(shape);
  CursorLines lines;
  if (start_byte & hidden_bit) return lines;
  int first = start_byte & line_mask, last = end_byte & line_mask;
  if (first > last) return lines;
  if (last < 8) {
    first = stretched(first);
    last = stretched(last);
  }
  if (first >= cell_lines) return lines;
  lines.visible = true;
  lines.first = first;
  lines.last = std::min(last, cell_lines - 1);
  return lines;
}

void draw_text_cursor(const pc::Machine& machine, pc::Picture& picture) {
  const CursorLines lines = cursor_lines(machine.video_bios.cursor_shape);
  if (!lines.visible) return;
  const int row = machine.text.cursor_row(), col = machine.text.cursor_col();
  const int x0 = col * cell_width, y0 = row * cell_lines;
  if (x0 + cell_width > picture.width || y0 + cell_lines > picture.height) return;
  const pc::Rgb6 c = machine.vga.colour_of(character_colour);
  const uint32_t ink =
      uint32_t{pc::dac_to_8bit(c.r)} << 16 | uint32_t{pc::dac_to_8bit(c.g)} << 8 | pc::dac_to_8bit(c.b);
  for (int y = y0 + lines.first; y <= y0 + lines.last; ++y)
    std::fill_n(picture.rgb.begin() + static_cast<long>(y) * picture.width + x0, cell_width, ink);
}

}  // namespace host
