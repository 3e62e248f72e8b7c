// The drives of a desktop start: the user's data directory as drive C, made
// on the first start with a copy of the sample library, and the shipped
// distribution disks in drive A.
#include "host/desktop_drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/bounded_read.h"

namespace host {
namespace {

// The sample library is a few kilobytes; anything far larger is not it.
constexpr size_t most_library_bytes = 1 << 20;

// Makes `dir` and the directories above it that are missing; the ones
// made for the data directory's parents are private, as the base
// directory rules ask.
bool make_directories(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  const fs::path parent = fs::path(dir).parent_path();
  if (!parent.empty() && parent != dir && !make_directories(parent.string(), error)) return false;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make the directory " + dir + ": " + std::strerror(errno);
    return false;
  }
  if (!fs::is_directory(dir, ec)) {
    error = dir + " is not a directory";
    return false;
  }
  return true;
}

// Copies `from` to `to` when `to` does not exist: the bytes go to a hidden
// file beside it that is linked in under the name only when written and
// synced, so that `to` is never half a library and never replaces one that
// appeared meanwhile.
bool copy_when_absent(const std::string& from, const std::string& to, std::string& error) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) {
    error = "cannot read " + from + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::string bytes;
  int read_error = ::fstat(in, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EINVAL : 0;
  if (!read_error) read_error = read_to_end(in, most_library_bytes, bytes);
  ::close(in);
  if (read_error) {
    error = "cannot read " + from + ": " + std::strerror(read_error);
    return false;
  }
  // The hidden name is made here rather than by mkstemp so that the copy
  // gets the permissions the user's umask gives a new file.
  const size_t slash = to.rfind('/');
  std::string temporary;
  int out = -1;
  for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
    temporary = to.substr(0, slash + 1) + "." + to.substr(slash + 1) + "." + std::to_string(::getpid()) +
                "." + std::to_string(attempt);
    out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0 && errno != EEXIST) break;
  }
  if (out < 0) {
    error = "cannot write in " + to.substr(0, slash) + ": " + std::strerror(errno);
    return false;
  }
  int write_error = 0;
  for (size_t done = 0; done < bytes.size() && !write_error;) {
    const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (errno != EINTR)
      write_error = errno;
  }
  if (!write_error && ::fsync(out) != 0) write_error = errno;
  if (::close(out) != 0 && !write_error) write_error = errno;
  if (!write_error && ::link(temporary.c_str(), to.c_str()) != 0 && errno != EEXIST) write_error = errno;
  ::unlink(temporary.c_str());
  if (write_error) {
    error = "cannot write " + to + ": " + std::strerror(write_error);
    return false;
  }
  return true;
}

}  // namespace

bool user_data_directory(std::string& dir, std::string& error) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && data_home[0] == '/') {
    dir = std::string(data_home) + "/reelsmith";
    return true;
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    error = "--desktop: neither XDG_DATA_HOME nor HOME names a directory for drive C";
    return false;
  }
  dir = std::string(home) + "/.local/share/reelsmith";
  return true;
}

bool prepare_user_drive(const std::string& dir, const std::string& data_dir, std::string& note,
                        std::string& error) {
  if (!make_directories(dir, error)) {
    error = "--desktop: " + error;
    return false;
  }
  const std::string library = dir + "/BESTHUES";
  struct stat st {};
  if (::lstat(library.c_str(), &st) == 0 || errno != ENOENT) return true;
  std::string copy_error;
  if (data_dir.empty())
    note = "the sample library BESTHUES was not found beside the program, so drive C has none";
  else if (!copy_when_absent(data_dir + "/BESTHUES", library, copy_error))
    note = "the sample library was not copied to drive C: " + copy_error;
  return true;
}

bool apply_desktop_drives(pc::MachineOptions& machine, const std::string& data_dir,
                          const std::string& disks_dir, std::string& note, std::string& error) {
  if (!machine.drives.count('C')) {
    std::string dir;
    if (!user_data_directory(dir, error) || !prepare_user_drive(dir, data_dir, note, error)) return false;
    machine.drives['C'] = dir;
  }
  std::vector<std::string>& disks = machine.floppy_disks[0];
  if (disks.empty() && !disks_dir.empty()) {
    namespace fs = std::filesystem;
    for (int n = 1;; ++n) {
      const std::string disk = disks_dir + "/DISK" + std::to_string(n);
      std::error_code ec;
      if (!fs::is_directory(disk, ec)) break;
      disks.push_back(disk);
    }
  }
  return true;
}

}  // namespace host
