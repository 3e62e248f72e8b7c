// A scratch directory mounted as drive C for the DOS file tests, and small
// helpers to put bytes on disk and read them back.
#pragma once
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos_files.h"
#include "pc/machine.h"
#include "tests/support/files.h"

namespace files_test {

inline std::string make_scratch_dir() { return support::make_scratch_dir("dosfiles"); }
using support::remove_tree;

// Runs `body` in a child process that a stuck call cannot keep for ever and
// returns what `body` returned, or 128 + the signal that ended the child.
inline int in_child(const std::function<int()>& body, unsigned timeout_s = 30) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(timeout_s);
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The unprivileged user a test runs as when it runs as root: nobody.
constexpr uid_t nobody_uid = 65534;
constexpr gid_t nobody_gid = 65534;

// In a child: gives up root for nobody (nothing to do when not root).
inline bool become_unprivileged() {
  if (geteuid() != 0) return true;
  return setgid(nobody_gid) == 0 && setuid(nobody_uid) == 0;
}

// The user the unprivileged child runs as.
inline uid_t unprivileged_uid() { return geteuid() == 0 ? nobody_uid : geteuid(); }
inline gid_t unprivileged_gid() { return geteuid() == 0 ? nobody_gid : getegid(); }

// A PID that no process has: a child's, once it has ended and been reaped.
inline pid_t ended_pid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

// Opens `name` in `mode` and closes it again: 0, or -1 when it does not
// open.
inline int open_call(const char* name, const char* mode) {
  FILE* f = dos_fopen(name, mode);
  if (!f) return -1;
  std::fclose(f);
  return 0;
}

// What `call` (0 for success) gives, with errno cleared before it: 0 when
// it succeeded, the errno it set when it failed, -1 when it failed without
// setting one.
inline int error_of(int (*call)()) {
  errno = 0;
  if (call() == 0) return 0;
  return errno ? errno : -1;
}

using support::entries;
using support::exists;
using support::read_file;
using support::write_file;

// Each test starts from a clean PC with a fresh directory as drive C.
class ScratchDrive {
 public:
  ScratchDrive() {
    dir = make_scratch_dir();
    pc::MachineOptions options;
    options.drives['C'] = dir;
    pc::machine().reset(options);
  }
  ~ScratchDrive() {
    pc::machine().reset();
    remove_tree(dir);
  }
  std::string path(const std::string& relative) const { return dir + "/" + relative; }
  std::string dir;
};

}  // namespace files_test
