// Batch files: their lines read one at a time (as DOS reads them, from
// where the last one ended), parameters and variables put in, each line
// echoed unless ECHO is off or it starts with '@', then run; CALL and IF.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "pc/command_texts.h"
#include "pc/commands.h"
#include "pc/dos_case.h"
#include "pc/dos_devices.h"
#include "pc/dos_directory.h"
#include "pc/dos_env.h"
#include "pc/dos_file_handle.h"
#include "pc/dos_files.h"
#include "pc/dos_names.h"
#include "pc/dos_process.h"
#include "pc/machine.h"

namespace pc {
namespace {

// Batch files started for one typed line, one within another or one after
// another: more is a batch file that starts itself, stopped here.
constexpr int max_batch_starts = 64;
constexpr unsigned char end_of_file = 0x1A;

CommandState& state() { return machine().dos.command; }

// The next line of the batch file from its offset on: false at its end,
// or when the file is gone ("Batch file missing").
bool next_line(BatchRun& run, std::string& line) {
  DosFile file(dos_fopen(run.name.c_str(), "rb"));
  if (!file) {
    complain(text::batch_missing);
    return false;
  }
  line.clear();
  bool any = false;
  if (std::fseek(file.get(), run.offset, SEEK_SET) == 0) {
    int c;
    while ((c = std::fgetc(file.get())) != EOF) {
      any = true;
      if (c == end_of_file) {
        // The end-of-file byte ends the batch file too.
        std::fseek(file.get(), 0, SEEK_END);
        break;
      }
      if (c == '\n') break;
      // A line longer than DOS's command line keeps its first characters.
      if (line.size() < max_command_chars) line += static_cast<char>(c);
    }
  }
  const long at = std::ftell(file.get());
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (at >= 0) run.offset = at;
  return any;
}

// %0 to %9, %NAME% and %% in a batch line.
std::string substituted(const std::string& line, const BatchRun& run) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%' || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    const char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '0' && next <= '9') {
      const size_t n = static_cast<size_t>(next - '0');
      if (n < run.params.size()) out += run.params[n];
      ++i;
    } else {
      const size_t close = line.find('%', i + 1);
      if (close == std::string::npos) continue;  // a lone % goes
      const char* value = dos_getenv(line.substr(i + 1, close - i - 1).c_str());
      if (value) out += value;
      i = close;
    }
  }
  return out;
}

void run_batch_line(std::string line) {
  CommandState& s = state();
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  // A label line (":NAME") is no command and is never echoed.
  if (start < line.size() && line[start] == ':') return;
  const bool quiet = start < line.size() && line[start] == '@';
  if (quiet) line.erase(0, start + 1);
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  if (s.echo && !quiet) {
    std::fputs(("\n" + prompt_text() + line + "\n").c_str(), stdout);
  }
  try {
    run_line(line);
  } catch (const MachineStop&) {
    throw;
  } catch (const ProgramExit&) {
    // Ctrl-C in a command: the user says whether every batch file stops.
    bool stop = true;
    try {
      stop = ask_yes_no(text::terminate_batch, false);
    } catch (const MachineStop&) {
      throw;
    } catch (const ProgramExit&) {
    }
    if (stop) s.batches.clear();
  }
}

