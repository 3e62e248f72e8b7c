// Output paths: a look at what a path names before a whole-file write
// puts a new file in its place.
#include "host/output_target.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace host {

bool output_allowed(const std::string& path, std::string& error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return true;  // a new file, or a missing directory the write names
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) {
    error = "cannot write " + path + ": it is a link to nothing that can be written (" +
            std::strerror(errno) + ")";
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "cannot write " + path + ": it is a directory";
    return false;
  }
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace host
