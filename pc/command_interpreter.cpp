// The built-in command interpreter: the redirections of one command line,
// the drive change and COPY, with the messages a DOS user knows.
#include "pc/command_interpreter.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/dos_case.h"
#include "pc/dos_env.h"
#include "pc/dos_files.h"
#include "pc/host_paths.h"
#include "pc/machine.h"

namespace pc {
namespace {

DosDrives& drives() { return machine().dos.drives; }

// The interpreter's texts, each followed by a line feed where shown.
constexpr const char* bad_command = "Bad command or file name";
constexpr const char* invalid_drive = "Invalid drive specification";
constexpr const char* not_ready_format = "Not ready reading drive %c";
constexpr const char* file_not_found_format = "File not found - %s";
constexpr const char* onto_itself = "File cannot be copied onto itself";
constexpr const char* creation_error = "File creation error";
constexpr const char* access_denied = "Access denied";
constexpr const char* disk_full = "Insufficient disk space";
constexpr const char* read_fault_format = "Read fault error reading drive %c";
constexpr const char* syntax_error = "Syntax error";
constexpr const char* parameter_missing = "Required parameter missing";
constexpr const char* too_many_format = "Too many parameters - %s";
constexpr const char* invalid_switch_format = "Invalid switch - %s";
// COPY's count line: the number right-aligned in nine columns.
constexpr const char* copied_format = "%9d file(s) copied";

constexpr int status_done = 0;
constexpr int status_failed = 1;

// How much of a file COPY moves at a time.
constexpr size_t copy_chunk_bytes = 32768;

// Where a command's console output goes: the screen, a redirection file,
// or nowhere (NUL).
class Output {
 public:
  explicit Output(FILE* file) : file_(file) {}
  Output() = default;
  void line(const std::string& text) {
    if (!file_) return;
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
  }

 private:
  FILE* file_ = nullptr;
};

// The interpreter's own complaints go to the screen, whatever the line
// redirects.
void complain(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
}

std::string formatted(const char* format, const std::string& text) {
  std::vector<char> buffer(text.size() + std::strlen(format) + 1);
  std::snprintf(buffer.data(), buffer.size(), format, text.c_str());
  return buffer.data();
}

std::string formatted(const char* format, int number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, number);
  return buffer;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Blanks and the other characters that separate a command's arguments.
bool is_delimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

// A line taken apart: the command text with its redirections removed.
struct ParsedLine {
  std::string command;
  std::string output_name;  // empty: the screen
  bool append = false;
  std::string input_name;  // empty: the keyboard
};

// Takes the redirections out of `line`. False, with the interpreter's
// message in `error`, for a line it will not run.
bool parse_redirections(const std::string& line, ParsedLine& parsed, const char*& error) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '|') {
      // Pipes need programs to read what another wrote; there are none.
      error = bad_command;
      return false;
    }
    if (c != '>' && c != '<') {
      parsed.command += c;
      ++i;
      continue;
    }
    bool append = false;
    ++i;
    if (c == '>' && i < line.size() && line[i] == '>') {
      append = true;
      ++i;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string name;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '<' && line[i] != '>' &&
           line[i] != '|')
      name += line[i++];
    if (name.empty()) {
      error = syntax_error;
      return false;
    }
    if (c == '>') {
      parsed.output_name = name;
      parsed.append = append;
    } else {
      parsed.input_name = name;
    }
    parsed.command += ' ';  // the redirection separated what stood around it
  }
  return true;
}

// The arguments of a command: words between delimiters, a switch ("/X")
// starting a word of its own.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (is_delimiter(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else if (c == '/') {
      if (!word.empty()) words.push_back(word);
      word.assign(1, '/');
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The drive letter a DOS name starts with, or the current drive.
char drive_of(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':' && is_letter(name[0])) return dos_upper(name[0]);
  return drives().current();
}

