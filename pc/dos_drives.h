// The DOS drives of the PC: host directories mounted under drive letters,
// drives A and B holding whatever disk is in the floppy drive, the current
// drive and each drive's current directory, and the lookup that turns a DOS
// name into a host path without ever leaving the drive's tree.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pc {

// A DOS name resolved onto the host.
struct DosLocation {
  char drive = 'C';
  // The path's components below the drive's root, as the host names them
  // (an existing entry found case-insensitively keeps its host spelling; a
  // new last component is as the program gave it).
  std::vector<std::string> components;
  std::string host_path;  // the drive's root joined with the components
  bool exists = false;
  bool is_directory = false;
  // Nothing can be made here: a floppy disk that stands for no host
  // directory (an empty formatted disk) has no files and takes none, and a
  // disk image is read only.
  bool read_only = false;
  // The disk is a disk image, which DOS sees as write-protected.
  bool write_protected = false;
  // For a file written on a floppy disk: the bytes the disk has free
  // (dos_fopen fills it in); -1: as many as the host gives.
  long long free_bytes = -1;
  // Whether the way to the host path went through a link (or may have):
  // host_path is then not the canonical path of what it names.
  bool through_link = true;
};

// The label and serial number of a drive's disk, as DIR and VOL show them.
struct DiskVolume {
  std::string label;  // empty: none
  bool has_serial = false;
  uint32_t serial = 0;
};

class Floppies;
class ExtractedImage;

class DosDrives {
 public:
  // Drives A and B follow `floppies` from now on: a name on A: or B: is
  // looked up on the disk that is in the drive when the name is used.
  void attach(const Floppies* floppies) { floppies_ = floppies; }

  // Back to a freshly started DOS: drive C current, every drive at its
  // root. `mounts` maps the letters C to Z to host directories (A and B
  // are the floppy drives'); drive C is the host's current directory
  // unless `mounts` names another.
  void reset(const std::map<char, std::string>& mounts);

  // Resolves `name` (optional drive letter and colon, backslashes or
  // slashes between components, case insensitive). The last component need
  // not exist; every one before it must be a directory. An empty name, or
  // a drive letter and colon alone, is that drive's current directory.
  // Returns 0, or an errno value: ENOENT (no such drive, no such directory),
  // EINVAL (characters DOS does not allow in names), EACCES (a floppy
  // drive without a disk, an entry that leads outside the drive, or a link
  // that does not resolve).
  int resolve(const char* name, DosLocation& location);

  // Whether `letter` names a drive at all: A and B always (the floppy
  // drives), C to Z when mounted.
  bool exists(char letter) const;
  // Whether names on `letter` can be used now: a mounted drive, or a
  // floppy drive with a disk in it.
  bool ready(char letter);
  // The host directory that holds drive `letter`'s files, as a canonical
  // absolute path; empty when there is none (no such drive, an empty
  // floppy drive, or a disk that stands for no host directory).
  std::string root(char letter);

  // The volume of drive `letter`'s disk: a disk image's label and serial
  // number; a host directory has neither.
  DiskVolume volume(char letter);
  // The bytes free on drive `letter`'s disk: a floppy disk's as a 1.44 MB
  // floppy has them (or as its image says), a host directory's as the
  // host's file system has them. False when the drive is not ready.
  bool free_space(char letter, uint64_t& free_bytes);

  char current() const { return current_; }
  // Makes `letter` the current drive; false when it is not ready.
  bool set_current(char letter);

  // The current directory of `letter` (0: the current drive), below its
  // root. A disk change puts a floppy drive's back at its root.
  const std::vector<std::string>& directory(char letter);
  // `through_link`: whether the way to the directory went through a link
  // (DosLocation::through_link), so that names found from it are resolved.
  void set_directory(char letter, const std::vector<std::string>& components, bool through_link = true);

 private:
  // What DOS last saw of a floppy drive's disk.
  struct FloppyView {
    bool known = false;
    uint32_t changes = 0;
    bool has_disk = false;
    std::string host_dir;
    std::string root;  // canonical; empty for a disk without files
    bool readable = false;
    // A disk image's files, while it is in the drive.
    std::shared_ptr<ExtractedImage> image;
  };
  // Brings drive A's or B's view up to the disk now in the drive; a new
  // disk starts at its root.
  FloppyView* floppy(char letter);

  const Floppies* floppies_ = nullptr;
  char current_ = 'C';
  std::map<char, std::string> roots_;
  std::map<char, std::vector<std::string>> directories_;
  std::map<char, bool> directory_through_link_;  // none: the root, no link
  bool directory_through_link(char letter);
  FloppyView floppy_views_[2];
};

}  // namespace pc
