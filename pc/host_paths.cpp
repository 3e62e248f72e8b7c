// Resolving a host path: the kernel follows the links once the path is
// opened (without reading or blocking: O_PATH), and names what it found
// through /proc. Where /proc cannot say, realpath does the work.
#include "pc/host_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pc {

std::string resolved_path(const std::string& path) {
  if (path.empty()) return {};
#ifdef O_PATH
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  // A path that does not open names nothing realpath could resolve.
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)) return {};
  if (fd >= 0) {
    char link[64], found[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, found, sizeof found);
    close(fd);
    // A name the kernel marks as gone, or none at all: realpath says.
    static const std::string gone = " (deleted)";
    if (n > 0 && n < static_cast<ssize_t>(sizeof found) && found[0] == '/') {
      std::string name(found, static_cast<size_t>(n));
      if (name.size() < gone.size() || name.compare(name.size() - gone.size(), gone.size(), gone) != 0)
        return name;
    }
  }
#endif
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return {};
  return resolved;
}

}  // namespace pc
