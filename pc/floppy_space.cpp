// Counting a directory tree's clusters as a FAT12 floppy holds it.
#include "pc/floppy_space.h"

#include <dirent.h>
#include <sys/stat.h>

namespace pc {
namespace {

constexpr uint64_t entry_bytes = 32;
// Deeper trees than DOS's paths allow are not followed further.
constexpr int max_depth = 32;

uint64_t used_below(const std::string& dir, bool root, int depth) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  uint64_t used = 0;
  uint64_t entries = root ? 0 : 2;  // "." and ".."
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const std::string path = dir + "/" + name;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      used += floppy_clusters_bytes(static_cast<uint64_t>(st.st_size));
    } else if (S_ISDIR(st.st_mode)) {
      if (depth < max_depth) used += used_below(path, false, depth + 1);
    } else {
      continue;
    }
    ++entries;
  }
  closedir(d);
  // The root's entries have their own place on the disk.
  if (!root) used += floppy_clusters_bytes(entries * entry_bytes);
  return used;
}

}  // namespace

uint64_t floppy_bytes_used(const std::string& host_dir) { return used_below(host_dir, true, 0); }

}  // namespace pc
