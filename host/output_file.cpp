// Whole-file output: write beside the target, rename into place; straight
// into a pipe or a device.
#include "host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <system_error>

#include "host/shown_text.h"
#include "pc/dos_temporaries.h"

namespace host {
namespace {

std::string cannot(const std::string& path, int error_number) {
  return "cannot write " + shown_text(path, 4096) + ": " + output_failure(error_number);
}

// What an output's name stands for now.
struct Destination {
  enum Kind { directory, stream, device, file } kind = file;
  int fd = -1;      // stream: its descriptor
  mode_t mode = 0;  // what is there, 0 for nothing (or a name that cannot be
                    // looked at, which the write itself then reports)
};

Destination destination_of(const std::string& path) {
  Destination d;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) d.mode = st.st_mode;
  if (S_ISDIR(d.mode)) {
    d.kind = Destination::directory;
  } else if ((d.fd = stream_descriptor(path)) >= 0) {
    d.kind = Destination::stream;
  } else if (d.mode != 0 && !S_ISREG(d.mode)) {
    d.kind = Destination::device;  // a pipe or a device
  }
  return d;
}

// The permissions a file created now gets (0666 less the umask), for the
// temporary, which is created private.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string output_failure(int error) {
  if (error == ENXIO) return "it is a named pipe that nothing reads";
  return std::strerror(error);
}

FILE* open_without_waiting(const std::string& path, bool create) {
  const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT | O_TRUNC : 0);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  // The open did not wait; the writes do, as they would on any pipe.
  const int now = ::fcntl(fd, F_GETFL);
  FILE* stream = now != -1 && ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!stream) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return stream;
}

int stream_descriptor(std::string path) {
  const std::string own_fds = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (int depth = 0; depth < 40; ++depth) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"), own_fds}) {
      if (path.rfind(prefix, 0) != 0) continue;
      const std::string number = path.substr(prefix.size());
      int fd = 0;
      const auto parsed = std::from_chars(number.data(), number.data() + number.size(), fd);
      const bool whole = parsed.ec == std::errc() && parsed.ptr == number.data() + number.size();
      if (!number.empty() && whole) return fd;
    }
    char link[4096];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
    if (n <= 0) return -1;
    link[n] = 0;
    if (link[0] == '/') {
      path = link;
    } else {
      const size_t slash = path.find_last_of('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
    }
  }
  return -1;
}

FILE* open_stream(int fd, std::string& error, const std::string& path) {
  // A descriptor of its own that shares the stream's position, so that
  // what is written there and the program's own output follow each other.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  FILE* stream = own >= 0 ? ::fdopen(own, "wb") : nullptr;
  if (!stream) {
    error = cannot(path, errno);
    if (own >= 0) ::close(own);
  }
  return stream;
}

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::open(const std::string& path, std::string& error) {
  abandon();
  path_ = path;
  failed_ = false;
  placed_ = false;
  saved_errno_ = 0;
  target_ = Target::file;
  // Temporaries go when the program ends, by a signal too, and a write
  // over the file-size limit fails instead of ending the program.
  pc::prepare_for_writes();
  const Destination d = destination_of(path);
  switch (d.kind) {
    case Destination::directory:
      error = cannot(path, EISDIR);
      return false;
    case Destination::stream:
      // Written where the stream stands (after the program's own output,
      // when it is standard output redirected to a file), never in its
      // place.
      stream_ = open_stream(d.fd, error, path);
      if (!stream_) return false;
      target_ = Target::stream;
      return true;
    case Destination::device:
      stream_ = open_without_waiting(path, false);
      if (!stream_) {
        error = cannot(path, errno);
        return false;
      }
      target_ = Target::device;
      return true;
    case Destination::file:
      break;
  }
  // A link to a file: the file is replaced, and the link stays.
  target_path_ = path;
  struct stat link {};
  char real[PATH_MAX];
  if (S_ISREG(d.mode) && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      ::realpath(path.c_str(), real))
    target_path_ = real;
  const int temp = pc::create_temporary(target_path_, temp_path_);
  if (temp < 0) {
    error = cannot(path, errno);
    temp_path_.clear();
    return false;
  }
  slot_ = pc::register_temporary(temp_path_);
  ::fchmod(temp, new_file_mode());
  stream_ = ::fdopen(temp, "wb");
  if (!stream_) {
    error = cannot(path, errno);
    ::close(temp);
    abandon();
    return false;
  }
  return true;
}

