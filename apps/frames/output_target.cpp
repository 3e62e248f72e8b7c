// Output targets: a look at what a path names before a whole-file write
// renames a new file over it.
#include "apps/frames/output_target.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace frames {

bool output_target(const std::string& path, std::string& target, std::string& error) {
  target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return true;  // a new file, or a missing directory the write names
  if (S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (::stat(path.c_str(), &st) != 0 || !::realpath(path.c_str(), real)) {
      error = "cannot write " + path + ": it is a link to nothing that can be written (" + std::strerror(errno) + ")";
      return false;
    }
    if (S_ISREG(st.st_mode)) target = real;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "cannot write " + path + ": it is a directory";
    return false;
  }
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace frames
