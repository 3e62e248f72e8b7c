// Fuzzes the command interpreter's command lines (its commands, COPY with
// its switches and names, wildcards, redirections, drive changes, batch
// files) over a scratch tree made afresh for every input: drive A a disk in the first floppy drive, B an
// empty drive, C a hard disk, each with files, a directory, a read-only file and links that lead out of the
// drive. The input is up to eight command lines, one a line. Every command must end with status 0 or 1, the
// directory beside the drives must stay as it was, and nothing may appear outside the drives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "pc/command_interpreter.h"
#include "pc/dos_process.h"
#include "pc/dos_stdio.h"
#include "pc/machine.h"

namespace {

constexpr int most_lines = 8;
constexpr size_t longest_line = 512;

struct Tree {
  fuzz::Scratch scratch;
  fuzz::fs::path a = scratch / "A", c = scratch / "C", outside = scratch / "OUTSIDE";
  std::map<std::string, std::string> outside_before;

  Tree() {
    fuzz::silence_standard_output();
    fuzz::fs::create_directories(outside);
    fuzz::write_file(outside / "KEEP", "outside the drives");
    outside_before = fuzz::snapshot(outside);
  }

  // The drives as every input finds them.
  void lay_out() {
    for (const auto& drive : {a, c}) {
      fuzz::fs::create_directories(drive);
      fuzz::empty_directory(drive);
      fuzz::fs::create_directories(drive / "SUB");
      fuzz::write_file(drive / "SUB" / "INNER.TXT", "inner\r\n");
      fuzz::write_file(drive / "DATA", std::string("data\x1a\xff\0tail", 11));
      fuzz::write_file(drive / "RO.TXT", "read only");
      ::chmod((drive / "RO.TXT").c_str(), 0444);
      std::error_code ec;
      fuzz::fs::create_symlink("../OUTSIDE/KEEP", drive / "OUT", ec);
      fuzz::fs::create_directory_symlink("../OUTSIDE", drive / "OUTDIR", ec);
      fuzz::fs::create_symlink("SUB/INNER.TXT", drive / "IN", ec);
    }
    fuzz::write_file(a / "RV.EXE", std::string(70000, 'r'));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tree tree;
  tree.lay_out();
  pc::MachineOptions options;
  options.floppy_disks[0] = {tree.a.string()};
  options.drives = {{'C', tree.c.string()}};
  pc::Machine& m = pc::machine();
  m.reset(options);
  pc::install_dos_streams();

  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (int line = 0; line < most_lines && start <= text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string command = text.substr(start, std::min(end - start, longest_line));
    int status = 0;
    try {
      status = pc::run_command_line(command);
    } catch (const pc::MachineStop&) {
      // A command that waits for a key (PAUSE, DEL's question, DIR /P)
      // finds none: the PC stops, as a run whose keys are used up does.
      break;
    }
    fuzz::check(status == 0 || status == 1, "a status other than 0 or 1");
    start = end + 1;
  }
  pc::restore_host_streams();
  m.reset();

  fuzz::check(fuzz::snapshot(tree.outside) == tree.outside_before, "something outside the drives changed");
  for (const auto& entry : fuzz::fs::directory_iterator(tree.scratch.root())) {
    const std::string name = entry.path().filename().string();
    fuzz::check(name == "A" || name == "C" || name == "OUTSIDE", "a file appeared beside the drives");
  }
  return 0;
}
