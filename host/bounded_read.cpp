// Reading a descriptor to its end, a bounded amount at most.
#include "host/bounded_read.h"

#include <unistd.h>

#include <cerrno>

namespace host {

int read_to_end(int fd, size_t limit, std::string& bytes) {
  const size_t start = bytes.size();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (bytes.size() - start + static_cast<size_t>(n) > limit) return EFBIG;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace host
