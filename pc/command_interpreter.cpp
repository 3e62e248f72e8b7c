// The command interpreter's dispatch: a line's redirections, then its
// command looked up among the internal ones, the drive change and the
// programs; system()'s entry and COMSPEC.
#include "pc/command_interpreter.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/command_texts.h"
#include "pc/commands.h"
#include "pc/dos_case.h"
#include "pc/dos_devices.h"
#include "pc/dos_env.h"
#include "pc/dos_file_handle.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"
#include "pc/machine.h"

namespace pc {
namespace {

// The longest command line a program can hand to system(): DOS's command
// tail holds 126 characters after "/C ".
constexpr size_t max_system_chars = 126;

struct InternalCommand {
  const char* name;
  int (*run)(const Command&, Output&);
};

constexpr InternalCommand internal_commands[] = {
    {"CALL", call_command}, {"CD", cd_command},     {"CHDIR", cd_command},    {"CLS", cls_command},
    {"COPY", copy_command}, {"DEL", del_command},   {"DIR", dir_command},     {"ECHO", echo_command},
    {"ERASE", del_command}, {"EXIT", exit_command}, {"IF", if_command},       {"MD", md_command},
    {"MKDIR", md_command},  {"PATH", path_command}, {"PAUSE", pause_command}, {"RD", rd_command},
    {"REM", rem_command},   {"REN", ren_command},   {"RENAME", ren_command},  {"RMDIR", rd_command},
    {"SET", set_command},   {"TYPE", type_command}, {"VER", ver_command},     {"VOL", vol_command},
};

const InternalCommand* find_internal(const std::string& name) {
  const std::string upper = dos_upper(name);
  for (const InternalCommand& c : internal_commands)
    if (upper == c.name) return &c;
  return nullptr;
}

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
      error = text::bad_command;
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
      error = text::syntax_error;
      return false;
    }
    if (c == '>') {
      parsed.output_name = name;
      parsed.append = append;
    } else {
      parsed.input_name = name;
    }
    // The redirection separated what stood around it.
    if (i < line.size() && line[i] != ' ' && line[i] != '\t') parsed.command += ' ';
  }
  return true;
}

int run_parsed(const ParsedLine& parsed) {
  // CON as input is the keyboard itself; NUL gives nothing to read.
  DosFile input;
  if (!parsed.input_name.empty() && dos_device_of(parsed.input_name) != DosDevice::con) {
    input = DosFile(dos_fopen(parsed.input_name.c_str(), "rt"));
    if (!input) {
      complain(formatted(text::file_not_found_format, dos_upper(parsed.input_name)));
      return status_failed;
    }
  }

  // The output file is created before the command runs, as DOS does; its
  // new contents replace the old ones when it is closed.
  DosFile output;
  Output out = Output::to_screen();
  const DosDevice device = parsed.output_name.empty() ? DosDevice::con : dos_device_of(parsed.output_name);
  if (device == DosDevice::nul) {
    out = Output();
  } else if (device == DosDevice::unattached) {
    // No printer or serial line is connected: DOS's critical error,
    // answered with Fail.
    complain(formatted(text::write_fault_device_format, dos_device_name(parsed.output_name)));
    return status_failed;
  } else if (device == DosDevice::none) {
    output = DosFile(dos_fopen(parsed.output_name.c_str(), parsed.append ? "at" : "wt"));
    if (!output) {
      complain(text::creation_error);
      return status_failed;
    }
    out = Output(output.get());
  }
  out.set_input(input.get());
  int status = run_command_text(parsed.command, out);
  if (output && output.close() != 0) status = status_failed;
  return status;
}

// The command's name: its first word, cut before a switch; "CD.." and
// "ECHO." are internal commands with what follows the name as their tail.
Command take_command(const std::string& text, size_t& end) {
  size_t start = 0;
  while (start < text.size() && is_delimiter(text[start])) ++start;
  end = start;
  while (end < text.size() && !is_delimiter(text[end]) && text[end] != '/') ++end;
  Command c;
  c.name = text.substr(start, end - start);
  const size_t head = c.name.find_first_of(".\\");
  if (!find_internal(c.name) && head != std::string::npos && head > 0 &&
      find_internal(c.name.substr(0, head))) {
    end = start + head;
    c.name.resize(head);
  }
  c.tail = text.substr(end);
  if (!c.tail.empty() && is_delimiter(c.tail[0])) c.tail.erase(0, 1);
  c.args = split_words(c.tail);
  return c;
}

int drive_change(char letter) {
  if (!drives().set_current(letter)) {
    complain(missing_drive_message(dos_upper(letter)));
    return status_failed;
  }
  return status_done;
}

}  // namespace

int run_command_text(const std::string& text, Output& out) {
  size_t end = 0;
  Command c = take_command(text, end);
  if (c.name.empty()) return status_done;
  if (c.name.size() == 2 && c.name[1] == ':' && std::isalpha(static_cast<unsigned char>(c.name[0])))
    return drive_change(c.name[0]);
  if (const InternalCommand* internal = find_internal(c.name)) {
    c.name = dos_upper(c.name);
    return internal->run(c, out);
  }
  int status = status_failed;
  if (run_external(c, out, false, status)) return status;
  complain(text::bad_command);
  return status_failed;
}

int run_line(const std::string& line) {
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

bool comspec_names_interpreter(const char* comspec) {
  return comspec && dos_upper(comspec) == default_comspec;
}

int run_command_line(const std::string& line) {
  machine().observers.each([&](MachineObserver& m) { m.command_run(line); });
  // A command given to system() runs in an interpreter of its own, as
  // "COMMAND /C" does: no batch file of the prompt's goes on in it, and
  // its EXIT ends only that interpreter.
  CommandState& state = machine().dos.command;
  CommandState saved = std::move(state);
  state = CommandState{};
  int status = status_failed;
  try {
    status = run_line(line);
  } catch (...) {
    state = std::move(saved);
    throw;
  }
  state = std::move(saved);
  return status;
}

}  // namespace pc

int dos_system(const char* command) {
  const bool found = pc::comspec_names_interpreter(dos_getenv("COMSPEC"));
  if (!command) return found ? 1 : 0;
  if (!found) {
    errno = ENOENT;
    return -1;
  }
  if (std::strlen(command) > pc::max_system_chars) {
    errno = E2BIG;
    return -1;
  }
  return pc::run_command_line(command);
}
