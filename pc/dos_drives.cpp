// The PC's DOS drives: mounting host directories under drive letters, the
// floppy drives' disks, and the case-insensitive, escape-proof lookup of DOS
// names in them.
#include "pc/dos_drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "pc/disk_image.h"
#include "pc/dos_case.h"
#include "pc/dos_devices.h"
#include "pc/floppy.h"
#include "pc/floppy_space.h"
#include "pc/host_paths.h"

namespace pc {
namespace {

std::string canonical(const std::string& path) { return resolved_path(path); }

bool upper_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Characters DOS refuses in a name component. A name may not begin with a
// dot: "." and ".." are the only such entries, and the walk takes them
// before it gets here.
bool valid_component(const std::string& part) {
  if (!part.empty() && part[0] == '.') return false;
  for (unsigned char c : part) {
    if (c < 32 || std::strchr("*?<>|\":", c)) return false;
  }
  return true;
}

std::string join(const std::string& root, const std::vector<std::string>& components) {
  std::string path = root;
  for (const std::string& c : components) {
    if (path.empty() || path.back() != '/') path += '/';
    path += c;
  }
  return path;
}

bool inside(const std::string& root, const std::string& path) {
  if (path == root) return true;
  std::string prefix = root;
  if (prefix.back() != '/') prefix += '/';
  return path.compare(0, prefix.size(), prefix) == 0;
}

// Finds `part` in `dir`: the exact spelling first, else the first entry
// (in sorted order) that matches it ignoring case; `st` receives what
// lstat says of it. Empty when none does.
std::string find_entry(const std::string& dir, const std::string& part, struct stat& st) {
  std::string exact = join(dir, {part});
  if (lstat(exact.c_str(), &st) == 0) return part;
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::vector<std::string> matches;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (upper_equal(n, part)) matches.push_back(n);
  }
  closedir(d);
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());
  if (lstat(join(dir, {matches.front()}).c_str(), &st) != 0) return {};
  return matches.front();
}

bool is_floppy(char drive) { return drive == 'A' || drive == 'B'; }

bool is_directory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void DosDrives::reset(const std::map<char, std::string>& mounts) {
  current_ = 'C';
  roots_.clear();
  directories_.clear();
  directory_through_link_.clear();
  for (FloppyView& view : floppy_views_) view = FloppyView{};
  for (const auto& [letter, dir] : mounts) {
    const char drive = dos_upper(letter);
    if (drive < 'C' || drive > 'Z') continue;
    std::string root = canonical(dir);
    if (is_directory(root)) roots_[drive] = root;
  }
  if (!roots_.count('C')) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) {
      std::string root = canonical(cwd);
      if (!root.empty()) roots_['C'] = root;
    }
  }
}

DosDrives::FloppyView* DosDrives::floppy(char letter) {
  const int number = letter - 'A';
  FloppyView& view = floppy_views_[number];
  if (!floppies_) return &view;
  const FloppyDrive& d = floppies_->drive(number);
  if (view.known && view.changes == d.changes && view.has_disk == d.has_disk && view.host_dir == d.host_dir)
    return &view;
  view.known = true;
  view.changes = d.changes;
  view.has_disk = d.has_disk;
  view.host_dir = d.host_dir;
  view.image.reset();
  std::string files = d.has_disk ? d.host_dir : std::string();
  if (!files.empty() && names_disk_image(files)) {
    // A disk image is read from the files mtools takes out of it; an image
    // that cannot be read is a disk that cannot be read.
    std::string error;
    view.image = ExtractedImage::extract(files, error);
    files = view.image ? view.image->directory() : std::string("/nonexistent");
  }
  view.root = files.empty() ? std::string() : canonical(files);
  // A disk whose directory is gone or is no directory cannot be read.
  view.readable = d.has_disk && (d.host_dir.empty() || is_directory(view.root));
  if (!view.readable) view.root.clear();
  directories_.erase(letter);
  directory_through_link_.erase(letter);
  return &view;
}

