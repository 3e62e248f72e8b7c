// The benchmarks' child processes, and what /proc says of them.
#include "bench/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// Spawns programs with posix_spawn, reads their cost out of /proc and reaps them. In ChildProcess
// every method works through pid_, which is positive from a successful start until the child is
// reaped and -1 otherwise. run_to_end keeps no such state: it spawns, blocks and returns the
// figures of that one run.
extern char** environ;

namespace bench {
namespace {

// The pointers lead into the strings' own storage, so `strings` must outlive the spawn call
// unchanged. The closing null ends the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// The threads of process `pid`, each as its /proc/PID/task/TID path.
std::vector<std::string> tasks(pid_t pid) {
  std::vector<std::string> out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  // A process already gone has no such directory; the list is then empty and the sums made from it
  // are 0.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') out.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  return out;
}

}  // namespace

bool ChildProcess::start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::string& dir, const std::string& log) {
  stop();
  std::vector<std::string> argv = args, envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (const std::string& e : env) {
    // The name keeps its '=', so "A=1" displaces "A=0" but leaves "AB=2" alone.
    const std::string name = e.substr(0, e.find('=') + 1);
    for (std::string& old : envp)
      if (old.compare(0, name.size(), name) == 0) old.clear();
    envp.push_back(e);
  }
  std::vector<std::string> kept;
  for (const std::string& e : envp)
    if (!e.empty()) kept.push_back(e);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = log.empty() ? "/dev/null" : log;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Comes after the log is opened, so a relative log path counts from the caller's directory,
  // while a relative args[0] is looked up in `dir`.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  const int failed =
      posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers(argv).data(), pointers(kept).data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) pid_ = -1;
  return pid_ > 0;
}

bool ChildProcess::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // This waitpid has reaped the child and its number may be reused, so it is forgotten before
    // any later kill.
    pid_ = -1;
    return false;
  }
  return true;
}

void ChildProcess::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Up to 50 sleeps of 20 ms, about one second of grace; running() reaps the child and sets pid_
  // to -1 if it ends in that time.
  for (int i = 0; i < 50 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

long long ChildProcess::cpu_ns() const {
  long long total = 0;
  // Threads that have already ended are no longer listed, so their time is missing from the sum.
  for (const std::string& task : tasks(pid_)) {
    std::ifstream in(task + "/schedstat");
    long long ns = 0;
    if (in >> ns) total += ns;
  }
  return total;
}

long ChildProcess::resident_kib() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

long long ChildProcess::waits() const {
  long long total = 0;
  for (const std::string& task : tasks(pid_)) {
    std::ifstream in(task + "/status");
    std::string line;
    // Matching only at the line's start keeps out "nonvoluntary_ctxt_switches:"; the label is 24
    // characters long.
    while (std::getline(in, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stoll(line.substr(24));
  }
  return total;
}

Finished run_to_end(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv = args;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  Finished ran;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers(argv).data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    // wait4 fills in the usage of this child, not a total over all children; user 1.6 s and system
    // 0.7 s give cpu_s 2.3.
    wait4(pid, &status, 0, &usage);
    // The raw wait status: exit code 1 reads as 256, and -1 remains if the spawn failed.
    ran.status = status;
    ran.cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  ran.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return ran;
}

}  // namespace bench
