// Running build/tinta-palette in a scratch directory of its own, and
// reading what it wrote: its status, standard output and error, the files.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/palfile/files_fixture.h"
#include "tests/support/child_process.h"

namespace tool_test {

struct ToolRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

// Runs the tool with `args` in `dir`; it is killed after a minute, so a
// tool that hangs fails the test instead of stopping it.
inline ToolRun run_tool(const std::vector<std::string>& args, const std::string& dir) {
  const std::string program = std::string(BUILD_DIR) + "/tinta-palette";
  // The captured streams go to a directory of their own, so that `dir`
  // holds only what the tool wrote.
  char pattern[] = "/tmp/tool-run-XXXXXX";
  const std::string streams = mkdtemp(pattern) ? pattern : "/tmp";
  const std::string out_path = streams + "/out", err_path = streams + "/err";
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    support::redirect_standard_streams(out_path, err_path);
    alarm(60);
    execv(program.c_str(), support::argv_of(all).data());
    _exit(127);
  }
  ToolRun r;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = support::read_file(out_path);
  r.err = support::read_file(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  rmdir(streams.c_str());
  return r;
}

// Every entry of a directory with its bytes (for a file of more than a
// MiB, its size and time of change; a named pipe is not opened).
inline std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : support::entries(dir)) {
    const std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_size <= (1 << 20)) {
      files[name] = support::read_file(path);
    } else {
      files[name] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                    std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
  }
  return files;
}

// A scratch directory for one test, also usable as TINTA's drive C.
struct Scratch : palfile_test::ScratchDrive {
  ToolRun tool(const std::vector<std::string>& args) const { return run_tool(args, dir); }
};

// The "vga6" values of a JSON export, three a register, in order.
inline std::vector<int> vga6_of_json(const std::string& json) {
  std::vector<int> v;
  const std::regex triple("\"vga6\": \\[(\\d+), (\\d+), (\\d+)\\]");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), triple); it != std::sregex_iterator(); ++it)
    for (int i = 1; i <= 3; ++i) v.push_back(std::stoi((*it)[i]));
  return v;
}

// A readable test name from a label.
inline std::string name_of(const std::string& label) {
  std::string name;
  for (char c : label) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace tool_test
