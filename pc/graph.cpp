// The graphics library: mode set through the video BIOS, and lines,
// rectangles, text and images drawn into video memory through the VGA's
// sequencer and graphics controller ports, as a DOS graphics library does.
#include "pc/graph.h"

#include <algorithm>
#include <cstring>

#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "pc/video_memory.h"

namespace {

enum class Layout { text, planar, linear };

// What the library needs to know of a video mode. Text cells are always
// 8x16 pixels, so a graphics mode has width/8 columns and height/16 rows.
struct ModeGeometry {
  uint8_t mode;
  Layout layout;
  int width, height;  // pixels (graphics modes)
  int stride;         // bytes per pixel row
  int rows, columns;  // text cells
};

constexpr ModeGeometry geometries[] = {
    {0x02, Layout::text, 0, 0, 0, 25, 80},         {0x03, Layout::text, 0, 0, 0, 25, 80},
    {0x0D, Layout::planar, 320, 200, 40, 12, 40},  {0x0E, Layout::planar, 640, 200, 80, 12, 80},
    {0x10, Layout::planar, 640, 350, 80, 21, 80},  {0x12, Layout::planar, 640, 480, 80, 30, 80},
    {0x13, Layout::linear, 320, 200, 320, 12, 40},
};

// A mode the library does not know: nothing is drawn, text goes nowhere.
constexpr ModeGeometry unknown_mode{0xFF, Layout::text, 0, 0, 0, 25, 80};

const ModeGeometry& geometry_of(uint8_t mode) {
  for (const ModeGeometry& g : geometries)
    if (g.mode == mode) return g;
  return unknown_mode;
}

// The drawing state, which the machine owns.
pc::GraphState& drawing_state() { return pc::machine().graph; }

// The mode the video BIOS reports (function 0Fh), asked at every call, so
// that the library always draws for the mode that is active, however it
// was set.
uint8_t active_mode() {
  REGS r{};
  r.h.ah = 0x0F;
  int86(0x10, &r, &r);
  return r.h.al & 0x7F;
}

const ModeGeometry& geometry() { return geometry_of(active_mode()); }

// One graphics controller or sequencer register, index and value in one
// word write.
void graphics_reg(uint8_t index, uint8_t value) {
  outpw(vga::graphics_index_port, static_cast<unsigned>(index | value << 8));
}
void map_mask(uint8_t planes) {
  outpw(vga::sequencer_index_port, static_cast<unsigned>(vga::seq_map_mask | planes << 8));
}

// Programs the VGA for drawing and puts the BIOS defaults back afterwards
// (all planes, no set/reset, all bits, read map 0), so that code writing
// video memory directly finds the registers as the mode set left them. The
// bit mask is written only when it changes.
class VgaSetup {
 public:
  explicit VgaSetup(Layout layout) : layout_(layout) {
    map_mask(0x0F);
    graphics_reg(vga::gc_data_rotate, vga::function_replace);  // no rotation
    graphics_reg(vga::gc_mode,
                 layout == Layout::linear ? vga::gc_mode_256_colour : 0x00);  // write mode 0, read mode 0
    graphics_reg(vga::gc_bit_mask, 0xFF);
  }
  ~VgaSetup() {
    map_mask(0x0F);
    graphics_reg(vga::gc_set_reset, 0x00);
    graphics_reg(vga::gc_enable_set_reset, 0x00);
    graphics_reg(vga::gc_read_map, 0x00);
    bit_mask(0xFF);
  }
  VgaSetup(const VgaSetup&) = delete;
  VgaSetup& operator=(const VgaSetup&) = delete;

  // Every plane takes the colour's bit from set/reset: the byte written
  // does not matter, the bit mask picks the pixels.
  void solid(uint8_t colour) {
    graphics_reg(vga::gc_set_reset, colour & 0x0F);
    graphics_reg(vga::gc_enable_set_reset, 0x0F);
  }
  void bit_mask(uint8_t mask) {
    if (mask == bit_mask_) return;
    graphics_reg(vga::gc_bit_mask, mask);
    bit_mask_ = mask;
  }
  Layout layout() const { return layout_; }

