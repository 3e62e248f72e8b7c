// The DOS standard streams as C streams (fopencookie): line input from the
// keyboard with echo and editing, output to the host and the text screen.
#include "pc/dos_stdio.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/dos_console.h"
#include "pc/machine.h"

namespace pc {
namespace {

// DOS's line input holds 127 characters and the Enter.
constexpr size_t max_line_chars = 127;
constexpr int key_backspace = 8, key_enter = 13, key_escape = 27, key_ctrl_z = 26;

// Writes to the host's fd 1 in full (or through the host, when it shows
// the console on a terminal of another character set), and the same text
// onto the PC's text screen, where a line feed also returns the carriage as
// the C library's text mode does.
void console_write(const char* data, size_t size) {
  HostLink* host = machine().host;
  if (host == nullptr || !host->console_output(data, size)) {
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(1, data + done, size - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // the host's output is gone; the screen still follows
      }
    }
  }
  TextScreen& text = machine().text;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') text.write('\r');
    text.write(data[i]);
  }
}

// Echoes one typed character, control characters as ^X; returns the cells
// the echo moved the cursor by.
int echo_char(uint8_t c) {
  const int before = machine().text.cursor_col();
  if (c < 32 && c != '\t') {
    const char shown[2] = {'^', static_cast<char>(c + 64)};
    console_write(shown, 2);
  } else {
    const char shown = static_cast<char>(c);
    console_write(&shown, 1);
  }
  const int after = machine().text.cursor_col();
  return after > before ? after - before : 1;
}

}  // namespace

std::string read_console_line() {
  std::string line;
  std::vector<int> widths;
  for (;;) {
    const int c = getch();  // Ctrl-C ends the program there
    if (c == 0) {
      getch();  // extended keys take no part in line input
      continue;
    }
    if (c == key_enter) {
      console_write("\r\n", 2);
      return line;
    }
    if (c == key_backspace) {
      if (!line.empty()) {
        for (int i = 0; i < widths.back(); ++i) console_write("\b \b", 3);
        line.pop_back();
        widths.pop_back();
      }
      continue;
    }
    if (c == key_escape) {
      // Start the line over on the next screen line.
      console_write("\\\r\n", 3);
      line.clear();
      widths.clear();
      continue;
    }
    if (line.size() >= max_line_chars) {
      console_write("\a", 1);
      continue;
    }
    line.push_back(static_cast<char>(c));
    widths.push_back(echo_char(static_cast<uint8_t>(c)));
  }
}

namespace {

// Reads one line from the keyboard for the C library's standard input.
void type_line(LineInput& in) {
  const std::string line = read_console_line();
  const size_t end_mark = line.find(static_cast<char>(key_ctrl_z));
  if (end_mark != std::string::npos) {
    in.ready = line.substr(0, end_mark);
    in.ended = true;
  } else {
    in.ready = line + '\n';
  }
  in.ready_pos = 0;
}

// Standard input: the typed line, or what a redirection gives instead.
ssize_t dos_stdin_read(void*, char* buffer, size_t size) {
  return machine().dos.stdio.read_input(buffer, size);
}

// A typed line for standard input, as DOS's buffered input gives it.
ssize_t typed_input(LineInput& in, char* buffer, size_t size) {
  if (in.ready_pos >= in.ready.size()) {
    if (in.ended) return 0;
    type_line(in);
  }
  size_t n = in.ready.size() - in.ready_pos;
  if (n > size) n = size;
  in.ready.copy(buffer, n, in.ready_pos);
  in.ready_pos += n;
  return static_cast<ssize_t>(n);
}

ssize_t dos_stdout_write(void*, const char* data, size_t size) {
  machine().dos.stdio.write_output(data, size);
  return static_cast<ssize_t>(size);
}

}  // namespace

