// Writes the two distribution disks as host directories DISK1 and DISK2,
// holding exactly the files and directories of the install catalogue:
// TINTA.EXE, HLSDAC.OBJ, BESTHUES and the sample frames from this project,
// and for the product's other programs and modules small files that say
// what they stand for.
//
//   dist_disks --out DIR --tinta FILE --hlsdac FILE --besthues FILE [--frames DIR]
//
// Without --frames each sample frame is a stand-in as well.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "install/catalogue_listing.h"

namespace fs = std::filesystem;

namespace {

constexpr int usage_status = 2;
constexpr int failure_status = 1;

// What each stand-in stands for.
const std::map<std::string, std::string> stand_in_meaning = {
    {"RV.EXE", "one of Reelsmith's programs"},
    {"RQ.EXE", "one of Reelsmith's programs"},
    {"RZ.EXE", "one of Reelsmith's programs"},
    {"SNAPPER.COM", "one of Reelsmith's programs"},
    {"LDSNAP.OBJ", "an object module for linking into the user's own programs"},
    {"VBIOSX.OBJ", "an object module for linking into the user's own programs"},
};

std::string file_name_of(const std::string& dos_path) {
  const size_t slash = dos_path.rfind('\\');
  return slash == std::string::npos ? dos_path : dos_path.substr(slash + 1);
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

bool write_text(const fs::path& to, const std::string& text, std::string& error) {
  std::ofstream out(to, std::ios::binary);
  out << text;
  out.close();
  if (!out) error = "cannot write " + to.string();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  if (argc % 2 == 0 || !options.count("--out") || !options.count("--tinta") || !options.count("--hlsdac") ||
      !options.count("--besthues")) {
    std::fputs(
        "usage: dist_disks --out DIR --tinta FILE --hlsdac FILE --besthues FILE "
        "[--frames DIR]\n",
        stderr);
    return usage_status;
  }
  const std::map<std::string, fs::path> ours = {{"TINTA.EXE", options["--tinta"]},
                                                {"HLSDAC.OBJ", options["--hlsdac"]},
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

  for (const CatalogueEntry& e : catalogue_entries()) {
    // A directory the catalogue creates stands on the disk only where it
    // holds the disk's files; those make their directories below.
    if (e.directory) continue;
    const fs::path to = host_path(disks[e.disk], e.path);
    fs::create_directories(to.parent_path(), ec);
    const std::string name = file_name_of(e.path);
    bool ok = true;
    if (ours.count(name))
      ok = copy_file(ours.at(name), to, error);
    else if (frames && name.rfind("SHOT_", 0) == 0)
      ok = copy_file(fs::path(options["--frames"]) / name, to, error);
    else
      ok = write_text(to, stand_in(e.path), error);
    if (!ok || ec) {
      std::fprintf(stderr, "dist_disks: %s\n", ec ? ec.message().c_str() : error.c_str());
      return failure_status;
    }
  }
  return 0;
}
