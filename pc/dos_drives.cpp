// The PC's DOS drives: mounting host directories under drive letters, the
// floppy drives' disks, and the case-insensitive, escape-proof lookup of DOS
// names in them.
#include "pc/dos_drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "pc/dos_case.h"
#include "pc/floppy.h"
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

// Characters DOS refuses in a name component.
bool valid_component(const std::string& part) {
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
// (in sorted order) that matches it ignoring case. Empty when none does.
std::string find_entry(const std::string& dir, const std::string& part) {
  struct stat st;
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
  view.root = d.has_disk && !d.host_dir.empty() ? canonical(d.host_dir) : std::string();
  // A disk whose directory is gone or is no directory cannot be read.
  view.readable = d.has_disk && (d.host_dir.empty() || is_directory(view.root));
  if (!view.readable) view.root.clear();
  directories_.erase(letter);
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

void DosDrives::set_directory(char letter, const std::vector<std::string>& components) {
  const char drive = letter == 0 ? current_ : dos_upper(letter);
  if (is_floppy(drive)) floppy(drive);
  directories_[drive] = components;
}

int DosDrives::resolve(const char* name, DosLocation& location) {
  location = DosLocation{};
  if (!name) return ENOENT;
  std::string rest = name;
  char drive = current_;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    drive = dos_upper(rest[0]);
    rest.erase(0, 2);
  }
  if (!exists(drive)) return ENOENT;
  // An empty floppy drive is not ready: DOS fails the call.
  if (!ready(drive)) return EACCES;
  const std::string root = this->root(drive);
  location.drive = drive;

  std::vector<std::string> parts;
  bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  {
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
  }
  if (absolute) parts.erase(parts.begin());
  // A trailing separator names the directory itself ("C:\DIR\").
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();

  std::vector<std::string> components = absolute ? std::vector<std::string>{} : directory(drive);
  // A name that is only a drive (or only a root) is the directory itself.
  bool names_directory = parts.size() == 1 && parts[0].empty();
  if (names_directory) parts.clear();

  bool last_exists = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = i + 1 == parts.size();
    if (part.empty()) return ENOENT;
    if (part == ".") continue;
    if (part == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    if (!valid_component(part)) return EINVAL;
    if (root.empty()) {
      // A disk without files: only a new name in its root can be asked for.
      if (!last || !components.empty()) return ENOENT;
      components.push_back(part);
      last_exists = false;
      break;
    }
    std::string dir = join(root, components);
    std::string entry = find_entry(dir, part);
    if (entry.empty()) {
      if (!last) return ENOENT;
      components.push_back(part);
      last_exists = false;
      break;
    }
    components.push_back(entry);
    if (!last) {
      struct stat st;
      std::string path = join(root, components);
      if (stat(path.c_str(), &st) != 0) return EACCES;  // a dangling link
      if (!S_ISDIR(st.st_mode)) return ENOENT;
    }
  }

  location.components = components;
  if (root.empty()) {
    location.read_only = true;
    location.exists = last_exists;  // the root directory
    location.is_directory = last_exists;
    return 0;
  }
  location.host_path = join(root, components);
  // Whatever exists of the path must lie inside the drive once links are
  // followed; an entry that is a link to nowhere is refused too.
  if (last_exists) {
    std::string real = canonical(location.host_path);
    if (real.empty()) {
      struct stat st;
      return lstat(location.host_path.c_str(), &st) == 0 ? EACCES : ENOENT;
    }
    if (!inside(root, real)) return EACCES;
    struct stat st;
    if (stat(real.c_str(), &st) != 0) return ENOENT;
    location.exists = true;
    location.is_directory = S_ISDIR(st.st_mode);
  } else {
    std::vector<std::string> parent(components.begin(), components.end() - 1);
    std::string real = canonical(join(root, parent));
    if (real.empty()) return ENOENT;
    if (!inside(root, real)) return EACCES;
  }
  return 0;
}

}  // namespace pc