 private:
  Layout layout_;
  uint8_t bit_mask_ = 0xFF;
};

// Loads the latches from the byte and writes it back through the bit mask.
void touch(uint16_t offset) {
  VideoSegment memory = video_segment();
  const uint8_t latched = memory[offset];
  memory[offset] = latched;
}

// Planar drawing in the drawing colour. Coordinates must be on the screen.
void planar_span(VgaSetup& vga, const ModeGeometry& g, int x1, int x2, int y) {
  const int offset = y * g.stride;
  const int b1 = x1 >> 3, b2 = x2 >> 3;
  const uint8_t left = static_cast<uint8_t>(0xFF >> (x1 & 7));
  const uint8_t right = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
  if (b1 == b2) {
    vga.bit_mask(left & right);
    touch(static_cast<uint16_t>(offset + b1));
    return;
  }
  vga.bit_mask(left);
  touch(static_cast<uint16_t>(offset + b1));
  if (b2 - b1 > 1) {
    vga.bit_mask(0xFF);
    video_segment().fill(static_cast<uint16_t>(offset + b1 + 1), 0xFF, static_cast<uint32_t>(b2 - b1 - 1));
  }
  vga.bit_mask(right);
  touch(static_cast<uint16_t>(offset + b2));
}

void planar_column(VgaSetup& vga, const ModeGeometry& g, int x, int y1, int y2) {
  vga.bit_mask(static_cast<uint8_t>(0x80 >> (x & 7)));
  for (int y = y1; y <= y2; ++y) touch(static_cast<uint16_t>(y * g.stride + (x >> 3)));
}

// A filled block, one byte column group at a time so the bit mask is
// written only three times.
void planar_block(VgaSetup& vga, const ModeGeometry& g, int x1, int y1, int x2, int y2) {
  if (x1 == 0 && x2 == g.width - 1) {
    // Whole rows follow each other in memory: one run.
    vga.bit_mask(0xFF);
    video_segment().fill(static_cast<uint16_t>(y1 * g.stride), 0xFF,
                         static_cast<uint32_t>((y2 - y1 + 1) * g.stride));
    return;
  }
  const int b1 = x1 >> 3, b2 = x2 >> 3;
  const uint8_t left = static_cast<uint8_t>(0xFF >> (x1 & 7));
  const uint8_t right = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
  if (b1 == b2) {
    vga.bit_mask(left & right);
    for (int y = y1; y <= y2; ++y) touch(static_cast<uint16_t>(y * g.stride + b1));
    return;
  }
  vga.bit_mask(left);
  for (int y = y1; y <= y2; ++y) touch(static_cast<uint16_t>(y * g.stride + b1));
  if (b2 - b1 > 1) {
    vga.bit_mask(0xFF);
    const uint32_t inner = static_cast<uint32_t>(b2 - b1 - 1);
    for (int y = y1; y <= y2; ++y)
      video_segment().fill(static_cast<uint16_t>(y * g.stride + b1 + 1), 0xFF, inner);
  }
  vga.bit_mask(right);
  for (int y = y1; y <= y2; ++y) touch(static_cast<uint16_t>(y * g.stride + b2));
}

void linear_pixel(const ModeGeometry& g, int x, int y, uint8_t colour) {
  video_segment()[static_cast<uint16_t>(y * g.stride + x)] = colour;
}

// One pixel in the drawing colour, nothing when it is off the screen.
void plot(VgaSetup& vga, const ModeGeometry& g, int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= g.width || y >= g.height) return;
  if (vga.layout() == Layout::linear) {
    linear_pixel(g, x, y, colour);
    return;
  }
  vga.bit_mask(static_cast<uint8_t>(0x80 >> (x & 7)));
  touch(static_cast<uint16_t>(y * g.stride + (x >> 3)));
}

