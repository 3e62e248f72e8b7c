// Reading a host directory as DOS sees it.
#include "pc/dos_directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

#include "pc/dos_devices.h"

namespace pc {
namespace {

// Reads all the host names first, then filters them one by one into DOS entries, and sorts what is
// left by DOS name. inside() compares whole components, so root /a/b takes in /a/b/c but not
// /a/bc; it works on text alone and needs both paths canonical.
bool inside(const std::string& root, const std::string& path) {
  if (path == root) return true;
  const std::string prefix = root.back() == '/' ? root : root + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// A directory that cannot be opened gives an empty list, just as an empty one does.
std::vector<DosEntry> dos_directory_entries(const std::string& root, const std::string& host_dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(host_dir.c_str())) {
    while (const dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::vector<DosEntry> entries;
  std::set<std::string> seen;
  for (const std::string& host_name : names) {
    DosEntry entry;
    if (!dos_name_fields(host_name, entry.fields)) continue;
    // A host file named as a device cannot be reached: DOS opens the device.
    if (dos_device_component(host_name) != DosDevice::none) continue;
    entry.name = dos_name_text(entry.fields);
    if (seen.count(entry.name)) continue;
    const std::string path = host_dir + "/" + host_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      char real[PATH_MAX];
      // On success this stat replaces the link's own data in `st`, so the type, size and time
      // below are the target's.
      if (!realpath(path.c_str(), real) || !inside(root, real) || stat(real, &st) != 0) continue;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    // Marked only once every check has passed, so a dangling README does not hide a usable readme.
    seen.insert(entry.name);
    entry.host_name = host_name;
    entry.is_directory = S_ISDIR(st.st_mode);
    entry.size = entry.is_directory ? 0 : static_cast<uint64_t>(st.st_size);
    entry.modified = st.st_mtime;
    entries.push_back(std::move(entry));
  }
  // Host order is by byte, with B.TXT before a.txt; as DOS names, A.TXT comes first.
  std::sort(entries.begin(), entries.end(),
            [](const DosEntry& a, const DosEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace pc