// Runs `run` and whatever takes its place, to the end, on top of the batch
// files running.
int run_batch_file(const BatchRun& run) {
  CommandState& s = state();
  s.batches.push_back(run);
  const size_t depth = s.batches.size();
  for (;;) {
    std::string line;
    if (!next_line(s.batches.back(), line)) break;
    run_batch_line(substituted(line, s.batches.back()));
    if (s.exit_requested || s.batches.size() < depth) break;
    if (s.chain) {
      s.chain = false;
      s.batches.back() = s.chained;
    }
  }
  if (s.batches.size() >= depth) s.batches.resize(depth - 1);
  // Back at the prompt, commands are echoed again.
  if (s.batches.empty()) s.echo = true;
  return status_done;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The next word of `text` from `at` on (blanks and the other delimiters
// around it passed over).
std::string next_word(const std::string& text, size_t& at) {
  while (at < text.size() && is_delimiter(text[at])) ++at;
  const size_t start = at;
  while (at < text.size() && !is_delimiter(text[at])) ++at;
  return text.substr(start, at - start);
}

bool file_exists(const std::string& name) {
  if (has_wildcards(name)) {
    const DosPattern p = split_pattern(name);
    DosNameFields pattern;
    DosLocation dir;
    if (!dos_pattern_fields(p.pattern, pattern) || drives().resolve(p.directory.c_str(), dir) != 0 ||
        !dir.exists || dir.host_path.empty())
      return false;
    for (const DosEntry& e : dos_directory_entries(drives().root(dir.drive), dir.host_path))
      if (!e.is_directory && dos_fields_match(pattern, e.fields)) return true;
    return false;
  }
  // A device is there wherever its directory is: "IF EXIST SUB\NUL" asks
  // whether SUB is a directory.
  if (dos_device_of(name) != DosDevice::none) {
    const std::string directory = dos_directory_part(name);
    DosLocation dir;
    return drives().ready(drive_of(name)) &&
           (directory.empty() ||
            (drives().resolve(directory.c_str(), dir) == 0 && dir.exists && dir.is_directory));
  }
  DosLocation where;
  return drives().ready(drive_of(name)) && drives().resolve(name.c_str(), where) == 0 && where.exists &&
         !where.is_directory;
}

}  // namespace

std::string prompt_text() {
  DosDrives& d = drives();
  if (!d.ready(d.current())) return std::string(text::drive_no_longer_valid) + ">";
  DosLocation here;
  d.resolve("", here);
  return dos_path_text(here) + ">";
}

int start_batch(const std::string& name, const std::vector<std::string>& params, bool call) {
  CommandState& s = state();
  if (++s.batch_starts > max_batch_starts) {
    complain(text::batch_too_deep);
    s.batches.clear();
    s.chain = false;
    return status_failed;
  }
  BatchRun run{name, 0, params};
  if (!s.batches.empty() && !call) {
    s.chain = true;
    s.chained = run;
    return status_done;
  }
  return run_batch_file(run);
}

int call_command(const Command& c, Output& out) {
  size_t end = 0;
  const std::string name = next_word(c.tail, end);
  if (name.empty()) return status_done;
  Command called;
  called.name = name;
  called.tail = c.tail.substr(end);
  if (!called.tail.empty() && is_delimiter(called.tail[0])) called.tail.erase(0, 1);
  called.args = split_words(called.tail);
  int status = status_failed;
  if (run_external(called, out, true, status)) return status;
  complain(text::bad_command);
  return status_failed;
}

int if_command(const Command& c, Output& out) {
  const std::string& t = c.tail;
  size_t at = 0;
  std::string word = next_word(t, at);
  const bool negate = dos_upper(word) == "NOT";
  if (negate) word = next_word(t, at);
  bool holds = false;
  const std::string kind = dos_upper(word);
  if (kind == "ERRORLEVEL") {
    const std::string number = next_word(t, at);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      out.line(text::syntax_error);
      return status_failed;
    }
    holds = state().errorlevel >= std::atoi(number.substr(0, 4).c_str());
  } else if (kind == "EXIST") {
    const std::string name = next_word(t, at);
    if (name.empty()) {
      out.line(text::syntax_error);
      return status_failed;
    }
    holds = file_exists(name);
  } else {
    // STRING1==STRING2, compared as typed.
    size_t from = at - word.size();
    while (from < t.size() && is_blank(t[from])) ++from;
    const size_t equals = t.find("==", from);
    if (word.empty() || equals == std::string::npos) {
      out.line(text::syntax_error);
      return status_failed;
    }
    std::string left = t.substr(from, equals - from);
    while (!left.empty() && is_blank(left.back())) left.pop_back();
    at = equals + 2;
    while (at < t.size() && is_blank(t[at])) ++at;
    const size_t start = at;
    while (at < t.size() && !is_blank(t[at])) ++at;
    holds = left == t.substr(start, at - start);
  }
  const std::string rest = t.substr(at);
  if (rest.find_first_not_of(" \t,;=") == std::string::npos) {
    out.line(text::syntax_error);
    return status_failed;
  }
  if (holds == negate) return status_done;
  return run_command_text(rest, out);
}

}  // namespace pc
