// What the web build's C library lacks or does otherwise: its sleep would
// spin the browser's only thread, so a sleep (the pacing's, the host's)
// gives the browser its turn for that long instead; and it has no kernel
// to copy between files, so callers copy by hand.
#include <errno.h>
#include <time.h>
#include <unistd.h>

#include "host/web/web_page.h"

extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining) {
  if (!request || request->tv_sec < 0 || request->tv_nsec < 0 || request->tv_nsec > 999999999L) {
    errno = EINVAL;
    return -1;
  }
  const long long ms = request->tv_sec * 1000LL + (request->tv_nsec + 999999) / 1000000;
  host::page_sleep(ms > 1000000000LL ? 1000000000 : static_cast<int>(ms));
  if (remaining) *remaining = timespec{};
  return 0;
}

extern "C" ssize_t copy_file_range(int, off_t*, int, off_t*, size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}
