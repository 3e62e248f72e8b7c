// Writes the programs' icons, each a 16-colour picture made with the PC's
// own parts:
// - reelsmith-tinta: TINTA's colour bars, fourteen hues spread as the
//   editor's default palette spreads them but at full lightness and nearly
//   full saturation, which the colour routine itself computes on a fresh
//   emulated VGA, with the white register pointer above them (black, the
//   fourteen colours and white);
// - reelsmith-pc: the PC's screen at its prompt, C:\> in the text screen's
//   own font, grey on black in a dark grey frame.
//
//   make_icon DIR
//
// writes DIR/hicolor/NxN/apps/NAME.png for N = 32, 48, 128 and 256 (indexed
// PNGs, drawn pixel by pixel at each size) and
// DIR/hicolor/scalable/apps/NAME.svg (the same shapes).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "colour/hlsdac.h"
#include "host/png_writer.h"
#include "pc/dos_regs.h"
#include "pc/font.h"
#include "pc/machine.h"

namespace {

constexpr int usage_status = 2;
constexpr int failure_status = 1;
constexpr int icon_sizes[] = {32, 48, 128, 256};

// The bars show every second register, 1 to 13, so that each is wide
// enough to see at 32 pixels; the pointer stands over the fourth.
constexpr int bar_count = 7;
constexpr int pointed_bar = 3;
constexpr int black = 0;
constexpr int white = 15;

// The icon's palette as the routine programs it in mode 18: the sixteen
// colours as 0x00RRGGBB, the 6-bit values as the display shows them.
std::vector<uint32_t> icon_palette() {
  pc::Machine& machine = pc::machine();
  machine.reset();
  REGS regs{};
  regs.x.ax = 0x0012;
  int86(0x10, &regs, &regs);
  hlsdac(1.0f, 0.0f, 0.929f, 0.85f, 14, 1, 1);
  std::vector<uint32_t> palette(16, 0);
  for (int reg = 1; reg <= 14; ++reg) {
    regs = REGS{};
    regs.x.ax = 0x1015;
    regs.x.bx = static_cast<uint16_t>(reg);
    int86(0x10, &regs, &regs);
    const auto eight = [](uint8_t six) { return static_cast<uint32_t>(six * 255 / 63); };
    palette[reg] = eight(regs.h.dh) << 16 | eight(regs.h.ch) << 8 | eight(regs.h.cl);
  }
  palette[white] = 0xFFFFFF;
  return palette;
}

// The shapes on a square of `size` units: bars from `bar_top` to
// `bar_bottom`, a pointer from `pointer_top` down to its tip.
struct Layout {
  double size, margin, gap, bar_top, bar_bottom, pointer_top, pointer_tip;
  explicit Layout(double s)
      : size(s),
        margin(s * 0.09),
        gap(s / 48 < 1 ? 1 : s / 48),
        bar_top(s * 0.34),
        bar_bottom(s * 0.91),
        pointer_top(s * 0.09),
        pointer_tip(s * 0.27) {}
  double bar_left(int i) const { return margin + i * (size - 2 * margin + gap) / bar_count; }
  double bar_right(int i) const { return bar_left(i + 1) - gap; }
  int colour_of_bar(int i) const { return 1 + 2 * i; }
};

// Colour index of the pixel whose centre is at (x, y).
int pixel_at(const Layout& l, double x, double y) {
  if (y >= l.bar_top && y < l.bar_bottom) {
    for (int i = 0; i < bar_count; ++i)
      if (x >= l.bar_left(i) && x < l.bar_right(i)) return l.colour_of_bar(i);
  }
  const double centre = (l.bar_left(pointed_bar) + l.bar_right(pointed_bar)) / 2;
  const double half_width = (l.bar_right(pointed_bar) - l.bar_left(pointed_bar)) / 2 + l.gap;
  if (y >= l.pointer_top && y < l.pointer_tip) {
    // A triangle pointing down at its bar.
    const double reach = half_width * (l.pointer_tip - y) / (l.pointer_tip - l.pointer_top);
    if (x >= centre - reach && x < centre + reach) return white;
  }
  return black;
}

// One icon: its palette, its picture at each size and its SVG.
struct Icon {
  std::string name;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> (*pixels)(int size);
  std::string svg;
};

std::vector<uint8_t> tinta_pixels(int size) {
  const Layout layout(size);
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      pixels[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(pixel_at(layout, x + 0.5, y + 0.5));
  return pixels;
}

bool write_file(const std::string& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool write_icon(const std::string& dir, const Icon& icon, std::string& error) {
  std::error_code ec;
  for (int size : icon_sizes) {
    const std::string folder =
        dir + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::filesystem::create_directories(folder, ec);
    if (!host::write_indexed_png(folder + "/" + icon.name + ".png", size, size, icon.palette,
                                 icon.pixels(size), error))
      return false;
  }
  const std::string folder = dir + "/hicolor/scalable/apps";
  std::filesystem::create_directories(folder, ec);
  return write_file(folder + "/" + icon.name + ".svg", icon.svg, error);
}

std::string hex_colour(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
  return text;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

std::string svg_head(int size, const char* title) {
  const std::string n = std::to_string(size);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         n + "\" height=\"" + n + "\" viewBox=\"0 0 " + n + " " + n +
         "\" shape-rendering=\"crispEdges\">\n"
         "  <title>" +
         title + "</title>\n";
}

std::string svg_rect(double x, double y, double width, double height, uint32_t colour) {
  return "  <rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) + "\" height=\"" +
         number(height) + "\" fill=\"" + hex_colour(colour) + "\"/>\n";
}

std::string tinta_svg(const std::vector<uint32_t>& palette) {
  const Layout l(128);
  std::string svg = svg_head(128, "TINTA") + svg_rect(0, 0, 128, 128, palette[black]);
  for (int i = 0; i < bar_count; ++i)
    svg += svg_rect(l.bar_left(i), l.bar_top, l.bar_right(i) - l.bar_left(i), l.bar_bottom - l.bar_top,
                    palette[l.colour_of_bar(i)]);
  const double centre = (l.bar_left(pointed_bar) + l.bar_right(pointed_bar)) / 2;
  const double half_width = (l.bar_right(pointed_bar) - l.bar_left(pointed_bar)) / 2 + l.gap;
  svg += "  <polygon points=\"" + number(centre - half_width) + "," + number(l.pointer_top) + " " +
         number(centre + half_width) + "," + number(l.pointer_top) + " " + number(centre) + "," +
         number(l.pointer_tip) + "\" fill=\"" + hex_colour(palette[white]) + "\"/>\n";
  return svg + "</svg>\n";
}

// The PC icon: the prompt in the text screen's font, as the PC's light grey
// on black, in a dark grey frame. At 32 pixels the frame gives way to the
// four characters of C:\>, 8 pixels each; from 48 on the cursor follows.
constexpr int pc_black = 0, pc_grey = 7, pc_frame = 8;
pc::Font pc_font;

struct PromptLayout {
  int frame, scale, left, top;
  std::string text;
  explicit PromptLayout(int size) {
    frame = size >= 48 ? size / 16 : 0;
    text = size >= 48 ? "C:\\>_" : "C:\\>";
    const int inner = size - 2 * frame;
    scale = inner / (8 * static_cast<int>(text.size()) + 2);
    if (scale < 1) scale = 1;
    left = (size - 8 * scale * static_cast<int>(text.size())) / 2;
    top = (size - 16 * scale) / 2;
  }
  bool lit(int x, int y) const {
    const int cx = (x - left) / scale, cy = (y - top) / scale;
    if (x < left || y < top || cy >= 16 || cx >= 8 * static_cast<int>(text.size())) return false;
    return pc_font.row(static_cast<uint8_t>(text[cx / 8]), cy) & (0x80 >> (cx % 8));
  }
};

std::vector<uint8_t> pc_pixels(int size) {
  const PromptLayout l(size);
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool in_frame = x < l.frame || y < l.frame || x >= size - l.frame || y >= size - l.frame;
      pixels[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(in_frame      ? pc_frame
                                                                       : l.lit(x, y) ? pc_grey
                                                                                     : pc_black);
    }
  }
  return pixels;
}

std::string pc_svg(const std::vector<uint32_t>& palette) {
  constexpr int size = 256;
  const PromptLayout l(size);
  std::string svg = svg_head(size, "Reelsmith PC") + svg_rect(0, 0, size, size, palette[pc_frame]) +
                    svg_rect(l.frame, l.frame, size - 2 * l.frame, size - 2 * l.frame, palette[pc_black]);
  // One rectangle per run of lit font pixels in a row of the font.
  const int columns = 8 * static_cast<int>(l.text.size());
  for (int cy = 0; cy < 16; ++cy) {
    for (int cx = 0; cx < columns;) {
      const int y = l.top + cy * l.scale;
      if (!l.lit(l.left + cx * l.scale, y)) {
        ++cx;
        continue;
      }
      int end = cx;
      while (end < columns && l.lit(l.left + end * l.scale, y)) ++end;
      svg += svg_rect(l.left + cx * l.scale, y, (end - cx) * l.scale, l.scale, palette[pc_grey]);
      cx = end;
    }
  }
  return svg + "</svg>\n";
}

// The 16 colours of the PC's text screen, as its VGA shows them.
std::vector<uint32_t> text_palette() {
  return {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
          0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon DIR\n");
    return usage_status;
  }
  const std::string dir = argv[1];
  std::string error;
  if (!pc_font.load(pc::default_font_path, error)) {
    std::fprintf(stderr, "make_icon: %s\n", error.c_str());
    return failure_status;
  }
  const std::vector<uint32_t> tinta_palette = icon_palette();
  const std::vector<uint32_t> pc_palette = text_palette();
  const Icon icons[] = {
      {"reelsmith-tinta", tinta_palette, tinta_pixels, tinta_svg(tinta_palette)},
      {"reelsmith-pc", pc_palette, pc_pixels, pc_svg(pc_palette)},
  };
  for (const Icon& icon : icons) {
    if (!write_icon(dir, icon, error)) {
      std::fprintf(stderr, "make_icon: %s\n", error.c_str());
      return failure_status;
    }
  }
  return 0;
}
