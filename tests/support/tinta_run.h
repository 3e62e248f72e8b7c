// Runs TINTA headless as a child process on a scratch directory mounted as
// drive C, with a key script, and reads back its trace: the keys it took,
// the tones, the DAC writes and the files it opened.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/trace_lines.h"

namespace tinta_run {

struct Event {
  std::string ev;
  std::string op, name;              // file
  int code = 0, ext = 0;             // key
  int reg = 0, r = 0, g = 0, b = 0;  // dac
};

struct Run {
  int status = -1;  // exit status, or -signal
  std::vector<Event> events;

  std::vector<Event> of(const std::string& ev) const { return support::events_of(events, ev); }
  // For each key the program took: how many tone events followed it before
  // the next key.
  std::vector<int> tones_after_keys() const {
    std::vector<int> counts;
    for (const Event& e : events) {
      if (e.ev == "key")
        counts.push_back(0);
      else if (e.ev == "tone" && !counts.empty())
        ++counts.back();
    }
    return counts;
  }
  // The DAC writes after the key number `key` (counted from 0) and before
  // the next key.
  std::vector<Event> dac_after_key(size_t key) const {
    std::vector<Event> out;
    size_t seen = 0;
    bool in = false;
    for (const Event& e : events) {
      if (e.ev == "key") {
        in = seen == key;
        ++seen;
      } else if (in && e.ev == "dac") {
        out.push_back(e);
      }
    }
    return out;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const Event& e : of("file")) out.push_back(e.op + " " + e.name);
    return out;
  }
};

inline std::vector<Event> read_trace(const std::string& path) {
  std::vector<Event> events;
  for (const std::string& line : support::read_lines(path)) {
    Event e;
    e.ev = support::text_field(line, "ev");
    e.op = support::text_field(line, "op");
    e.name = support::text_field(line, "name");
    auto number = [&](const char* key) { return static_cast<int>(support::number_field(line, key)); };
    e.code = number("code");
    e.ext = number("ext");
    e.reg = number("reg");
    e.r = number("r");
    e.g = number("g");
    e.b = number("b");
    events.push_back(e);
  }
  return events;
}

struct Options {
  // Run as this unprivileged user (when the tests run as root).
  bool as_nobody = false;
  // Largest file the program may write, 0 for no limit.
  long file_size_limit = 0;
  // Called in the parent while the program runs; returns true to kill it
  // with SIGKILL at once.
  std::function<bool()> kill_when;
  // More machine options, e.g. {"--screen", FILE}.
  std::vector<std::string> extra_args;
};

inline std::string scratch_dir() { return support::make_scratch_dir("palfile"); }

// A started run of TINTA.
struct Started {
  pid_t child = -1;
  std::string trace_dir, trace;
};

// Starts TINTA on `drive` with `keys` typed in order.
inline Started start_tinta(const std::string& drive, const std::string& keys, const Options& options = {}) {
  Started s;
  s.trace_dir = scratch_dir();
  chmod(s.trace_dir.c_str(), 0777);
  s.trace = s.trace_dir + "/trace.jsonl";
  std::string tinta = std::string(BUILD_DIR) + "/tinta";
  std::string drive_option = "C=" + drive;
  std::vector<std::string> args = {tinta,     "--headless", "--mute", "--drive", drive_option,
                                   "--trace", s.trace,      "--type", keys};
  args.insert(args.end(), options.extra_args.begin(), options.extra_args.end());
  std::vector<char*> argv = support::argv_of(args);
  s.child = fork();
  if (s.child == 0) {
    support::redirect_standard_streams("/dev/null", "/dev/null");
    alarm(120);  // never outlives a stuck test
    if (options.file_size_limit > 0) {
      // As a user's `ulimit -f` sets it: SIGXFSZ keeps its default action,
      // which ends the process unless the program ignores it.
      struct rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                             static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.as_nobody && geteuid() == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    }
    execv(tinta.c_str(), argv.data());
    _exit(98);
  }
  return s;
}

// Waits for a started run to end (or kills it when `kill_when` says so).
inline Run finish_tinta(const Started& s, const std::function<bool()>& kill_when = {}) {
  Run run;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(s.child, &status, kill_when ? WNOHANG : 0);
    if (done == s.child || done < 0) break;
    if (kill_when && kill_when()) {
      kill(s.child, SIGKILL);
      waitpid(s.child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  run.events = read_trace(s.trace);
  unlink(s.trace.c_str());
  rmdir(s.trace_dir.c_str());
  return run;
}

inline Run run_tinta(const std::string& drive, const std::string& keys, const Options& options = {}) {
  return finish_tinta(start_tinta(drive, keys, options), options.kill_when);
}

}  // namespace tinta_run
