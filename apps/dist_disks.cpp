// Writes the two distribution disks as host directories DISK1 and DISK2,
// holding exactly the files and directories of the install catalogue and,
// on DISK1, the installer: HLSDAC.OBJ, BESTHUES and the sample frames from
// this project, stub programs for TINTA.EXE, INSTALL.EXE and the product's
// other programs, and for its other modules small files that say what they
// stand for. Each disk must fit a 1.44 MB floppy; each is also written as
// a floppy image, DISK1.IMG and DISK2.IMG, by mtools.
//
//   dist_disks --out DIR --hlsdac FILE --besthues FILE [--frames DIR]
//
// Without --frames each sample frame is a stand-in as well.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "install/catalogue_listing.h"
#include "pc/floppy_space.h"
#include "pc/host_program.h"
#include "pc/stub_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int usage_status = 2;
constexpr int failure_status = 1;
constexpr int mtools_limit_s = 60;

// The programs on the disks that the PC carries built in.
const std::map<std::string, std::string> builtin_stubs = {{"TINTA.EXE", "TINTA"}, {"INSTALL.EXE", "INSTALL"}};
// The installer is on the first disk, beside the catalogue's files.
constexpr const char* installer_name = "INSTALL.EXE";

// What each module stand-in stands for.
const std::map<std::string, std::string> stand_in_meaning = {
    {"LDSNAP.OBJ", "an object module for linking into the user's own programs"},
    {"VBIOSX.OBJ", "an object module for linking into the user's own programs"},
};

std::string file_name_of(const std::string& dos_path) {
  const size_t slash = dos_path.rfind('\\');
  return slash == std::string::npos ? dos_path : dos_path.substr(slash + 1);
}

bool is_program(const std::string& name) {
  const std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
  return extension == ".EXE" || extension == ".COM";
}

fs::path host_path(const fs::path& disk, const std::string& dos_path) {
  fs::path p = disk;
  std::string part;
  for (char c : dos_path) {
    if (c == '\\') {
      p /= part;
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) p /= part;
  return p;
}

// The stub of a program: the built-in one it stands for, or a line that
// says it is a stand-in.
std::string stub(const std::string& name) {
  pc::StubProgram s;
  auto builtin = builtin_stubs.find(name);
  if (builtin != builtin_stubs.end()) {
    s.name = builtin->second;
    s.line = name + " needs the Reelsmith PC (reelsmith-pc) to run.";
  } else {
    s.name = name.substr(0, name.find('.'));
    s.line = "Stand-in for " + name + ", a Reelsmith program not on these disks.";
  }
  return pc::stub_program_bytes(s);
}

// The text of a stand-in: CR LF lines, as the product's text files have.
std::string stand_in(const std::string& dos_path) {
  const std::string name = file_name_of(dos_path);
  std::string meaning = "a sample frame of the animation that comes with Reelsmith";
  auto found = stand_in_meaning.find(name);
  if (found != stand_in_meaning.end()) meaning = found->second;
  return "This file stands in for " + dos_path + ",\r\n" + meaning +
         ", which this distribution does not carry.\r\n";
}

bool copy_file(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    error = from.string() + " is not there (build it first)";
    return false;
  }
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
  return !ec;
}

bool write_bytes(const fs::path& to, const std::string& bytes, std::string& error) {
  std::ofstream out(to, std::ios::binary);
  out << bytes;
  out.close();
  if (!out) error = "cannot write " + to.string();
  return static_cast<bool>(out);
}

// The disk's files fit a 1.44 MB floppy.
bool fits_floppy(const fs::path& disk, std::string& error) {
  const uint64_t used = pc::floppy_bytes_used(disk.string());
  if (used <= pc::floppy_capacity_bytes) return true;
  error = disk.string() + " takes " + std::to_string(used) + " bytes on a floppy, more than the " +
          std::to_string(pc::floppy_capacity_bytes) + " a 1.44 MB floppy has";
  return false;
}

