// Running a built program as a child process: its argument vector, its
// standard streams pointed at files, and a whole run in a directory with
// what it printed read back.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace support {

// Pointers into `args` for execv/execvp, ended by a null. `args` must
// outlive the result.
inline std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// In a child before exec: standard input from /dev/null, standard output
// and error into the given files (created or emptied).
inline void redirect_standard_streams(const std::string& out_path, const std::string& err_path) {
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
}

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

// Runs `program` with `args` in `dir`, standard input from /dev/null,
// standard output and error captured.
inline RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                             const std::string& dir) {
  const std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    redirect_standard_streams(out_path, err_path);
    ::execv(program.c_str(), argv_of(all).data());
    ::_exit(127);
  }
  RunResult r;
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return r;
}

}  // namespace support
