// Shared pieces of the installer tests: a PC with a distribution disk in
// drive A, an empty drive B and two hard disks, each drive a scratch
// directory; keys typed into the keyboard; what the program wrote, the
// commands it ran and the beeps it sounded.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "install/catalogue_listing.h"
#include "install/install_state.h"
#include "pc/dos_process.h"
#include "pc/dos_stdio.h"
#include "pc/machine.h"
#include "tests/support/files.h"
#include "tests/support/stdout_capture.h"

namespace install_test {

inline std::string make_scratch_dir() { return support::make_scratch_dir("install"); }
using support::remove_tree;

// Every file and directory below `dir`, as "SUB/NAME" ("SUB/" for a
// directory), sorted.
inline void list_tree(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
  for (const std::string& name : support::entries(dir)) {
    const std::string path = dir + "/" + name;
    struct stat st;
    lstat(path.c_str(), &st);
    if (S_ISDIR(st.st_mode)) {
      out.push_back(prefix + name + "/");
      list_tree(path, prefix + name + "/", out);
    } else {
      out.push_back(prefix + name);
    }
  }
}
inline std::vector<std::string> tree_of(const std::string& dir) {
  std::vector<std::string> out;
  list_tree(dir, "", out);
  std::sort(out.begin(), out.end());
  return out;
}

// The tree an installation from the disks DISK1 and DISK2 below `root`
// leaves in its target: both disks' trees together; without the frames,
// SAMPLE stays empty.
inline std::vector<std::string> installed_tree(const std::string& root, bool frames = true) {
  std::vector<std::string> tree;
  for (const char* disk : {"/DISK1", "/DISK2"})
    for (const std::string& p : tree_of(root + disk))
      // The installer itself stays on its disk.
      if ((frames || p.rfind("SAMPLE/", 0) != 0 || p == "SAMPLE/") && p != "INSTALL.EXE") tree.push_back(p);
  std::sort(tree.begin(), tree.end());
  tree.erase(std::unique(tree.begin(), tree.end()), tree.end());
  return tree;
}

struct CommandRecorder : pc::MachineObserver {
  std::vector<std::string> commands;
  void command_run(const std::string& command) override { commands.push_back(command); }
};

// A clean PC with drive A holding a disk (DISK1), B empty, hard disks C and
// D, the DOS streams installed and the host's output caught.
class InstallPc : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_scratch_dir();
    for (const char* d : {"DISK1", "DISK2", "C", "D"}) mkdir(path(d).c_str(), 0755);
    reset_install_state();
  }
  void TearDown() override {
    finish();
    pc::machine().reset();
    remove_tree(root_);
  }

  // Starts the PC; call after the trees are laid out. Drive A holds the
  // first of `disks`, the others wait for the disk changes.
  void start(const std::vector<std::string>& disks = {"DISK1"}) {
    pc::MachineOptions options;
    options.drives = {{'A', path("DISK1")}, {'C', path("C")}, {'D', path("D")}};
    options.floppy_disks[0].clear();
    for (const std::string& d : disks) options.floppy_disks[0].push_back(path(d));
    pc::machine().reset(options);
    pc::machine().observers.attach(&recorder_);
    capture_ = std::make_unique<support::StdoutCapture>();
    pc::install_dos_streams();
  }
  // What the program wrote to standard output; ends the capture.
  std::string finish() {
    if (!capture_) return out_;
    pc::restore_host_streams();
    out_ = capture_->finish();
    capture_.reset();
    return out_;
  }

  void type(const std::string& keys) {
    for (unsigned char c : keys) pc::machine().keyboard.push_char(c);
  }
  void type_extended(uint8_t scan) { pc::machine().keyboard.push_extended(scan); }

  // Tone 2 sounds two stretches of divisor 1331, tone 1 one.
  int stretches_1331() const {
    int n = 0;
    for (const pc::SpeakerStretch& s : pc::machine().pit_speaker.stretches())
      if (s.divisor == 1331) ++n;
    return n;
  }

  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  void write(const std::string& relative, const std::string& bytes = "x") {
    support::write_file(path(relative), bytes);
  }
  void make_dir(const std::string& relative) { mkdir(path(relative).c_str(), 0755); }

  // Puts every file of the catalogue on DISK1 and DISK2, each holding its
  // own DOS path.
  void lay_out_disks() {
    for (const CatalogueEntry& e : catalogue_entries()) {
      if (e.directory) continue;
      std::string host = path(e.disk == 0 ? "DISK1" : "DISK2");
      for (size_t at = 0, next; at <= e.path.size(); at = next + 1) {
        next = e.path.find('\\', at);
        if (next == std::string::npos) next = e.path.size();
        host += "/" + e.path.substr(at, next - at);
        if (next < e.path.size()) mkdir(host.c_str(), 0755);
      }
      support::write_file(host, e.path);
    }
  }

  const std::vector<std::string>& commands() const { return recorder_.commands; }

  std::string root_;
  CommandRecorder recorder_;
  std::unique_ptr<support::StdoutCapture> capture_;
  std::string out_;
};

}  // namespace install_test
