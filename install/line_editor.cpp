// The line editor: the text written character by character with the
// cursor read back after each, Backspace through the BIOS cursor calls.
#include "install/line_editor.h"

#include <cstdio>
#include <cstring>

#include "console/keys.h"
#include "console/tones.h"
#include "install/install_state.h"
#include "pc/dos_console.h"
#include "pc/dos_regs.h"
#include "pc/key_codes.h"

namespace {

constexpr int video_bios = 0x10;
constexpr uint8_t set_cursor_position = 0x02;
constexpr uint8_t read_cursor_position = 0x03;
constexpr uint8_t display_page = 0;

// Writes one character at once, as the editor shows every key as it comes.
void put_now(char c) {
  std::fputc(c, stdout);
  std::fflush(stdout);
}

}  // namespace

void read_cursor(int16_t* row, int16_t* column) {
  REGS regs{};
  regs.h.ah = read_cursor_position;
  regs.h.bh = display_page;
  int86(video_bios, &regs, &regs);
  *row = regs.h.dh;
  *column = regs.h.dl;
}

void set_cursor(int16_t row, int16_t column) {
  REGS regs{};
  regs.h.ah = set_cursor_position;
  regs.h.bh = display_page;
  regs.h.dh = static_cast<uint8_t>(row);
  regs.h.dl = static_cast<uint8_t>(column);
  int86(video_bios, &regs, &regs);
}

int16_t edit_line(void) {
  char* text = install_state.line_buffer;
  text[max_entry_chars] = '\0';  // whatever was put in, at most an entry's length
  int16_t length = static_cast<int16_t>(std::strlen(text));
  int16_t row = 0, column = 0;
  read_cursor(&row, &column);
  for (int16_t i = 0; i < length; ++i) {
    put_now(text[i]);
    read_cursor(&row, &column);
  }

  for (;;) {
    while (!kbhit()) {
    }
    int16_t code = 0;
    if (read_key(&code)) continue;  // arrows, function keys: nothing
    if (code == key::enter) break;
    if (code == key::backspace) {
      if (length == 0) continue;
      text[--length] = '\0';
      set_cursor(row, static_cast<int16_t>(column - 1));
      put_now(' ');
      set_cursor(row, static_cast<int16_t>(column - 1));
      read_cursor(&row, &column);
      continue;
    }
    // Codes are 0 to 255, so 128 to 255 pass the test as characters.
    if (length >= max_entry_chars || static_cast<uint16_t>(code) < key::space) {
      play_tone(tone_refusal);
      continue;
    }
    text[length++] = static_cast<char>(code);
    text[length] = '\0';
    put_now(static_cast<char>(code));
    read_cursor(&row, &column);
  }

  // The entry ends at its first blank.
  if (char* blank = std::strchr(text, ' ')) *blank = '\0';
  return static_cast<int16_t>(std::strlen(text));
}