// A filled block clipped to the screen.
void block(VgaSetup& vga, const ModeGeometry& g, int x1, int y1, int x2, int y2, uint8_t colour) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, g.width - 1);
  y2 = std::min(y2, g.height - 1);
  if (x1 > x2 || y1 > y2) return;
  if (vga.layout() == Layout::linear) {
    for (int y = y1; y <= y2; ++y)
      video_segment().fill(static_cast<uint16_t>(y * g.stride + x1), colour,
                           static_cast<uint32_t>(x2 - x1 + 1));
    return;
  }
  if (y1 == y2) {
    planar_span(vga, g, x1, x2, y1);
  } else if (x1 == x2) {
    planar_column(vga, g, x1, y1, y2);
  } else {
    planar_block(vga, g, x1, y1, x2, y2);
  }
}

bool drawable(const ModeGeometry& g) { return g.layout != Layout::text; }

uint8_t colour_byte(const ModeGeometry& g, short colour) {
  return static_cast<uint8_t>(g.layout == Layout::linear ? colour & 0xFF : colour & 0x0F);
}

// Starts drawing in the drawing colour.
void start_solid(VgaSetup& vga, uint8_t colour) {
  if (vga.layout() == Layout::planar) vga.solid(colour);
}

// Image format: a header, then the rows from the top; a row of a planar
// image holds planes 0 to 3 in turn, each (width + 7) / 8 bytes with the
// leftmost pixel in bit 7 of the first byte and unused trailing bits zero;
// a row of a linear image is one byte per pixel.
struct ImageHeader {
  uint32_t format;  // image_* below
  uint32_t width, height;
};
constexpr uint32_t image_empty = 0, image_planar = 4, image_linear = 8;

uint32_t image_format_of(const ModeGeometry& g) {
  switch (g.layout) {
    case Layout::planar:
      return image_planar;
    case Layout::linear:
      return image_linear;
    default:
      return image_empty;
  }
}

long image_bytes(uint32_t format, long width, long height) {
  long data = 0;
  if (format == image_planar) data = height * 4 * ((width + 7) / 8);
  if (format == image_linear) data = height * width;
  return static_cast<long>(sizeof(ImageHeader)) + data;
}

// Eight pixels of a row of plane bits starting at pixel `bit`, which may
// lie before or after the row; pixels outside it read as 0.
uint8_t bits_at(const uint8_t* row, int row_bytes, int bit) {
  const int index = bit >= 0 ? bit / 8 : -((7 - bit) / 8);
  const int shift = bit - index * 8;
  auto byte = [&](int i) -> unsigned { return i >= 0 && i < row_bytes ? row[i] : 0u; };
  if (shift == 0) return static_cast<uint8_t>(byte(index));
  return static_cast<uint8_t>(byte(index) << shift | byte(index + 1) >> (8 - shift));
}

// Bits of byte column `column` that show pixels x1 to x2.
uint8_t column_mask(int column, int x1, int x2) {
  const int first = column * 8, last = first + 7;
  const int from = std::max(first, x1) - first, to = std::min(last, x2) - first;
  if (from > to) return 0;
  return static_cast<uint8_t>((0xFF >> from) & (0xFF << (7 - to)));
}

void normalise(short& a, short& b) {
  if (a > b) std::swap(a, b);
}

// Text in the text modes goes to the BIOS at the text position. The
// teletype acts on BEL, BS, TAB, LF and CR instead of showing them; those
// bytes are shown as blanks.
void bios_character(int row, int col, uint8_t c) {
  REGS r{};
  r.h.ah = 0x02;
  r.h.bh = 0;
  r.h.dh = static_cast<uint8_t>(row - 1);
  r.h.dl = static_cast<uint8_t>(col - 1);
  int86(0x10, &r, &r);
  const bool acted_on = c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D;
  r = REGS{};
  r.h.ah = 0x0E;
  r.h.al = acted_on ? ' ' : c;
  int86(0x10, &r, &r);
}

