// Writes the programs' icons: TINTA's colour bars, fourteen hues spread as
// the editor's default palette spreads them but at full lightness and
// nearly full saturation, which the colour routine itself computes on a
// fresh emulated VGA, with the white register pointer above them. A
// 16-colour picture: black, the fourteen colours and white.
//
//   make_icon DIR
//
// writes DIR/hicolor/NxN/apps/reelsmith-tinta.png for N = 32, 48, 128 and
// 256 (indexed PNGs, drawn pixel by pixel at each size) and
// DIR/hicolor/scalable/apps/reelsmith-tinta.svg (the same shapes).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "colour/hlsdac.h"
#include "host/png_writer.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"

namespace {

constexpr int usage_status = 2;
constexpr int failure_status = 1;
constexpr const char* icon_name = "reelsmith-tinta";

// The bars show every second register, 1 to 13, so that each is wide
// enough to see at 32 pixels; the pointer stands over the fourth.
constexpr int bar_count = 7;
constexpr int pointed_bar = 3;
constexpr int black = 0;
constexpr int white = 15;

// The icon's palette as the routine programs it in mode 18: the sixteen
// colours as 0x00RRGGBB, the 6-bit values as the display shows them.
std::vector<uint32_t> default_palette() {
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

bool write_png_icon(const std::string& dir, int size, const std::vector<uint32_t>& palette,
                    std::string& error) {
  const Layout layout(size);
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      pixels[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(pixel_at(layout, x + 0.5, y + 0.5));
  const std::string folder = dir + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return host::write_indexed_png(folder + "/" + icon_name + ".png", size, size, palette, pixels, error);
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

bool write_svg_icon(const std::string& dir, const std::vector<uint32_t>& palette, std::string& error) {
  const Layout l(128);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\" "
      "shape-rendering=\"crispEdges\">\n"
      "  <title>TINTA</title>\n"
      "  <rect width=\"128\" height=\"128\" fill=\"" +
      hex_colour(palette[black]) + "\"/>\n";
  for (int i = 0; i < bar_count; ++i) {
    svg += "  <rect x=\"" + number(l.bar_left(i)) + "\" y=\"" + number(l.bar_top) + "\" width=\"" +
           number(l.bar_right(i) - l.bar_left(i)) + "\" height=\"" + number(l.bar_bottom - l.bar_top) +
           "\" fill=\"" + hex_colour(palette[l.colour_of_bar(i)]) + "\"/>\n";
  }
  const double centre = (l.bar_left(pointed_bar) + l.bar_right(pointed_bar)) / 2;
  const double half_width = (l.bar_right(pointed_bar) - l.bar_left(pointed_bar)) / 2 + l.gap;
  svg += "  <polygon points=\"" + number(centre - half_width) + "," + number(l.pointer_top) + " " +
         number(centre + half_width) + "," + number(l.pointer_top) + " " + number(centre) + "," +
         number(l.pointer_tip) + "\" fill=\"" + hex_colour(palette[white]) + "\"/>\n";
  svg += "</svg>\n";
  const std::string folder = dir + "/hicolor/scalable/apps";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = folder + "/" + icon_name + ".svg";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << svg;
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon DIR\n");
    return usage_status;
  }
  const std::string dir = argv[1];
  const std::vector<uint32_t> palette = default_palette();
  std::string error;
  for (int size : {32, 48, 128, 256}) {
    if (!write_png_icon(dir, size, palette, error)) {
      std::fprintf(stderr, "make_icon: %s\n", error.c_str());
      return failure_status;
    }
  }
  if (!write_svg_icon(dir, palette, error)) {
    std::fprintf(stderr, "make_icon: %s\n", error.c_str());
    return failure_status;
  }
  return 0;
}
