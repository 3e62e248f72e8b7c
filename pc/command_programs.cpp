// Programs and batch files named as commands: looked for in the current
// directory, then in each directory of PATH, as NAME.COM, NAME.EXE and
// NAME.BAT in that order. A program file is a stub of the product's
// programs or nothing this PC can run: a stub of a built-in program runs
// that program, as a child of the interpreter; any other stub says what it
// stands for.
#include <sys/stat.h>

#include <cstdio>

#include "pc/builtin_programs.h"
#include "pc/command_texts.h"
#include "pc/commands.h"
#include "pc/dos_case.h"
#include "pc/dos_env.h"
#include "pc/dos_file_handle.h"
#include "pc/dos_files.h"
#include "pc/dos_names.h"
#include "pc/dos_process.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/stub_program.h"

namespace pc {
namespace {

constexpr const char* program_extensions[] = {".COM", ".EXE", ".BAT"};
constexpr uint8_t text_mode = 0x03;

bool is_text_mode(int mode) { return mode <= 3 || mode == 7; }

// Whether `name` is a file one can run: there, a plain file.
bool runnable(const std::string& name) {
  DosLocation where;
  struct stat st;
  return drives().resolve(name.c_str(), where) == 0 && where.exists && !where.is_directory &&
         stat(where.host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file a command name stands for: "" when there is none.
std::string find_program(const std::string& command) {
  if (command.empty() || has_wildcards(command)) return {};
  const DosPattern p = split_pattern(command);
  const size_t dot = p.pattern.find('.');
  std::vector<std::string> names;
  if (dot != std::string::npos) {
    const std::string extension = dos_upper(p.pattern.substr(dot));
    for (const char* e : program_extensions)
      if (extension == e) names.push_back(p.pattern);
    if (names.empty()) return {};
  } else {
    for (const char* e : program_extensions) names.push_back(p.pattern + e);
  }
  // A name with a drive or a directory is looked for there alone.
  std::vector<std::string> directories = {p.directory};
  if (p.directory.empty()) {
    const char* path = dos_getenv("PATH");
    std::string entry;
    for (const char* c = path ? path : "";; ++c) {
      if (*c == ';' || *c == '\0') {
        if (!entry.empty()) {
          const char last = entry.back();
          directories.push_back(last == '\\' || last == ':' ? entry : entry + "\\");
        }
        entry.clear();
        if (*c == '\0') break;
      } else {
        entry += *c;
      }
    }
  }
  for (const std::string& d : directories) {
    if (!d.empty() && !drives().ready(drive_of(d))) continue;
    for (const std::string& n : names)
      if (runnable(d + n)) return d + n;
  }
  return {};
}

bool is_batch(const std::string& name) {
  return name.size() > 4 && dos_upper(name.substr(name.size() - 4)) == ".BAT";
}

// While a child program runs: its standard streams, and DOS's keeping of
// what it opens and allocates; all put back however it ends.
class ChildRun {
 public:
  explicit ChildRun(const Output& out) : synced_(machine().dos.files.syncs_writes()) {
    machine().dos.stdio.redirect(!out.is_screen(), out.file(), out.input());
    machine().dos.start_child();
    // A program's own files are synced before they replace their targets,
    // as when it runs alone; the interpreter's writes are not.
    machine().dos.files.set_sync_writes(true);
  }
  ~ChildRun() {
    std::fflush(stdout);
    machine().dos.files.set_sync_writes(synced_);
    machine().dos.stdio.redirect(false, nullptr, nullptr);
    machine().dos.end_child();
  }
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

 private:
  bool synced_;
};

int run_child(ProgramMain main, const Output& out) {
  int status = 0;
  {
    ChildRun run(out);
    try {
      status = main();
    } catch (const MachineStop&) {
      throw;
    } catch (const ProgramExit& e) {
      status = e.status;
    }
  }
  // A program that left a graphics mode leaves the prompt the text screen.
  if (!is_text_mode(machine().video_bios.mode)) {
    REGS regs{};
    regs.h.al = text_mode;
    int86(0x10, &regs, &regs);
  }
  return status;
}

int run_program_file(const std::string& name, Output& out) {
  std::string bytes;
  if (DosFile file(dos_fopen(name.c_str(), "rb")); file) {
    char buffer[stub_program_max_bytes + 1];
    bytes.assign(buffer, std::fread(buffer, 1, sizeof buffer, file.get()));
  }
  StubProgram stub;
  if (!recognise_stub_program(bytes, stub)) {
    complain(formatted(text::cannot_execute_format, dos_upper(name)));
    return status_failed;
  }
  CommandState& s = machine().dos.command;
  if (ProgramMain main = builtin_program(stub.name)) {
    s.errorlevel = run_child(main, out) & 0xFF;
  } else {
    // The product's other programs are stand-ins: one says what it is.
    out.line(stub.line);
    s.errorlevel = stub_program_status;
  }
  return s.errorlevel == 0 ? status_done : status_failed;
}

}  // namespace

bool run_external(const Command& c, Output& out, bool call, int& status) {
  const std::string found = find_program(c.name);
  if (found.empty()) return false;
  if (is_batch(found)) {
    std::vector<std::string> params = {c.name};
    params.insert(params.end(), c.args.begin(), c.args.end());
    status = start_batch(found, params, call);
  } else {
    status = run_program_file(found, out);
  }
  return true;
}

}  // namespace pc
