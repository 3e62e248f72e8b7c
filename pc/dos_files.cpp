// The DOS C library's files and directories on the PC's mounted drives:
// names resolved on the drives, streams opened through the machine's table
// of open files.
#include "pc/dos_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/machine.h"

namespace {

pc::DosDrives& drives() { return pc::machine().dos.drives; }

void report(const char* op, const char* name) {
  std::string o = op, n = name;
  pc::machine().observers.each([&](pc::MachineObserver& m) { m.file_opened(o, n); });
}

}  // namespace

FILE* dos_fopen(const char* name, const char* mode) {
  if (!name || !mode || !*mode) {
    errno = EINVAL;
    return nullptr;
  }
  const char kind = mode[0];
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
  if (int err = drives().resolve(name, where)) {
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
    FILE* f = pc::machine().dos.files.open_for_reading(where, text);
    if (f) report("open", name);
    return f;
  }
  if (where.exists) {
    // A link inside the drive is written through: the file it names gets
    // the new contents and the link stays.
    char real[PATH_MAX];
    if (realpath(where.host_path.c_str(), real)) where.host_path = real;
  }
  const bool existed = where.exists;
  FILE* f = pc::machine().dos.files.open_for_writing(where, text, kind == 'a');
  if (f) report(existed ? "replace" : "create", name);
  return f;
}

long dos_filelength(FILE* file) {
  if (!file) {
    errno = EBADF;
    return -1;
  }
  pc::DosOpenFiles& files = pc::machine().dos.files;
  if (files.owns(file)) return files.length(file);
  struct stat st;
  int fd = fileno(file);
  if (fd < 0 || fstat(fd, &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

int dos_remove(const char* name) {
  pc::DosLocation where;
  if (int err = drives().resolve(name, where)) {
    errno = err;
    return -1;
  }
  if (!where.exists || where.components.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Only a file is removed, and not a DOS read-only one.
  struct stat st;
  if (where.is_directory || stat(where.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      (st.st_mode & 0222) == 0) {
    errno = EACCES;
    return -1;
  }
  return unlink(where.host_path.c_str());
}

int dos_mkdir(const char* name) {
  pc::DosLocation where;
  if (int err = drives().resolve(name, where)) {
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
  if (int err = drives().resolve(name, where)) {
    errno = err;
    return -1;
  }
  if (!where.exists) {
    errno = ENOENT;
    return -1;
  }
  // The root and the current directory of a drive can not be removed.
  const auto& current = drives().directory(where.drive);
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
  if (int err = drives().resolve(name, where)) {
    errno = err;
    return -1;
  }
  if (!where.exists || !where.is_directory) {
    errno = ENOENT;
    return -1;
  }
  drives().set_directory(where.drive, where.components);
  return 0;
}

char* dos_getcwd(char* buffer, int size) {
  std::string cwd = std::string(1, drives().current()) + ":";
  const auto& components = drives().directory(0);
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
