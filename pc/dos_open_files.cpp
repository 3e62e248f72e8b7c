// The DOS streams behind the C library's FILE objects: text-mode
// translation, reading, and writing into a temporary file beside the target
// that takes the target's place only when the stream is closed complete.
#include "pc/dos_open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos_temporaries.h"

namespace pc {

struct DosStream {
  DosOpenFiles* owner = nullptr;
  FILE* file = nullptr;
  int fd = -1;
  bool text = false;
  bool writing = false;
  // Reading: the file's contents as the program sees them.
  std::vector<unsigned char> data;
  size_t pos = 0;
  long disk_length = 0;
  // Writing.
  std::string target;
  std::string temp;
  mode_t target_mode = 0;
  bool keep_mode = false;
  bool failed = false;
  bool abandoned = false;
  long long logical_pos = 0;
  int slot = -1;
};

namespace {

void release_slot(DosStream* s) {
  release_temporary(s->slot);
  s->slot = -1;
}

bool write_all(int fd, const unsigned char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

ssize_t cookie_read(void* cookie, char* buffer, size_t size) {
  auto* s = static_cast<DosStream*>(cookie);
  if (s->writing) {
    errno = EBADF;
    return -1;
  }
  if (s->pos >= s->data.size()) return 0;
  size_t n = std::min(size, s->data.size() - s->pos);
  std::memcpy(buffer, s->data.data() + s->pos, n);
  s->pos += n;
  return static_cast<ssize_t>(n);
}

ssize_t cookie_write(void* cookie, const char* buffer, size_t size) {
  auto* s = static_cast<DosStream*>(cookie);
  if (!s->writing) {
    errno = EBADF;
    return -1;
  }
  if (s->abandoned) return static_cast<ssize_t>(size);
  if (s->failed) {
    errno = EIO;
    return -1;
  }
  bool ok = true;
  if (s->text) {
    unsigned char out[1024];
    size_t used = 0;
    for (size_t i = 0; i < size && ok; ++i) {
      if (buffer[i] == '\n') out[used++] = '\r';
      out[used++] = static_cast<unsigned char>(buffer[i]);
      if (used >= sizeof out - 1) {
        ok = write_all(s->fd, out, used);
        used = 0;
      }
    }
    if (ok && used) ok = write_all(s->fd, out, used);
  } else {
    ok = write_all(s->fd, reinterpret_cast<const unsigned char*>(buffer), size);
  }
  if (!ok) {
    s->failed = true;
    return -1;
  }
  s->logical_pos += static_cast<long long>(size);
  return static_cast<ssize_t>(size);
}

int cookie_seek(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<DosStream*>(cookie);
  if (!s->writing) {
    long long base = whence == SEEK_SET ? 0
                     : whence == SEEK_CUR ? static_cast<long long>(s->pos)
                                          : static_cast<long long>(s->data.size());
    long long target = base + *offset;
    if (target < 0) {
      errno = EINVAL;
      return -1;
    }
    s->pos = static_cast<size_t>(target);
    *offset = target;
    return 0;
  }
  if (!s->text) {
    off_t at = lseek(s->fd, *offset, whence);
    if (at < 0) return -1;
    s->logical_pos = at;
    *offset = at;
    return 0;
  }
  // A text file being written is only ever at its end: positions can be
  // asked for but not moved to.
  if (*offset == 0 && (whence == SEEK_CUR || whence == SEEK_END)) {
    *offset = s->logical_pos;
    return 0;
  }
  errno = EINVAL;
  return -1;
}

void sync_directory(const std::string& path) {
  std::string dir = path.substr(0, path.find_last_of('/'));
  if (dir.empty()) dir = "/";
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

int cookie_close(void* cookie) {
  auto* s = static_cast<DosStream*>(cookie);
  int result = 0;
  if (s->writing && !s->abandoned) {
    bool ok = !s->failed;
    if (ok && s->keep_mode) ok = fchmod(s->fd, s->target_mode) == 0;
    if (ok) ok = fsync(s->fd) == 0;
    if (close(s->fd) != 0) ok = false;
    s->fd = -1;
    if (ok) ok = rename(s->temp.c_str(), s->target.c_str()) == 0;
    if (ok) {
      sync_directory(s->target);
    } else {
      int saved = errno;
      unlink(s->temp.c_str());
      errno = saved ? saved : EIO;
      result = -1;
    }
    release_slot(s);
  } else if (s->fd >= 0) {
    close(s->fd);
  }
  // The stream goes with its entry.
  s->owner->forget(s->file);
  return result;
}

const cookie_io_functions_t dos_io = {cookie_read, cookie_write, cookie_seek, cookie_close};

bool read_whole(int fd, std::vector<unsigned char>& bytes) {
  unsigned char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

}  // namespace

DosOpenFiles::DosOpenFiles() = default;

DosOpenFiles::~DosOpenFiles() { close_all(); }

void DosOpenFiles::forget(FILE* file) { streams_.erase(file); }

FILE* DosOpenFiles::adopt(std::unique_ptr<DosStream> stream, const char* mode) {
  DosStream* s = stream.get();
  s->owner = this;
  FILE* f = fopencookie(s, mode, dos_io);
  if (!f) return nullptr;
  s->file = f;
  streams_[f] = std::move(stream);
  return f;
}

FILE* DosOpenFiles::open_for_reading(const DosLocation& where, bool text) {
  int fd = open(where.host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto s = std::make_unique<DosStream>();
  s->text = text;
  struct stat st;
  std::vector<unsigned char> raw;
  if (fstat(fd, &st) != 0 || !read_whole(fd, raw)) {
    int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  close(fd);
  s->disk_length = static_cast<long>(st.st_size);
  if (text) {
    s->data.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
      s->data.push_back(raw[i]);
    }
  } else {
    s->data = std::move(raw);
  }
  return adopt(std::move(s), "r");
}

FILE* DosOpenFiles::open_for_writing(const DosLocation& where, bool text, bool append) {
  struct stat st;
  bool exists = where.exists;
  if (exists) {
    if (stat(where.host_path.c_str(), &st) != 0) return nullptr;
    // A file without write permission is a read-only file to DOS.
    if ((st.st_mode & 0222) == 0) {
      errno = EACCES;
      return nullptr;
    }
  }
  std::string dir = where.host_path.substr(0, where.host_path.find_last_of('/'));
  std::string base = where.host_path.substr(where.host_path.find_last_of('/') + 1);
  std::string temp = dir + "/." + base + ".XXXXXX";
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back(0);
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  temp = pattern.data();
  auto fail = [&](int err) -> FILE* {
    close(fd);
    unlink(temp.c_str());
    errno = err;
    return nullptr;
  };
  auto s = std::make_unique<DosStream>();
  s->fd = fd;
  s->text = text;
  s->writing = true;
  s->target = where.host_path;
  s->temp = temp;
  if (exists) {
    s->keep_mode = true;
    s->target_mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    s->keep_mode = true;
    s->target_mode = 0666 & ~mask;
  }
  if (append && exists) {
    int in = open(where.host_path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<unsigned char> old;
    bool ok = in >= 0 && read_whole(in, old);
    int saved = errno;
    if (in >= 0) close(in);
    if (!ok || !write_all(fd, old.data(), old.size())) return fail(ok ? errno : saved);
    long long logical = static_cast<long long>(old.size());
    if (text) {
      for (size_t i = 0; i + 1 < old.size(); ++i) {
        if (old[i] == '\r' && old[i + 1] == '\n') --logical;
      }
    }
    s->logical_pos = logical;
  }
  DosStream* raw = s.get();
  FILE* f = adopt(std::move(s), append ? "a" : "w");
  if (!f) return fail(errno);
  raw->slot = register_temporary(temp);
  return f;
}

long DosOpenFiles::length(FILE* file) {
  auto it = streams_.find(file);
  if (it == streams_.end()) {
    errno = EBADF;
    return -1;
  }
  DosStream* s = it->second.get();
  if (!s->writing) return s->disk_length;
  fflush(file);
  struct stat st;
  if (s->abandoned || fstat(s->fd, &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

void DosOpenFiles::abandon_writes() {
  for (auto& [file, s] : streams_) {
    if (!s->writing || s->abandoned) continue;
    s->abandoned = true;
    unlink(s->temp.c_str());
    release_slot(s.get());
  }
}

void DosOpenFiles::close_all() {
  abandon_writes();
  while (!streams_.empty()) std::fclose(streams_.begin()->first);
}

}  // namespace pc