// The message for a drive that is not there: an empty floppy drive is not
// ready, any other letter is not a drive.
std::string missing_drive_message(char drive) {
  if (drive != 'A' && drive != 'B') return invalid_drive;
  char text[64];
  std::snprintf(text, sizeof text, not_ready_format, drive);
  return text;
}

// What the host calls the file at `location`, links followed; empty when
// it does not exist.
std::string real_path(const DosLocation& location) {
  return location.exists ? resolved_path(location.host_path) : std::string();
}

bool is_denied(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// A destination that cannot be made.
const char* creation_message(int error) {
  if (error == ENOSPC || error == EFBIG || error == EDQUOT) return disk_full;
  return is_denied(error) ? access_denied : creation_error;
}

// A destination that stops taking bytes: to DOS a short write is a full
// disk, whatever the host's reason.
const char* writing_message(int error) { return is_denied(error) ? access_denied : disk_full; }

// A source that could not be read whole, or did not hold the bytes it had
// when it was opened (it changed while it was copied).
constexpr int source_fault = -1;

// Copies the `size` bytes of `from` into `to`: 0 when they all arrived,
// source_fault, or the errno of the write that failed.
int copy_bytes(FILE* from, FILE* to, long size) {
  std::vector<char> chunk(copy_chunk_bytes);
  for (long left = size; left > 0;) {
    const size_t want = left < static_cast<long>(chunk.size()) ? static_cast<size_t>(left) : chunk.size();
    const size_t n = std::fread(chunk.data(), 1, want, from);
    if (n > 0 && std::fwrite(chunk.data(), 1, n, to) != n) return errno ? errno : EIO;
    if (n < want) return source_fault;
    left -= static_cast<long>(n);
  }
  char more;
  return std::fread(&more, 1, 1, from) == 0 && !std::ferror(from) ? 0 : source_fault;
}

// COPY SOURCE [DESTINATION]: one file. The destination defaults to the
// current directory of the current drive; a directory (or a drive) as the
// destination takes the file under its own name.
int copy_command(const std::vector<std::string>& args, Output& out) {
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (a[0] == '/') {
      const std::string s = dos_upper(a);
      // Text, binary and verify change nothing for one binary copy.
      if (s != "/A" && s != "/B" && s != "/V") {
        out.line(formatted(invalid_switch_format, s));
        return status_failed;
      }
      continue;
    }
    names.push_back(a);
  }
  if (names.empty()) {
    out.line(parameter_missing);
    return status_failed;
  }
  if (names.size() > 2) {
    out.line(formatted(too_many_format, dos_upper(names[2])));
    return status_failed;
  }
  auto failed = [&](const std::string& message) {
    out.line(message);
    out.line(formatted(copied_format, 0));
    return status_failed;
  };

  const std::string source_name = names[0];
  if (!drives().ready(drive_of(source_name))) return failed(missing_drive_message(drive_of(source_name)));
  DosLocation source;
  // Only a plain file is copied: a directory, a named pipe or a device
  // among the disk's names is no file to DOS (and a pipe would never end).
  struct stat st;
  if (drives().resolve(source_name.c_str(), source) != 0 || !source.exists || source.is_directory ||
      source.components.empty() || stat(source.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return failed(formatted(file_not_found_format, dos_upper(source_name)));
  const std::string file_name = source.components.back();

  // The destination's DOS name: a directory gets the source's name added.
  std::string target_name = names.size() > 1 ? names[1] : std::string();
  if (!drives().ready(drive_of(target_name))) return failed(missing_drive_message(drive_of(target_name)));
  DosLocation target;
  int error = drives().resolve(target_name.c_str(), target);
  if (error == 0 && target.exists && target.is_directory) {
    if (!target_name.empty() && target_name.back() != '\\' && target_name.back() != '/' &&
        target_name.back() != ':')
      target_name += '\\';
    target_name += file_name;
    error = drives().resolve(target_name.c_str(), target);
  }
  if (error != 0) return failed(creation_message(error));
  if (target.exists && real_path(target) == real_path(source)) return failed(onto_itself);

  FILE* from = dos_fopen(source_name.c_str(), "rb");
  if (!from) return failed(formatted(file_not_found_format, dos_upper(source_name)));
  // What the copy must hold: the source as it is now.
  const long size = dos_filelength(from);
  FILE* to = dos_fopen(target_name.c_str(), "wb");
  if (!to) {
    const int open_error = errno;
    std::fclose(from);
    return failed(creation_message(open_error));
  }
  errno = 0;
  error = size < 0 ? source_fault : copy_bytes(from, to, size);
  std::fclose(from);
  // The copy takes the destination's place only when it closes whole and
  // holds what the source held.
  if (error != 0) {
    machine().dos.files.abandon(to);
    std::fclose(to);
    if (error == source_fault) {
      char text[64];
      std::snprintf(text, sizeof text, read_fault_format, source.drive);
      return failed(text);
    }
    return failed(writing_message(error));
  }
  errno = 0;
  if (std::fclose(to) != 0) return failed(writing_message(errno));
  out.line(formatted(copied_format, 1));
  return status_done;
}

int drive_change(char letter) {
  if (!drives().set_current(letter)) {
    complain(missing_drive_message(dos_upper(letter)).c_str());
    return status_failed;
  }
  return status_done;
}

// The redirection names of DOS's devices: the screen and nowhere.
bool names_device(const std::string& name, const char* device) {
  std::string n = dos_upper(name);
  if (!n.empty() && n.back() == ':') n.pop_back();
  return n == device;
}

int run_parsed(const ParsedLine& parsed) {
  if (!parsed.input_name.empty() && !names_device(parsed.input_name, "NUL") &&
      !names_device(parsed.input_name, "CON")) {
    FILE* in = dos_fopen(parsed.input_name.c_str(), "rb");
    if (!in) {
      complain(formatted(file_not_found_format, dos_upper(parsed.input_name)).c_str());
      return status_failed;
    }
    std::fclose(in);  // no command here reads its input
  }

  // The output file is created before the command runs, as DOS does; its
  // new contents replace the old ones when it is closed.
  FILE* file = nullptr;
  Output out(stdout);
  if (names_device(parsed.output_name, "NUL")) {
    out = Output();
  } else if (!parsed.output_name.empty() && !names_device(parsed.output_name, "CON")) {
    file = dos_fopen(parsed.output_name.c_str(), parsed.append ? "at" : "wt");
    if (!file) {
      complain(creation_error);
      return status_failed;
    }
    out = Output(file);
  }

  const std::vector<std::string> words = split_words(parsed.command);
  int status = status_done;
  if (words.empty()) {
    status = status_done;
  } else if (words[0].size() == 2 && words[0][1] == ':' && is_letter(words[0][0])) {
    status = drive_change(words[0][0]);
  } else if (dos_upper(words[0]) == "COPY") {
    status = copy_command(std::vector<std::string>(words.begin() + 1, words.end()), out);
  } else {
    complain(bad_command);
    status = status_failed;
  }
  if (file && std::fclose(file) != 0) status = status_failed;
  return status;
}

}  // namespace

bool comspec_names_interpreter(const char* comspec) {
  return comspec && dos_upper(comspec) == default_comspec;
}

int run_command_line(const std::string& line) {
  machine().observers.each([&](MachineObserver& m) { m.command_run(line); });
  // What a copy writes has its source, and a redirection's file is scratch:
  // neither is synced to the disk (pc/dos_open_files.h).
  UnsyncedWrites unsynced(machine().dos.files);
  ParsedLine parsed;
  const char* error = nullptr;
  if (!parse_redirections(line, parsed, error)) {
    complain(error);
    return status_failed;
  }
  return run_parsed(parsed);
}

}  // namespace pc

int dos_system(const char* command) {
  const bool found = pc::comspec_names_interpreter(dos_getenv("COMSPEC"));
  if (!command) return found ? 1 : 0;
  if (!found) {
    errno = ENOENT;
    return -1;
  }
  return pc::run_command_line(command);
}
