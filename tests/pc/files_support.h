// A scratch directory mounted as drive C for the DOS file tests, and small
// helpers to put bytes on disk and read them back.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "tests/support/files.h"

namespace files_test {

inline std::string make_scratch_dir() {
  char pattern[] = "/tmp/dosfiles-XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir ? dir : "";
}

inline void remove_tree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    chmod(path.c_str(), 0755);
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") remove_tree(path + "/" + n);
      }
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

using support::entries;
using support::exists;
using support::read_file;
using support::write_file;

// Each test starts from a clean PC with a fresh directory as drive C.
class ScratchDrive {
 public:
  ScratchDrive() {
    dir = make_scratch_dir();
    pc::MachineOptions options;
    options.drives['C'] = dir;
    pc::machine().reset(options);
  }
  ~ScratchDrive() {
    pc::machine().reset();
    remove_tree(dir);
  }
  std::string path(const std::string& relative) const { return dir + "/" + relative; }
  std::string dir;
};

}  // namespace files_test
