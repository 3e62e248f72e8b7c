// Programs the benchmarks run as processes of their own, as a user runs
// them: started with their environment and directory, watched through
// /proc (processor time, resident memory, how often they woke), ended.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { stop(); }

  // Starts `args` (args[0] a path) in `dir` with `env` added to this
  // process's environment, its output and errors into `log` ("" for
  // /dev/null). False when it could not be started.
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
             const std::string& dir = ".", const std::string& log = "");
  // Ends it (SIGTERM, then SIGKILL) and waits for it.
  void stop();
  bool running();
  pid_t pid() const { return pid_; }

  // Processor time it has used, in ns (its main thread and the others).
  long long cpu_ns() const;
  // Its resident memory, in KiB.
  long resident_kib() const;
  // How often it has given up the processor to wait: its wake-ups.
  long long waits() const;

 private:
  pid_t pid_ = -1;
};

struct Finished {
  double wall_s = 0, cpu_s = 0;
  int status = -1;
};

// Runs `args` in `dir` to its end with its output thrown away.
Finished run_to_end(const std::vector<std::string>& args, const std::string& dir);

}  // namespace bench
