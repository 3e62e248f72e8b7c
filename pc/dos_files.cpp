// The DOS C library's files and directories on the PC's mounted drives:
// text and binary streams as real FILE objects, with every write going to a
// temporary file beside its target that takes the target's place only when
// the stream is closed complete.
#include "pc/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pc/dos_drives.h"
#include "pc/machine.h"

namespace pc {
namespace {

struct DosStream {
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

// Temporary files of the streams open for writing, kept where a signal
// handler can reach them without allocating.
constexpr int temp_slots = 64;
char temp_names[temp_slots][PATH_MAX];
volatile sig_atomic_t temp_used[temp_slots];

std::map<FILE*, DosStream*>& streams() {
  static std::map<FILE*, DosStream*> s;
  return s;
}

void remove_temps_on_signal(int sig) {
  for (int i = 0; i < temp_slots; ++i) {
    if (temp_used[i]) unlink(temp_names[i]);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void remove_temps_at_exit() { abandon_dos_writes(); }

// Once: removes abandoned temporary files when the process ends normally or
// is stopped by a signal nobody else handles.
void install_cleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  streams();  // built before the handler is registered, so it outlives it
  std::atexit(remove_temps_at_exit);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      struct sigaction now {};
      now.sa_handler = remove_temps_on_signal;
      sigemptyset(&now.sa_mask);
      sigaction(sig, &now, nullptr);
    }
  }
}

int take_slot(const std::string& temp) {
  if (temp.size() >= PATH_MAX) return -1;
  for (int i = 0; i < temp_slots; ++i) {
    if (!temp_used[i]) {
      std::memcpy(temp_names[i], temp.c_str(), temp.size() + 1);
      temp_used[i] = 1;
      return i;
    }
  }
  return -1;
}

void free_slot(DosStream* s) {
  if (s->slot >= 0) temp_used[s->slot] = 0;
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
    free_slot(s);
  } else if (s->fd >= 0) {
    close(s->fd);
  }
  for (auto it = streams().begin(); it != streams().end(); ++it) {
    if (it->second == s) {
      streams().erase(it);
      break;
    }
  }
  delete s;
  return result;
}

const cookie_io_functions_t dos_io = {cookie_read, cookie_write, cookie_seek, cookie_close};

void report(const char* op, const char* name) {
  std::string o = op, n = name;
  machine().observers.each([&](MachineObserver& m) { m.file_opened(o, n); });
}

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

FILE* open_for_reading(const DosLocation& where, bool text, const char* name) {
  int fd = open(where.host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto* s = new DosStream;
  s->text = text;
  struct stat st;
  std::vector<unsigned char> raw;
  if (fstat(fd, &st) != 0 || !read_whole(fd, raw)) {
    int saved = errno;
    close(fd);
    delete s;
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
  FILE* f = fopencookie(s, "r", dos_io);
  if (!f) {
    delete s;
    return nullptr;
  }
  streams()[f] = s;
  report("open", name);
  return f;
}

FILE* open_for_writing(const DosLocation& where, bool text, bool append, const char* name) {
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
  auto* s = new DosStream;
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
    if (!ok || !write_all(fd, old.data(), old.size())) {
      delete s;
      return fail(ok ? errno : saved);
    }
    long long logical = static_cast<long long>(old.size());
    if (text) {
      for (size_t i = 0; i + 1 < old.size(); ++i) {
        if (old[i] == '\r' && old[i + 1] == '\n') --logical;
      }
    }
    s->logical_pos = logical;
  }
  FILE* f = fopencookie(s, append ? "a" : "w", dos_io);
  if (!f) {
    int saved = errno;
    delete s;
    return fail(saved);
  }
  install_cleanup();
  s->slot = take_slot(temp);
  streams()[f] = s;
  report(exists ? "replace" : "create", name);
  return f;
}

}  // namespace

void abandon_dos_writes() {
  for (auto& [file, s] : streams()) {
    if (!s->writing || s->abandoned) continue;
    s->abandoned = true;
    unlink(s->temp.c_str());
    free_slot(s);
  }
}

}  // namespace pc

