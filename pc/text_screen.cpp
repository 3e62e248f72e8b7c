// The text screen model: console output moves the cursor, wraps at the
// right edge and scrolls at the bottom as the BIOS teletype does.
#include "pc/text_screen.h"

#include <algorithm>
#include <cstring>

namespace pc {

void TextScreen::clear() {
  ++changes_;
  cells_.fill(' ');
  row_ = col_ = 0;
}

void TextScreen::set_cursor(int row, int col) {
  ++changes_;
  row_ = std::clamp(row, 0, rows - 1);
  col_ = std::clamp(col, 0, columns - 1);
}

void TextScreen::scroll() {
  std::memmove(cells_.data(), cells_.data() + columns, size_t(columns) * (rows - 1));
  std::fill(cells_.end() - columns, cells_.end(), uint8_t(' '));
}

void TextScreen::write(char c) {
  ++changes_;
  auto next_line = [this] {
    col_ = 0;
    if (++row_ == rows) {
      scroll();
      row_ = rows - 1;
    }
  };
  switch (c) {
    case '\r':
      col_ = 0;
      return;
    case '\n':
      // Standard output ends lines with LF alone; start the next line at
      // the left edge, as the CR LF a DOS text stream writes would.
      next_line();
      return;
    case '\b':
      if (col_ > 0) --col_;
      return;
    case '\a':
      return;
    case '\t':
      do {
        cells_[row_ * columns + col_] = ' ';
        ++col_;
      } while (col_ % 8 != 0 && col_ < columns);
      if (col_ >= columns) next_line();
      return;
    default:
      cells_[row_ * columns + col_] = static_cast<uint8_t>(c);
      if (++col_ >= columns) next_line();
      return;
  }
}

std::string TextScreen::dump() const {
  std::string out;
  out.reserve(size_t(rows) * (columns + 1));
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < columns; ++c) {
      uint8_t ch = cells_[r * columns + c];
      line.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

bool TextScreen::blank() const {
  for (uint8_t c : cells_)
    if (c != ' ' && c != 0) return false;
  return true;
}

}  // namespace pc