// One character cell in the text colour on colour 0. In the planar modes a
// cell is one byte column: the planes whose bit of the text colour is 0
// take 0 from set/reset, the others take the glyph byte itself, so one
// write per glyph row paints all eight pixels.
void draw_cell(const ModeGeometry& g, int row, int col, uint8_t c, uint8_t colour) {
  const pc::Font& font = pc::machine().font;
  const int top = (row - 1) * 16;
  if (g.layout == Layout::linear) {
    for (int y = 0; y < 16; ++y) {
      const uint8_t bits = font.row(c, y);
      for (int x = 0; x < 8; ++x)
        linear_pixel(g, (col - 1) * 8 + x, top + y, (bits & (0x80 >> x)) ? colour : 0);
    }
    return;
  }
  VideoSegment memory = video_segment();
  for (int y = 0; y < 16; ++y) memory[static_cast<uint16_t>((top + y) * g.stride + col - 1)] = font.row(c, y);
}

}  // namespace

short gr_setvideomode(short mode) {
  if (mode < 0 || mode > 0xFF) return 0;
  REGS r{};
  r.h.ah = 0x00;
  r.h.al = static_cast<uint8_t>(mode);
  int86(0x10, &r, &r);
  const uint8_t now = active_mode();
  // A mode that did not take leaves the state as it was.
  if (now != (mode & 0x7F)) return 0;
  drawing_state() = pc::GraphState{};
  const ModeGeometry& g = geometry_of(now);
  return g.mode == unknown_mode.mode ? 0 : static_cast<short>(g.rows);
}

short gr_setcolor(short colour) {
  pc::GraphState& state = drawing_state();
  const short previous = state.colour;
  state.colour = colour;
  return previous;
}

short gr_getcolor(void) { return drawing_state().colour; }

short gr_settextcolor(short colour) {
  pc::GraphState& state = drawing_state();
  const short previous = state.text_colour;
  state.text_colour = colour;
  return previous;
}

short gr_gettextcolor(void) { return drawing_state().text_colour; }

void gr_moveto(short x, short y) {
  pc::GraphState& state = drawing_state();
  state.pen_x = x;
  state.pen_y = y;
}

