// Reading and writing frame files: regular files only, opened without
// blocking, read whole up to a bound; written whole or not at all.
#include "apps/frame_files/frame_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/output_file.h"
#include "host/output_target.h"

namespace frames {

// Type and size are checked on the open descriptor, not on the path, so the file checked is the
// one that is read. On failure `bytes` is left empty.
bool read_bytes(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, std::string& error) {
  // O_NONBLOCK: opening a named pipe must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = "cannot read " + path + ": " + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    error = "cannot read " + path + ": it is a directory";
    ok = false;
  } else if (!S_ISREG(st.st_mode)) {
    error = "cannot read " + path + ": not a regular file";
    ok = false;
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    // Checked before the buffer is made, so that the limit also bounds the memory taken.
    error = path + " is too large (" + std::to_string(st.st_size) + " bytes; at most " +
            std::to_string(limit) + ")";
    ok = false;
  }
  if (ok) {
    bytes.assign(static_cast<size_t>(st.st_size), 0);
    size_t got = 0;
    // One read may give fewer bytes than asked for, so the loop goes on from `got`; a read broken
    // off by a signal is tried again.
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        ok = false;
        break;
      }
      if (n == 0) break;  // the file shrank while being read
      got += static_cast<size_t>(n);
    }
    // Drops the zero bytes left at the end when the file gave less than its stated size.
    bytes.resize(got);
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

// Checks nothing of the format beyond the file not being empty; check_frame does that.
bool read_frame_file(const std::string& path, FrameFile& file, std::string& error) {
  file.path = path;
  if (!read_bytes(path, largest_frame_file, file.bytes, error)) return false;
  if (file.bytes.empty()) {
    error = path + " is empty: not a frame";
    return false;
  }
  return true;
}

bool write_frame_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  if (!host::output_allowed(path, error)) return false;
  host::OutputFile out;
  if (!out.open(path, error)) return false;
  // The early returns above come before any byte is written, and the function's result is that of
  // the commit.
  out.write(bytes.data(), bytes.size());
  return out.commit(error);
}

}  // namespace frames
