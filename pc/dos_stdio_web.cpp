// The web build's DOS standard streams: while they are installed, reading
// descriptor 0 types a line at the PC's keyboard and writing descriptor 1
// goes to the PC's console, beneath the C library's own stdin and stdout
// (whose places no other stream can take there). Other descriptors, and
// these two while no program runs, reach the browser as before.
#if defined(__EMSCRIPTEN__)
#include <wasi/api.h>

#include "pc/dos_stdio.h"

namespace {

constexpr __wasi_fd_t stdin_fd = 0;
constexpr __wasi_fd_t stdout_fd = 1;

}  // namespace

// The browser's own descriptor calls, under other names.
extern "C" __wasi_errno_t browser_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t iovs_len,
                                          __wasi_size_t* nread)
    __attribute__((__import_module__("wasi_snapshot_preview1"), __import_name__("fd_read")));
extern "C" __wasi_errno_t browser_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t iovs_len,
                                           __wasi_size_t* nwritten)
    __attribute__((__import_module__("wasi_snapshot_preview1"), __import_name__("fd_write")));

// The C library's reads and writes of every descriptor come here.
extern "C" __wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t iovs_len,
                                         __wasi_size_t* nread) {
  if (fd != stdin_fd || !pc::dos_streams_diverted()) return browser_fd_read(fd, iovs, iovs_len, nread);
  // Into the first vector with room only: a second one would wait for
  // another typed line when the first took all of this one.
  *nread = 0;
  for (size_t i = 0; i < iovs_len; ++i) {
    if (iovs[i].buf_len == 0) continue;
    const ssize_t got = pc::diverted_stdin_read(reinterpret_cast<char*>(iovs[i].buf), iovs[i].buf_len);
    if (got > 0) *nread = static_cast<__wasi_size_t>(got);
    break;
  }
  return __WASI_ERRNO_SUCCESS;
}

extern "C" __wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t iovs_len,
                                          __wasi_size_t* nwritten) {
  // The console's own copy for the host (when the host does not take it)
  // reaches the browser instead of coming back here.
  static bool writing = false;
  if (fd != stdout_fd || !pc::dos_streams_diverted() || writing)
    return browser_fd_write(fd, iovs, iovs_len, nwritten);
  writing = true;
  __wasi_size_t total = 0;
  for (size_t i = 0; i < iovs_len; ++i) {
    pc::diverted_stdout_write(reinterpret_cast<const char*>(iovs[i].buf), iovs[i].buf_len);
    total += static_cast<__wasi_size_t>(iovs[i].buf_len);
  }
  writing = false;
  *nwritten = total;
  return __WASI_ERRNO_SUCCESS;
}
#endif
