// The DOS C library's files and directories on the PC's mounted drives:
// names resolved on the drives, streams opened through the machine's table
// of open files.
#include "pc/dos_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/dos_case.h"
#include "pc/dos_devices.h"
#include "pc/dos_errors.h"
#include "pc/dos_memory.h"
#include "pc/floppy_space.h"
#include "pc/host_paths.h"
#include "pc/machine.h"

namespace {

pc::DosDrives& drives() { return pc::machine().dos.drives; }

// Sets errno as DOS would for the host's `error` and gives `result`.
template <typename T = std::nullptr_t>
T failed(int error, T result = nullptr) {
  errno = pc::dos_error(error);
  return result;
}

void report(const char* op, const char* name) {
  std::string o = op, n = name;
  pc::machine().observers.each([&](pc::MachineObserver& m) { m.file_opened(o, n); });
}

// A device opens wherever its name stands, as long as the directories
// before it are there (DOS's "IF EXIST DIR\NUL" asks that).
FILE* open_device(const char* name, pc::DosDevice device, bool writing, bool text) {
  const std::string directory = pc::dos_directory_part(name);
  if (!directory.empty()) {
    pc::DosLocation where;
    if (int err = drives().resolve(directory.c_str(), where)) return failed(err);
    if (!where.exists || !where.is_directory) return failed(ENOENT);
  }
  FILE* f = pc::machine().dos.files.open_device(device, writing, text);
  if (!f) return failed(errno);
  report("open", name);
  return f;
}

}  // namespace

FILE* dos_fopen(const char* name, const char* mode) {
  if (!name || !mode || !*mode) return failed(EINVAL);
  const char kind = mode[0];
  bool text = true;
  for (const char* m = mode + 1; *m; ++m) {
    if (*m == 'b') {
      text = false;
    } else if (*m != 't') {
      return failed(EINVAL);  // update modes are not offered
    }
  }
  if (kind != 'r' && kind != 'w' && kind != 'a') return failed(EINVAL);
  if (const pc::DosDevice device = pc::dos_device_of(name); device != pc::DosDevice::none)
    return open_device(name, device, kind != 'r', text);
  pc::DosLocation where;
  if (int err = drives().resolve(name, where)) return failed(err);
  // A directory is no file to open.
  if (where.components.empty()) return failed(ENOENT);
  if (where.is_directory) return failed(EACCES);
  pc::DosOpenFiles& files = pc::machine().dos.files;
  if (kind == 'r') {
    if (!where.exists) return failed(ENOENT);
    FILE* f = files.open_for_reading(where, text);
    if (!f) return failed(errno);
    report("open", name);
    return f;
  }
  if (where.read_only) return failed(EACCES);
  // A floppy disk takes only what it has room for.
  uint64_t free_bytes = 0;
  if ((where.drive == 'A' || where.drive == 'B') && drives().free_space(where.drive, free_bytes))
    where.free_bytes = static_cast<long long>(free_bytes);
  if (where.exists) {
    // A link inside the drive is written through: the file it names gets
    // the new contents and the link stays.
    const std::string real = pc::resolved_path(where.host_path);
    if (!real.empty()) where.host_path = real;
  }
  const bool existed = where.exists;
  FILE* f = files.open_for_writing(where, text, kind == 'a');
  if (!f) return failed(errno);
  report(existed ? "replace" : "create", name);
  return f;
}

long dos_filelength(FILE* file) {
  if (!file) return failed(EBADF, -1L);
  pc::DosOpenFiles& files = pc::machine().dos.files;
  if (files.owns(file)) {
    const long length = files.length(file);
    return length < 0 ? failed(errno, -1L) : length;
  }
  struct stat st;
  const int fd = fileno(file);
  if (fd < 0 || fstat(fd, &st) != 0) return failed(EBADF, -1L);
  return static_cast<long>(st.st_size);
}