bool DosDrives::exists(char letter) const {
  const char drive = dos_upper(letter);
  return is_floppy(drive) || roots_.count(drive) != 0;
}

bool DosDrives::ready(char letter) {
  const char drive = dos_upper(letter);
  if (is_floppy(drive)) return floppy(drive)->readable;
  return roots_.count(drive) != 0;
}

std::string DosDrives::root(char letter) {
  const char drive = dos_upper(letter);
  if (is_floppy(drive)) return floppy(drive)->root;
  auto it = roots_.find(drive);
  return it == roots_.end() ? std::string() : it->second;
}

DiskVolume DosDrives::volume(char letter) {
  const char drive = dos_upper(letter);
  DiskVolume v;
  if (!is_floppy(drive)) return v;
  const FloppyView* view = floppy(drive);
  if (!view->image) return v;
  v.label = view->image->volume().label;
  v.has_serial = view->image->volume().has_serial;
  v.serial = view->image->volume().serial;
  return v;
}

bool DosDrives::free_space(char letter, uint64_t& free_bytes) {
  const char drive = dos_upper(letter);
  if (!ready(drive)) return false;
  if (is_floppy(drive)) {
    const FloppyView* view = floppy(drive);
    if (view->image) {
      free_bytes = view->image->volume().free_bytes;
    } else {
      const uint64_t used = view->root.empty() ? 0 : floppy_bytes_used(view->root);
      free_bytes = used >= floppy_capacity_bytes ? 0 : floppy_capacity_bytes - used;
    }
    return true;
  }
  struct statvfs fs;
  if (statvfs(root(drive).c_str(), &fs) != 0) return false;
  free_bytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  return true;
}

bool DosDrives::set_current(char letter) {
  if (!ready(letter)) return false;
  current_ = dos_upper(letter);
  return true;
}

const std::vector<std::string>& DosDrives::directory(char letter) {
  const char drive = letter == 0 ? current_ : dos_upper(letter);
  if (is_floppy(drive)) floppy(drive);
  return directories_[drive];
}

bool DosDrives::directory_through_link(char letter) {
  const char drive = letter == 0 ? current_ : dos_upper(letter);
  auto it = directory_through_link_.find(drive);
  return it != directory_through_link_.end() && it->second;
}

void DosDrives::set_directory(char letter, const std::vector<std::string>& components, bool through_link) {
  const char drive = letter == 0 ? current_ : dos_upper(letter);
  if (is_floppy(drive)) floppy(drive);
  directories_[drive] = components;
  directory_through_link_[drive] = through_link;
}

namespace {

// A name's drive (the current one when it names none) and the rest of it.
char split_drive(const std::string& name, char current, std::string& rest) {
  rest = name;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    const char drive = dos_upper(rest[0]);
    rest.erase(0, 2);
    return drive;
  }
  return current;
}

// The components of a path below its drive, backslashes or slashes between
// them; `absolute` when it starts at the root. No components: the
// directory the path starts from.
std::vector<std::string> split_components(const std::string& rest, bool& absolute) {
  std::vector<std::string> parts;
  absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  std::string part;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  if (absolute) parts.erase(parts.begin());
  // A trailing separator names the directory itself ("C:\DIR\").
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  // A name that is only a drive (or only a root) is the directory itself.
  if (parts.size() == 1 && parts[0].empty()) parts.clear();
  return parts;
}

// What a walk saw on its way: whether it went through a link (or may
// have: it starts from a current directory reached through one), and what
// lstat said of the path's last part when that was an entry it found.
struct Walk {
  bool through_link = false;
  bool last_found = false;
  struct stat found {};
};