void OutputFile::write(const void* data, size_t n) {
  if (!stream_ || failed_ || n == 0) return;
  if (std::fwrite(data, 1, n, stream_) != n) {
    failed_ = true;
    saved_errno_ = errno;
  }
}

void OutputFile::write_at(long offset, const void* data, size_t n) {
  if (!stream_ || failed_ || n == 0) return;
  if (std::fflush(stream_) != 0) {
    failed_ = true;
    saved_errno_ = errno;
    return;
  }
  const auto* bytes = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t done = ::pwrite(::fileno(stream_), bytes, n, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      failed_ = true;
      saved_errno_ = done < 0 ? errno : EIO;
      return;
    }
    bytes += done;
    offset += done;
    n -= static_cast<size_t>(done);
  }
}

std::string OutputFile::failure() const {
  return saved_errno_ ? std::strerror(saved_errno_) : (errno ? std::strerror(errno) : "write failed");
}

bool OutputFile::commit(std::string& error) {
  if (!stream_) {
    error = "cannot write " + shown_text(path_, 4096) + ": not open";
    return false;
  }
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    if (!failed_) saved_errno_ = errno;
    failed_ = true;
  }
  if (std::fclose(stream_) != 0 && !failed_) {
    failed_ = true;
    saved_errno_ = errno;
  }
  stream_ = nullptr;
  if (!failed_ && !direct() && !placed_ && std::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
    failed_ = true;
    saved_errno_ = errno;
  }
  if (failed_) {
    error = "cannot write " + shown_text(path_, 4096) + ": " + failure();
    abandon();
    return false;
  }
  pc::release_temporary(slot_);
  slot_ = -1;
  temp_path_.clear();
  return true;
}

bool OutputFile::place() {
  if (!stream_ || failed_) return false;
  if (direct() || placed_) return true;
  if (std::fflush(stream_) != 0) {
    failed_ = true;
    saved_errno_ = errno;
    return false;
  }
  if (std::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
    failed_ = true;
    saved_errno_ = errno;
    return false;
  }
  // The file is the target's now: nothing is left to remove at the end.
  pc::release_temporary(slot_);
  slot_ = -1;
  temp_path_.clear();
  placed_ = true;
  return true;
}

void OutputFile::abandon() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temp_path_.empty()) {
    std::remove(temp_path_.c_str());
    temp_path_.clear();
  }
  pc::release_temporary(slot_);
  slot_ = -1;
}

bool output_writable(const std::string& path, std::string& error) {
  const Destination d = destination_of(path);
  switch (d.kind) {
    case Destination::directory:
      error = cannot(path, EISDIR);
      return false;
    case Destination::stream: {
      const int flags = ::fcntl(d.fd, F_GETFL);
      if (flags != -1 && (flags & O_ACCMODE) != O_RDONLY) return true;
      error = cannot(path, flags == -1 ? errno : EBADF);
      return false;
    }
    case Destination::device:
      if (::access(path.c_str(), W_OK) == 0) return true;
      error = cannot(path, errno);
      return false;
    case Destination::file:
      break;
  }
  OutputFile probe;
  return probe.open(path, error);
}

bool write_whole_file(const std::string& path, const std::string& text, std::string& error) {
  OutputFile out;
  if (!out.open(path, error)) return false;
  out.write(text.data(), text.size());
  return out.commit(error);
}

}  // namespace host
