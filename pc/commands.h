// What the command interpreter's commands share: one command as the
// interpreter hands it over, where its console output goes, the messages
// and names every command uses, and the commands themselves, each in the
// file of its kind.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "pc/dos_drives.h"

namespace pc {

constexpr int status_done = 0;
constexpr int status_failed = 1;

// One command: its name and what follows it.
struct Command {
  std::string name;               // upper case
  std::string tail;               // the text after the name, its first delimiter dropped
  std::vector<std::string> args;  // the tail's words; a switch ("/W") is a word of its own
};

// Where a command's console output goes: the screen, a redirection file,
// or nowhere (NUL); and the file a program started by the command reads as
// its standard input, when the line redirects it.
class Output {
 public:
  Output() = default;  // nowhere
  explicit Output(FILE* file, bool screen = false) : file_(file), screen_(screen) {}
  static Output to_screen() { return Output(stdout, true); }

  void text(const std::string& text);
  void line(const std::string& text) { this->text(text + "\n"); }
  void bytes(const char* data, size_t size);
  bool is_screen() const { return screen_; }
  // Null: nowhere.
  FILE* file() const { return screen_ ? stdout : file_; }

  FILE* input() const { return input_; }  // null: the keyboard
  void set_input(FILE* input) { input_ = input; }

 private:
  FILE* file_ = nullptr;
  bool screen_ = false;
  FILE* input_ = nullptr;
};

// The interpreter's own complaints go to the screen, whatever the line
// redirects.
void complain(const std::string& text);

std::string formatted(const char* format, const std::string& text);
std::string formatted(const char* format, int number);

bool is_delimiter(char c);
// A command's words: words between delimiters, a switch starting a word
// of its own.
std::vector<std::string> split_words(const std::string& text);

DosDrives& drives();
// The drive letter a DOS name starts with, or the current drive.
char drive_of(const std::string& name);
// The message for a drive that is not there: an empty floppy drive is not
// ready, any other letter is not a drive.
std::string missing_drive_message(char drive);
std::string write_protect_message(char drive);
// "C:\RV\SAMPLE": a location's drive and path, as DOS shows them.
std::string dos_path_text(const DosLocation& location);

// Where a name with a wildcard pattern in its last part points: the
// directory it names (as typed, "A:\SAMPLE\" or "" for the current one)
// and the pattern.
struct DosPattern {
  std::string directory;
  std::string pattern;
};
DosPattern split_pattern(const std::string& name);

// Runs one line: its redirections, then its command.
int run_line(const std::string& line);
// Runs a command whose redirections have been taken out, its console
// output going to `out`.
int run_command_text(const std::string& text, Output& out);
// The longest command line DOS takes, without its Enter.
constexpr size_t max_command_chars = 127;

// The commands. Each returns status_done or status_failed.
int copy_command(const Command& c, Output& out);
int dir_command(const Command& c, Output& out);
int vol_command(const Command& c, Output& out);
int cd_command(const Command& c, Output& out);
int md_command(const Command& c, Output& out);
int rd_command(const Command& c, Output& out);
int del_command(const Command& c, Output& out);
int ren_command(const Command& c, Output& out);
int type_command(const Command& c, Output& out);
int cls_command(const Command& c, Output& out);
int ver_command(const Command& c, Output& out);
int echo_command(const Command& c, Output& out);
int set_command(const Command& c, Output& out);
int path_command(const Command& c, Output& out);
int exit_command(const Command& c, Output& out);
int pause_command(const Command& c, Output& out);
int rem_command(const Command& c, Output& out);
int call_command(const Command& c, Output& out);
int if_command(const Command& c, Output& out);

// A name that is no internal command: a program or batch file found in
// the current directory or along PATH. False when there is none.
bool run_external(const Command& c, Output& out, bool call, int& status);

// Starts the batch file found under `name` with `params` (%0 first). With
// `call`, or at the prompt, it runs to its end here; named in another
// batch file without CALL, it takes that one's place once the line that
// named it is done.
int start_batch(const std::string& name, const std::vector<std::string>& params, bool call);

// The prompt: the current drive and directory and ">" ("C:\RV>").
std::string prompt_text();

// Waits for a key, as "Press any key" asks (Ctrl-C ends the command).
void wait_for_any_key();
// Asks a Y/N question on the screen until Y or N is the answer: true for
// Y. The answer is one key, or with `typed_line` a line typed and ended
// with Enter, whose first character counts.
bool ask_yes_no(const char* question, bool typed_line);

}  // namespace pc
