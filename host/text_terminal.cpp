// The terminal following the text screen: escape sequences for clearing
// and the cursor, and code page 437 written as UTF-8.
#include "host/text_terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/terminal_mode.h"
#include "host/video_mode.h"
#include "pc/code_page_437.h"

namespace host {
namespace {

void write_terminal(const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(1, s.data() + done, s.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
}

}  // namespace

namespace {

// The Linux console and a dumb terminal show an OSC sequence as text.
bool takes_titles() {
  const char* term = std::getenv("TERM");
  if (!term || !*term) return false;
  const std::string name = term;
  return name != "dumb" && name != "linux";
}

}  // namespace

TextTerminal::TextTerminal(const HostOptions& options)
    : taken_(!options.headless && ::isatty(1) == 1),
      utf8_(taken_ && locale_is_utf8()),
      titles_(taken_ && takes_titles()) {}

void TextTerminal::set_title(const std::string& title) {
  if (!titles_) return;
  std::string clean;
  for (char c : title)
    if (static_cast<unsigned char>(c) >= 32 && c != 0x7F) clean += c;
  // Push the terminal's own title first, to put it back at the end.
  if (!title_set_) write_terminal("\x1b[22;0t");
  title_set_ = true;
  write_terminal("\x1b]2;" + clean + "\x07");
}

void TextTerminal::restore_title() {
  if (!title_set_) return;
  title_set_ = false;
  write_terminal("\x1b[23;0t");
}

void TextTerminal::video_mode_set(int mode) {
  if (taken_ && is_text_mode(mode)) write_terminal("\x1b[2J\x1b[H");
}

void TextTerminal::cursor_set(int row, int col) {
  if (!taken_) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
  write_terminal(buf);
}

namespace {

// The control codes the PC's console acts on, as the terminal does: bell,
// backspace, tab, line feed and carriage return.
bool console_control(uint8_t c) { return c == 7 || c == 8 || c == 9 || c == 10 || c == 13; }

}  // namespace

bool TextTerminal::console_output(const char* data, size_t size) {
  if (!taken_) return false;
  // Every other control code (ESC among them) and 0x7F show as the PC
  // shows them, as their glyphs, so that no byte a program or a file on a
  // disk writes is taken by the terminal for an escape sequence. On a
  // terminal of another character set they are question marks, and so are
  // 0x80 to 0x9F, which such a terminal may take for controls.
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    const auto c = static_cast<uint8_t>(data[i]);
    if ((c >= 0x20 && c < 0x7F) || console_control(c))
      out += static_cast<char>(c);
    else if (utf8_)
      pc::append_utf8(out, pc::cp437_glyph(c));
    else
      out += c >= 0xA0 ? static_cast<char>(c) : '?';
  }
  write_terminal(out);
  return true;
}

}  // namespace host
