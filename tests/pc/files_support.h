// A scratch directory mounted as drive C for the DOS file tests, and small
// helpers to put bytes on disk and read them back.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/machine.h"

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

inline void put_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string get_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

inline std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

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