void gr_lineto(short x, short y) {
  pc::GraphState& state = drawing_state();
  const ModeGeometry& g = geometry();
  int x0 = state.pen_x, y0 = state.pen_y;
  state.pen_x = x;
  state.pen_y = y;
  if (!drawable(g)) return;
  VgaSetup vga(g.layout);
  const uint8_t colour = colour_byte(g, state.colour);
  start_solid(vga, colour);
  if (y0 == y) {
    block(vga, g, std::min<int>(x0, x), y, std::max<int>(x0, x), y, colour);
    return;
  }
  if (x0 == x) {
    block(vga, g, x, std::min<int>(y0, y), x, std::max<int>(y0, y), colour);
    return;
  }
  // Bresenham: every step moves one pixel along the major axis.
  const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    plot(vga, g, x0, y0, colour);
    if (x0 == x && y0 == y) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void gr_rectangle(short control, short x1, short y1, short x2, short y2) {
  pc::GraphState& state = drawing_state();
  const ModeGeometry& g = geometry();
  if (!drawable(g) || (control != GR_FILL && control != GR_BORDER)) return;
  normalise(x1, x2);
  normalise(y1, y2);
  VgaSetup vga(g.layout);
  const uint8_t colour = colour_byte(g, state.colour);
  start_solid(vga, colour);
  if (control == GR_FILL) {
    block(vga, g, x1, y1, x2, y2, colour);
    return;
  }
  block(vga, g, x1, y1, x2, y1, colour);
  block(vga, g, x1, y2, x2, y2, colour);
  if (y2 - y1 > 1) {
    block(vga, g, x1, y1 + 1, x1, y2 - 1, colour);
    block(vga, g, x2, y1 + 1, x2, y2 - 1, colour);
  }
}

TextPosition gr_settextposition(short row, short col) {
  pc::GraphState& state = drawing_state();
  const TextPosition previous{state.text_row, state.text_col};
  const ModeGeometry& g = geometry();
  state.text_row = static_cast<short>(std::clamp<int>(row, 1, g.rows));
  state.text_col = static_cast<short>(std::clamp<int>(col, 1, g.columns));
  return previous;
}

TextPosition gr_gettextposition(void) {
  const pc::GraphState& state = drawing_state();
  return TextPosition{state.text_row, state.text_col};
}

// Each byte is one code-page-437 character cell, control bytes included,
// except "\n", which moves to column 1 of the next row. After the last
// column the text goes on at column 1 of the next row; after the bottom
// row it goes on at row 1 (the library does not scroll the screen).
void gr_outtext(const char* text) {
  pc::GraphState& state = drawing_state();
  if (!text) return;
  const ModeGeometry& g = geometry();
  auto next_row = [&] {
    state.text_col = 1;
    if (++state.text_row > g.rows) state.text_row = 1;
  };
  // A position set for another mode is brought onto this one's grid.
  state.text_row = static_cast<short>(std::clamp<int>(state.text_row, 1, g.rows));
  state.text_col = static_cast<short>(std::clamp<int>(state.text_col, 1, g.columns));

  if (g.layout == Layout::text) {
    if (g.mode == unknown_mode.mode) return;
    for (const char* p = text; *p; ++p) {
      const uint8_t c = static_cast<uint8_t>(*p);
      if (c == '\n') {
        next_row();
        continue;
      }
      bios_character(state.text_row, state.text_col, c);
      if (++state.text_col > g.columns) next_row();
    }
    // Leave the cursor where the next character goes.
    REGS r{};
    r.h.ah = 0x02;
    r.h.dh = static_cast<uint8_t>(state.text_row - 1);
    r.h.dl = static_cast<uint8_t>(state.text_col - 1);
    int86(0x10, &r, &r);
    return;
  }

  VgaSetup vga(g.layout);
  const uint8_t colour = colour_byte(g, state.text_colour);
  if (g.layout == Layout::planar) {
    graphics_reg(vga::gc_set_reset, 0x00);
    graphics_reg(vga::gc_enable_set_reset, static_cast<uint8_t>(~colour & 0x0F));
  }
  for (const char* p = text; *p; ++p) {
    const uint8_t c = static_cast<uint8_t>(*p);
    if (c == '\n') {
      next_row();
      continue;
    }
    draw_cell(g, state.text_row, state.text_col, c, colour);
    if (++state.text_col > g.columns) next_row();
  }
}

long gr_imagesize(short x1, short y1, short x2, short y2) {
  normalise(x1, x2);
  normalise(y1, y2);
  return image_bytes(image_format_of(geometry()), long(x2) - x1 + 1, long(y2) - y1 + 1);
}

void gr_getimage(short x1, short y1, short x2, short y2, void* image) {
  if (!image) return;
  normalise(x1, x2);
  normalise(y1, y2);
  const ModeGeometry& g = geometry();
  const ImageHeader header{image_format_of(g), static_cast<uint32_t>(x2 - x1 + 1),
                           static_cast<uint32_t>(y2 - y1 + 1)};
  std::memcpy(image, &header, sizeof header);
  uint8_t* data = static_cast<uint8_t*>(image) + sizeof header;
  if (header.format == image_empty) return;

  const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
  // The part of the rectangle on the screen; the rest is stored as 0.
  const int vx1 = std::max<int>(x1, 0), vx2 = std::min<int>(x2, g.width - 1);
  VgaSetup vga(g.layout);
  VideoSegment memory = video_segment();

  if (header.format == image_linear) {
    for (int r = 0; r < height; ++r) {
      uint8_t* row = data + size_t(r) * width;
      std::memset(row, 0, size_t(width));
      const int y = y1 + r;
      if (y < 0 || y >= g.height) continue;
      for (int x = vx1; x <= vx2; ++x) row[x - x1] = memory[static_cast<uint16_t>(y * g.stride + x)];
    }
    return;
  }

  const int row_bytes = (width + 7) / 8;
  uint8_t screen_row[80];
  for (int plane = 0; plane < 4; ++plane) {
    graphics_reg(vga::gc_read_map, static_cast<uint8_t>(plane));
    for (int r = 0; r < height; ++r) {
      uint8_t* out = data + (size_t(r) * 4 + plane) * row_bytes;
      std::memset(out, 0, size_t(row_bytes));
      const int y = y1 + r;
      if (y < 0 || y >= g.height || vx1 > vx2) continue;
      const int c1 = vx1 >> 3, c2 = vx2 >> 3;
      std::memset(screen_row, 0, sizeof screen_row);
      memory.read(static_cast<uint16_t>(y * g.stride + c1), screen_row + c1,
                  static_cast<uint32_t>(c2 - c1 + 1));
      // Only the image bytes that hold visible pixels need composing; an
      // image that starts on a byte column takes the screen's bytes as they
      // are.
      const int i1 = (vx1 - x1) / 8, i2 = (vx2 - x1) / 8;
      if (x1 >= 0 && (x1 & 7) == 0) {
        const int columns = i2 - i1 + 1;
        std::memcpy(out + i1, screen_row + x1 / 8 + i1, static_cast<size_t>(columns));
      } else {
        for (int i = i1; i <= i2; ++i) out[i] = bits_at(screen_row, g.stride, x1 + 8 * i);
      }
      if (width % 8) out[row_bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    }
  }
}

void gr_putimage(short x, short y, const void* image) {
  if (!image) return;
  ImageHeader header;
  std::memcpy(&header, image, sizeof header);
  const ModeGeometry& g = geometry();
  // An image taken in another kind of mode is not put back.
  if (header.format == image_empty || header.format != image_format_of(g)) return;
  if (header.width == 0 || header.height == 0 || header.width > 0x10000 || header.height > 0x10000) return;
  const uint8_t* data = static_cast<const uint8_t*>(image) + sizeof header;
  const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
  // The destination columns on the screen.
  const int vx1 = std::max<int>(x, 0), vx2 = std::min<int>(x + width - 1, g.width - 1);
  if (vx1 > vx2) return;
  VgaSetup vga(g.layout);
  VideoSegment memory = video_segment();

  if (header.format == image_linear) {
    for (int r = 0; r < height; ++r) {
      const int dy = y + r;
      if (dy < 0 || dy >= g.height) continue;
      const uint8_t* row = data + size_t(r) * width;
      for (int dx = vx1; dx <= vx2; ++dx) memory[static_cast<uint16_t>(dy * g.stride + dx)] = row[dx - x];
    }
    return;
  }

  // One plane at a time through the map mask; partly covered byte columns
  // keep their other pixels through the latches and the bit mask, whole
  // ones between them go as one string move.
  const int row_bytes = (width + 7) / 8;
  const int c1 = vx1 >> 3, c2 = vx2 >> 3;
  const int whole1 = column_mask(c1, vx1, vx2) == 0xFF ? c1 : c1 + 1;
  const int whole2 = column_mask(c2, vx1, vx2) == 0xFF ? c2 : c2 - 1;
  uint8_t whole[80];
  for (int plane = 0; plane < 4; ++plane) {
    map_mask(static_cast<uint8_t>(1 << plane));
    for (int r = 0; r < height; ++r) {
      const int dy = y + r;
      if (dy < 0 || dy >= g.height) continue;
      const uint8_t* row = data + (size_t(r) * 4 + plane) * row_bytes;
      auto part = [&](int c) {
        const uint16_t offset = static_cast<uint16_t>(dy * g.stride + c);
        const uint8_t mask = column_mask(c, vx1, vx2);
        vga.bit_mask(mask);
        if (mask != 0xFF) (void)static_cast<uint8_t>(memory[offset]);
        memory[offset] = bits_at(row, row_bytes, c * 8 - x);
      };
      if (whole1 > c1) part(c1);
      if (whole1 <= whole2) {
        // An image put on a byte column gives the screen its bytes as they
        // are.
        const uint8_t* bytes = row + (whole1 - x / 8);
        if ((x & 7) != 0) {
          for (int c = whole1; c <= whole2; ++c) whole[c - whole1] = bits_at(row, row_bytes, c * 8 - x);
          bytes = whole;
        }
        vga.bit_mask(0xFF);
        memory.copy(static_cast<uint16_t>(dy * g.stride + whole1), bytes,
                    static_cast<uint32_t>(whole2 - whole1 + 1));
      }
      if (whole2 < c2 && c2 > c1) part(c2);
    }
  }
}