bool run_mtools(const std::vector<std::string>& args, std::string& error) {
  const pc::HostProgramResult r =
      pc::run_host_program(args, {"LC_ALL=C", "MTOOLS_NO_VFAT=1"}, mtools_limit_s);
  if (!r.ran) {
    error = args[0] + " is not installed (tools/setup-deps installs mtools)";
    return false;
  }
  if (r.status != 0) {
    error = args[0] + " failed: " + r.output.substr(0, r.output.find('\n'));
    return false;
  }
  return true;
}

// The disk as a 1.44 MB FAT12 image, labelled with the disk's name; made
// beside its place and put there once whole.
bool write_image(const fs::path& disk, int number, std::string& error) {
  const fs::path image = fs::absolute(disk.string() + ".IMG");
  const fs::path partial = fs::absolute(disk.string() + ".IMG.part");
  std::error_code ec;
  fs::remove(partial, ec);
  char serial[16];
  std::snprintf(serial, sizeof serial, "5253%04X", number);
  if (!run_mtools({"mformat", "-i", partial.string(), "-C", "-f", "1440", "-v", disk.filename().string(),
                   "-N", serial, "::"},
                  error))
    return false;
  std::vector<std::string> copy = {"mcopy", "-i", partial.string(), "-s", "-m", "-Q"};
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::absolute(disk), ec))
    names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  copy.insert(copy.end(), names.begin(), names.end());
  copy.push_back("::/");
  if (!names.empty() && !run_mtools(copy, error)) {
    fs::remove(partial, ec);
    return false;
  }
  fs::rename(partial, image, ec);
  if (ec) error = "cannot put " + image.string() + " in place: " + ec.message();
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  if (argc % 2 == 0 || !options.count("--out") || !options.count("--hlsdac") ||
      !options.count("--besthues")) {
    std::fputs("usage: dist_disks --out DIR --hlsdac FILE --besthues FILE [--frames DIR]\n", stderr);
    return usage_status;
  }
  const std::map<std::string, fs::path> ours = {{"HLSDAC.OBJ", options["--hlsdac"]},
                                                {"BESTHUES", options["--besthues"]}};
  const bool frames = options.count("--frames") != 0;

  const fs::path out = options["--out"];
  const fs::path disks[] = {out / "DISK1", out / "DISK2"};
  std::error_code ec;
  std::string error;
  // Each disk is written afresh, so that it holds the catalogue and nothing else.
  for (const fs::path& disk : disks) {
    fs::remove_all(disk, ec);
    if (!ec) fs::create_directories(disk, ec);
    if (ec) {
      std::fprintf(stderr, "dist_disks: cannot make %s: %s\n", disk.c_str(), ec.message().c_str());
      return failure_status;
    }
  }

  std::vector<CatalogueEntry> entries = catalogue_entries();
  entries.push_back({0, installer_name, false});
  for (const CatalogueEntry& e : entries) {
    // A directory the catalogue creates stands on the disk only where it
    // holds the disk's files; those make their directories below.
    if (e.directory) continue;
    const fs::path to = host_path(disks[e.disk], e.path);
    fs::create_directories(to.parent_path(), ec);
    const std::string name = file_name_of(e.path);
    bool ok = true;
    if (ours.count(name))
      ok = copy_file(ours.at(name), to, error);
    else if (is_program(name))
      ok = write_bytes(to, stub(name), error);
    else if (frames && name.rfind("SHOT_", 0) == 0)
      ok = copy_file(fs::path(options["--frames"]) / name, to, error);
    else
      ok = write_bytes(to, stand_in(e.path), error);
    if (!ok || ec) {
      std::fprintf(stderr, "dist_disks: %s\n", ec ? ec.message().c_str() : error.c_str());
      return failure_status;
    }
  }
  for (int d = 0; d < 2; ++d) {
    if (!fits_floppy(disks[d], error) || !write_image(disks[d], d + 1, error)) {
      std::fprintf(stderr, "dist_disks: %s\n", error.c_str());
      return failure_status;
    }
  }
  return 0;
}
