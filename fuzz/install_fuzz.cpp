// Fuzzes INSTALL's typed answers: the input is the key stream of a whole
// run (menu, drive, path, the create question, the disk prompts; 0xE0 and a
// scan code an extended key, 0xF0 the next disk in drive A) over two
// distribution disks in drive A and empty hard disks C and D, made afresh
// for every input. The run must end with one of its statuses, leave the
// disks and the directory beside the drives as they were, and make nothing
// outside the drives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/tones.h"
#include "fuzz/fuzz_support.h"
#include "install/catalogue.h"
#include "install/catalogue_listing.h"
#include "install/install_state.h"
#include "install/installer.h"
#include "pc/dos_stdio.h"
#include "pc/machine.h"

namespace {

// Tones and their pauses take no time: the fuzzer would spend its runs in
// them.
int16_t no_sound(uint16_t, uint32_t) { return 1; }
void no_pause(uint32_t) {}

struct Disks {
  fuzz::Scratch scratch;
  fuzz::fs::path disk1 = scratch / "DISK1", disk2 = scratch / "DISK2", c = scratch / "C", d = scratch / "D",
                 outside = scratch / "OUTSIDE";
  std::map<std::string, std::string> before;

  Disks() {
    fuzz::silence_standard_output();
    for (const auto& dir : {disk1, disk2, c, d, outside}) fuzz::fs::create_directories(dir);
    fuzz::write_file(outside / "KEEP", "outside the drives");
    // Every file of the catalogue on its disk, holding its own DOS path.
    for (const CatalogueEntry& e : catalogue_entries()) {
      if (e.directory) continue;
      fuzz::fs::path host = e.disk == 0 ? disk1 : disk2;
      for (size_t at = 0, next; at <= e.path.size(); at = next + 1) {
        next = e.path.find('\\', at);
        if (next == std::string::npos) next = e.path.size();
        host /= e.path.substr(at, next - at);
        if (next < e.path.size()) fuzz::fs::create_directories(host);
      }
      fuzz::write_file(host, e.path);
    }
    // A link on the hard disk that leads out of it, for paths that try.
    std::error_code ec;
    fuzz::fs::create_directory_symlink("../OUTSIDE", c / "OUT", ec);
    before = state();
  }
  // What must not change: the disks and the directory beside the drives.
  std::map<std::string, std::string> state() const {
    std::map<std::string, std::string> all;
    for (const auto& dir : {disk1, disk2, outside})
      for (const auto& [name, contents] : fuzz::snapshot(dir))
        all[dir.filename().string() + "/" + name] = contents;
    return all;
  }
  void empty_hard_disks() {
    for (const auto& dir : {c, d}) fuzz::empty_directory(dir);
    std::error_code ec;
    fuzz::fs::create_directory_symlink("../OUTSIDE", c / "OUT", ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Disks disks;
  disks.empty_hard_disks();
  pc::MachineOptions options;
  options.floppy_disks[0] = {disks.disk1.string(), disks.disk2.string()};
  options.drives = {{'C', disks.c.string()}, {'D', disks.d.string()}};
  pc::Machine& m = pc::machine();
  m.reset(options);
  fuzz::ByteKeys keys(data, size);
  m.host = &keys;
  tone_sound = no_sound;
  tone_pause = no_pause;
  pc::install_dos_streams();
  int status = -1;
  try {
    status = install_main();
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  }
  m.dos.end_program();
  pc::restore_host_streams();
  m.host = nullptr;
  m.reset();
  fuzz::check(status == install_done_status || status == install_error_status || status == 2,
              "an exit status the installer does not give");
  fuzz::check(disks.state() == disks.before, "a disk or the directory beside the drives changed");
  for (const auto& entry : fuzz::fs::directory_iterator(disks.scratch.root())) {
    const std::string name = entry.path().filename().string();
    fuzz::check(name == "DISK1" || name == "DISK2" || name == "C" || name == "D" || name == "OUTSIDE",
                "a file appeared beside the drives");
  }
  return 0;
}