int dos_filestamp(FILE* file, DosFileStamp* stamp) {
  if (!file || !stamp || !pc::machine().dos.files.stamp(file, *stamp)) return failed(EBADF, -1);
  return 0;
}

int dos_replace_only_unchanged(FILE* out, const DosFileStamp* stamp) {
  if (!out || !stamp || !pc::machine().dos.files.expect(out, *stamp)) return failed(EBADF, -1);
  return 0;
}

int dos_setmode(FILE* file, int mode) {
  if (!file || (mode != dos_text_mode && mode != dos_binary_mode)) return failed(EINVAL, -1);
  const int was = pc::machine().dos.files.set_text(file, mode == dos_text_mode);
  return was < 0 ? failed(EINVAL, -1) : was;
}

int dos_remove(const char* name) {
  if (!name || !*name) return failed(ENOENT, -1);
  pc::DosLocation where;
  if (int err = drives().resolve(name, where)) return failed(err, -1);
  if (!where.exists || where.components.empty()) return failed(ENOENT, -1);
  if (where.read_only) return failed(EACCES, -1);
  // Only a file is removed, and not a DOS read-only one.
  struct stat st;
  if (where.is_directory || stat(where.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      (st.st_mode & 0222) == 0)
    return failed(EACCES, -1);
  return unlink(where.host_path.c_str()) == 0 ? 0 : failed(errno, -1);
}

int dos_mkdir(const char* name) {
  if (!name || !*name) return failed(ENOENT, -1);
  pc::DosLocation where;
  if (int err = drives().resolve(name, where)) return failed(err, -1);
  // An existing name, file or directory, is DOS's "access denied".
  if (where.exists || where.components.empty() || where.read_only) return failed(EACCES, -1);
  // On a floppy disk a directory takes a cluster.
  uint64_t free_bytes = 0;
  if ((where.drive == 'A' || where.drive == 'B') && drives().free_space(where.drive, free_bytes) &&
      free_bytes < pc::floppy_cluster_bytes)
    return failed(ENOSPC, -1);
  return mkdir(where.host_path.c_str(), 0777) == 0 ? 0 : failed(errno, -1);
}

int dos_rmdir(const char* name) {
  if (!name || !*name) return failed(ENOENT, -1);
  pc::DosLocation where;
  if (int err = drives().resolve(name, where)) return failed(err, -1);
  if (!where.exists || !where.is_directory) return failed(ENOENT, -1);
  // The root and the current directory of a drive cannot be removed, nor
  // a directory that is not empty.
  const auto& current = drives().directory(where.drive);
  const bool is_current = where.components.size() <= current.size() &&
                          std::equal(where.components.begin(), where.components.end(), current.begin());
  if (where.components.empty() || is_current || where.read_only) return failed(EACCES, -1);
  return rmdir(where.host_path.c_str()) == 0 ? 0 : failed(errno, -1);
}

int dos_chdir(const char* name) {
  if (!name || !*name) return failed(ENOENT, -1);
  pc::DosLocation where;
  if (int err = drives().resolve(name, where)) return failed(err, -1);
  if (!where.exists || !where.is_directory) return failed(ENOENT, -1);
  drives().set_directory(where.drive, where.components, where.through_link);
  return 0;
}

char* dos_getcwd(char* buffer, int size) {
  // The current drive may be a floppy drive whose disk has been taken out.
  if (!drives().ready(drives().current())) return failed(EACCES);
  std::string cwd = std::string(1, drives().current()) + ":";
  const auto& components = drives().directory(0);
  if (components.empty()) cwd += '\\';
  for (const std::string& c : components) cwd += '\\' + c;
  cwd = pc::dos_upper(cwd);
  if (size <= 0 || cwd.size() + 1 > static_cast<size_t>(size)) return failed(ERANGE);
  if (!buffer) {
    buffer = static_cast<char*>(dos_malloc(static_cast<size_t>(size)));
    if (!buffer) return failed(ENOMEM);
  }
  std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  return buffer;
}
