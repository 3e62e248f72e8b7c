// Standard input and output of the emulated DOS as real C streams. While a
// program runs they stand in for the C library's `stdin` and `stdout`, so
// printf, scanf and getchar work as they do under DOS.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace pc {

// The characters of one typed line not yet read by the C library.
struct LineInput {
  std::string ready;  // delivered text not yet read
  size_t ready_pos = 0;
  bool ended = false;  // Ctrl-Z typed: no input after what is ready
};

// The DOS standard streams while they stand in for the host's.
class DosStandardStreams {
 public:
  DosStandardStreams() = default;
  ~DosStandardStreams() { restore(); }
  DosStandardStreams(const DosStandardStreams&) = delete;
  DosStandardStreams& operator=(const DosStandardStreams&) = delete;

  void install();
  void restore();
  bool installed() const { return dos_stdin_ != nullptr; }
  // A new program starts reading the keyboard afresh: what an earlier one
  // left of a typed line, and a Ctrl-Z that ended its input, are gone.
  void reset_input();

  // A program that the command interpreter starts with its output or
  // input redirected: while `redirected_output` is set, what it writes to
  // standard output goes into `output` (null: nowhere, NUL) instead of to
  // the console; a non-null `input` is read in place of the keyboard.
  // redirect() with nothing set gives both back to the console.
  void redirect(bool redirected_output, FILE* output, FILE* input);
  // What a write to standard output or a read of standard input does now.
  void write_output(const char* data, size_t size);
  ssize_t read_input(char* buffer, size_t size);

 private:
  LineInput line_input_;
  bool output_redirected_ = false;
  FILE* output_ = nullptr;
  FILE* input_ = nullptr;
  FILE* host_stdin_ = nullptr;
  FILE* host_stdout_ = nullptr;
  FILE* dos_stdin_ = nullptr;
  FILE* dos_stdout_ = nullptr;
};

// Installs the machine's DOS standard streams. Standard input: the keyboard, one line at a time, typed with
// echo and DOS's line editing (Backspace, Esc to start over), delivered with its newline when Enter is
// pressed; a line with Ctrl-Z in it ends the input after the characters before the Ctrl-Z. Standard output:
// the host's standard output (fd 1), byte for byte and unbuffered, and the PC's text screen. Installing twice
// keeps the first installation.
void install_dos_streams();
// Reads one line from the keyboard as DOS's buffered input does: typed
// with echo (control characters as ^X), Backspace taking back the last
// character, Esc starting over on the next line, at most 127 characters;
// Enter ends it and moves to the next line. The line comes without its
// Enter. Ctrl-C ends the program.
std::string read_console_line();

// The console device CON, whatever standard output and input are: text
// written to the host's standard output and the text screen, and typed
// lines as standard input has them (read_console_line, each with its
// newline, Ctrl-Z ending the input), kept in `in` between reads.
void write_console(const char* data, size_t size);
ssize_t read_typed_lines(LineInput& in, char* buffer, size_t size);

// Puts the host's own streams back and closes the DOS ones; the machine's
// reset does the same.
void restore_host_streams();

#if defined(__EMSCRIPTEN__)
// The web build: whether the DOS streams are installed, and what reading
// descriptor 0 and writing descriptor 1 do while they are.
bool dos_streams_diverted();
ssize_t diverted_stdin_read(char* buffer, size_t size);
ssize_t diverted_stdout_write(const char* data, size_t size);
#endif

}  // namespace pc