FILE* dos_fopen(const char* name, const char* mode) {
  if (!name || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  char kind = mode[0];
  bool text = true;
  for (const char* m = mode + 1; *m; ++m) {
    if (*m == 'b') {
      text = false;
    } else if (*m != 't') {
      errno = EINVAL;  // update modes are not offered
      return nullptr;
    }
  }
  if (kind != 'r' && kind != 'w' && kind != 'a') {
    errno = EINVAL;
    return nullptr;
  }
  pc::DosLocation where;
  if (int err = pc::resolve_dos_name(name, where)) {
    errno = err;
    return nullptr;
  }
  if (where.components.empty() || where.is_directory) {
    errno = where.components.empty() ? ENOENT : EISDIR;
    return nullptr;
  }
  if (kind == 'r') {
    if (!where.exists) {
      errno = ENOENT;
      return nullptr;
    }
    return pc::open_for_reading(where, text, name);
  }
  if (where.exists) {
    // A link inside the drive is written through: the file it names gets
    // the new contents and the link stays.
    char real[PATH_MAX];
    if (realpath(where.host_path.c_str(), real)) where.host_path = real;
  }
  return pc::open_for_writing(where, text, kind == 'a', name);
}

long dos_filelength(FILE* file) {
  if (!file) {
    errno = EBADF;
    return -1;
  }
  auto it = pc::streams().find(file);
  if (it == pc::streams().end()) {
    struct stat st;
    int fd = fileno(file);
    if (fd < 0 || fstat(fd, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
  }
  pc::DosStream* s = it->second;
  if (!s->writing) return s->disk_length;
  fflush(file);
  struct stat st;
  if (s->abandoned || fstat(s->fd, &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

int dos_remove(const char* name) {
  pc::DosLocation where;
  if (int err = pc::resolve_dos_name(name, where)) {
    errno = err;
    return -1;
  }
  if (!where.exists || where.components.empty()) {
    errno = ENOENT;
    return -1;
  }
  struct stat st;
  if (where.is_directory || stat(where.host_path.c_str(), &st) != 0 || (st.st_mode & 0222) == 0) {
    errno = EACCES;
    return -1;
  }
  return unlink(where.host_path.c_str());
}

int dos_mkdir(const char* name) {
  pc::DosLocation where;
  if (int err = pc::resolve_dos_name(name, where)) {
    errno = err;
    return -1;
  }
  if (where.exists || where.components.empty()) {
    errno = EACCES;
    return -1;
  }
  return mkdir(where.host_path.c_str(), 0777);
}

int dos_rmdir(const char* name) {
  pc::DosLocation where;
  if (int err = pc::resolve_dos_name(name, where)) {
    errno = err;
    return -1;
  }
  if (!where.exists) {
    errno = ENOENT;
    return -1;
  }
  // The root and the current directory of a drive can not be removed.
  const auto& current = pc::drive_directory(where.drive);
  bool is_current = where.components.size() <= current.size() &&
                    std::equal(where.components.begin(), where.components.end(), current.begin());
  if (!where.is_directory || where.components.empty() || is_current) {
    errno = EACCES;
    return -1;
  }
  return rmdir(where.host_path.c_str());
}

int dos_chdir(const char* name) {
  pc::DosLocation where;
  if (int err = pc::resolve_dos_name(name, where)) {
    errno = err;
    return -1;
  }
  if (!where.exists || !where.is_directory) {
    errno = ENOENT;
    return -1;
  }
  pc::set_drive_directory(where.drive, where.components);
  return 0;
}

char* dos_getcwd(char* buffer, int size) {
  std::string cwd = std::string(1, pc::current_drive()) + ":";
  const auto& components = pc::drive_directory(0);
  if (components.empty()) cwd += '\\';
  for (const std::string& c : components) cwd += '\\' + c;
  for (char& c : cwd) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (size <= 0 || cwd.size() + 1 > static_cast<size_t>(size)) {
    errno = ERANGE;
    return nullptr;
  }
  if (!buffer) {
    buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!buffer) {
      errno = ENOMEM;
      return nullptr;
    }
  }
  std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  return buffer;
}

int dos_system(const char* command) {
  if (!command) return 0;  // no command interpreter to offer yet
  std::string text = command;
  pc::machine().observers.each([&](pc::MachineObserver& m) { m.command_run(text); });
  // The drive change: a letter and a colon.
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  if (b != std::string::npos && e == b + 1 && text[e] == ':' &&
      std::isalpha(static_cast<unsigned char>(text[b]))) {
    return pc::set_current_drive(text[b]) ? 0 : 1;
  }
  errno = ENOENT;
  return -1;
}