#if defined(__EMSCRIPTEN__)
// The web build's C library declares stdin and stdout constant, so no
// other stream can take their place: there the DOS streams take over the
// descriptors 0 and 1 beneath the C library's own streams instead
// (pc/dos_stdio_web.cpp), and standard output is made unbuffered as the
// DOS one is.

namespace {
LineInput* diverted_input = nullptr;
}  // namespace

bool dos_streams_diverted() { return diverted_input != nullptr; }

ssize_t diverted_stdin_read(char* buffer, size_t size) {
  return dos_stdin_read(diverted_input, buffer, size);
}

ssize_t diverted_stdout_write(const char* data, size_t size) { return dos_stdout_write(nullptr, data, size); }

void DosStandardStreams::install() {
  if (dos_stdin_ != nullptr) return;
  std::fflush(stdout);
  line_input_ = LineInput{};
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::clearerr(stdin);
  diverted_input = &line_input_;
  host_stdin_ = dos_stdin_ = stdin;
  host_stdout_ = stdout;
  dos_stdout_ = stdout;
}

void DosStandardStreams::restore() {
  if (dos_stdin_ == nullptr) return;
  std::fflush(stdout);
  // What the program left unread of its last line goes with its streams.
  __fpurge(stdin);
  std::clearerr(stdin);
  diverted_input = nullptr;
  host_stdin_ = host_stdout_ = dos_stdin_ = dos_stdout_ = nullptr;
  line_input_ = LineInput{};
}
#else
void DosStandardStreams::install() {
  if (dos_stdin_ != nullptr) return;
  std::fflush(stdout);
  line_input_ = LineInput{};
  cookie_io_functions_t in_functions{};
  in_functions.read = dos_stdin_read;
  cookie_io_functions_t out_functions{};
  out_functions.write = dos_stdout_write;
  FILE* in = fopencookie(&line_input_, "r", in_functions);
  FILE* out = fopencookie(nullptr, "w", out_functions);
  if (in == nullptr || out == nullptr) {
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    std::fputs("cannot set up the DOS standard streams\n", stderr);
    return;
  }
  std::setvbuf(out, nullptr, _IONBF, 0);
  host_stdin_ = stdin;
  host_stdout_ = stdout;
  dos_stdin_ = in;
  dos_stdout_ = out;
  stdin = dos_stdin_;
  stdout = dos_stdout_;
}

void DosStandardStreams::restore() {
  if (dos_stdin_ == nullptr) return;
  std::fflush(dos_stdout_);
  stdin = host_stdin_;
  stdout = host_stdout_;
  std::fclose(dos_stdin_);
  std::fclose(dos_stdout_);
  dos_stdin_ = dos_stdout_ = nullptr;
  line_input_ = LineInput{};
}

#endif

void DosStandardStreams::redirect(bool redirected_output, FILE* output, FILE* input) {
  output_redirected_ = redirected_output;
  output_ = redirected_output ? output : nullptr;
  input_ = input;
}

void DosStandardStreams::write_output(const char* data, size_t size) {
  if (!output_redirected_) {
    console_write(data, size);
  } else if (output_ && size > 0) {
    std::fwrite(data, 1, size, output_);
  }
}

ssize_t DosStandardStreams::read_input(char* buffer, size_t size) {
  if (input_) {
    const size_t n = std::fread(buffer, 1, size, input_);
    return n > 0 || !std::ferror(input_) ? static_cast<ssize_t>(n) : -1;
  }
  return typed_input(line_input_, buffer, size);
}

void DosStandardStreams::reset_input() {
  if (dos_stdin_ == nullptr) return;
  line_input_ = LineInput{};
  __fpurge(dos_stdin_);
  std::clearerr(dos_stdin_);
}

void write_console(const char* data, size_t size) { console_write(data, size); }

ssize_t read_typed_lines(LineInput& in, char* buffer, size_t size) { return typed_input(in, buffer, size); }

void install_dos_streams() { machine().dos.stdio.install(); }

void restore_host_streams() { machine().dos.stdio.restore(); }

}  // namespace pc
