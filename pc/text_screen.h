// The 80x25 text screen model of page 0: characters, the cursor, and the
// console output that moves it (CR, LF, BS, BEL, TAB, wrap and scroll).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace pc {

class TextScreen {
 public:
  static constexpr int columns = 80, rows = 25;

  void clear();  // blanks, attribute 07h, cursor home
  void write(char c);
  void write(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) write(s[i]);
  }
  void set_cursor(int row, int col);
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  uint8_t char_at(int row, int col) const { return cells_[row * columns + col]; }
  // The screen as 25 lines of text, trailing blanks removed, each ended by LF.
  std::string dump() const;
  // Whether every cell is a blank (or a 0 byte): nothing on the screen to read.
  bool blank() const;
  // Counts every change of a character or of the cursor, so a display can
  // tell whether there is anything new to present.
  uint64_t change_count() const { return changes_; }

 private:
  void scroll();
  std::array<uint8_t, columns * rows> cells_{};
  int row_ = 0, col_ = 0;
  uint64_t changes_ = 0;
};

}  // namespace pc