// Walks `parts` from `components` on the drive rooted at `root` (empty: a
// disk without files), finding each existing entry's host spelling. Every
// part but the last must be an existing directory; `last_exists` says
// whether the last one is there. 0 or an errno value.
int walk_components(const std::string& root, const std::vector<std::string>& parts,
                    std::vector<std::string>& components, bool& last_exists, Walk& walk) {
  last_exists = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    if (part.empty()) return ENOENT;
    walk.last_found = false;
    if (part == ".") continue;
    if (part == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    if (!valid_component(part)) return EINVAL;
    // A device name is no directory on the way, nor a file or directory to
    // make or remove at the end: the device stands there.
    if (dos_device_component(part) != DosDevice::none) return last ? EACCES : ENOENT;
    // A disk without files has nothing to find: only a new name in its
    // root can be asked for.
    const std::string entry =
        root.empty() ? std::string() : find_entry(join(root, components), part, walk.found);
    if (entry.empty()) {
      if (!last || (root.empty() && !components.empty())) return ENOENT;
      components.push_back(part);
      last_exists = false;
      return 0;
    }
    components.push_back(entry);
    walk.last_found = true;
    const bool link = S_ISLNK(walk.found.st_mode);
    walk.through_link |= link;
    if (!last) {
      struct stat st = walk.found;
      if (link && stat(join(root, components).c_str(), &st) != 0) return EACCES;  // a dangling link
      if (!S_ISDIR(st.st_mode)) return ENOENT;
    }
  }
  return 0;
}

// Whatever exists of the path must lie inside the drive once links are
// followed; an entry that is a link to nowhere is refused too. Fills in
// whether the path exists and is a directory. A walk that went through no
// link has the path as it stands: the drive's canonical root with real
// entries joined to it, inside the drive, and what lstat said of its last
// part is what it is (a path that ends in the directory the walk started
// from, or in "." or "..", is asked for).
int confine(const std::string& root, bool last_exists, const Walk& walk, DosLocation& location) {
  location.through_link = walk.through_link;
  if (!walk.through_link) {
    if (!last_exists) return 0;
    struct stat st = walk.found;
    if (!walk.last_found && stat(location.host_path.c_str(), &st) != 0) return ENOENT;
    location.exists = true;
    location.is_directory = S_ISDIR(st.st_mode);
    return 0;
  }
  if (!last_exists) {
    const std::vector<std::string> parent(location.components.begin(), location.components.end() - 1);
    const std::string real = canonical(join(root, parent));
    if (real.empty()) return ENOENT;
    return inside(root, real) ? 0 : EACCES;
  }
  const std::string real = canonical(location.host_path);
  struct stat st;
  if (real.empty()) return lstat(location.host_path.c_str(), &st) == 0 ? EACCES : ENOENT;
  if (!inside(root, real)) return EACCES;
  if (stat(real.c_str(), &st) != 0) return ENOENT;
  location.exists = true;
  location.is_directory = S_ISDIR(st.st_mode);
  return 0;
}

}  // namespace

int DosDrives::resolve(const char* name, DosLocation& location) {
  location = DosLocation{};
  if (!name) return ENOENT;
  std::string rest;
  const char drive = split_drive(name, current_, rest);
  if (!exists(drive)) return ENOENT;
  // An empty floppy drive is not ready: DOS fails the call.
  if (!ready(drive)) return EACCES;
  const std::string root = this->root(drive);
  location.drive = drive;

  bool absolute = false;
  const std::vector<std::string> parts = split_components(rest, absolute);
  std::vector<std::string> components = absolute ? std::vector<std::string>{} : directory(drive);
  bool last_exists = true;
  Walk walk;
  walk.through_link = !absolute && directory_through_link(drive);
  if (const int error = walk_components(root, parts, components, last_exists, walk)) return error;
  location.components = std::move(components);
  if (root.empty()) {
    location.read_only = true;
    location.exists = last_exists;  // the root directory
    location.is_directory = last_exists;
    return 0;
  }
  if (is_floppy(drive) && floppy(drive)->image) location.read_only = location.write_protected = true;
  location.host_path = join(root, location.components);
  return confine(root, last_exists, walk, location);
}

}  // namespace pc
