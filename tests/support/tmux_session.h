// A program run in a real terminal: a tmux server of its own (named after
// the test process, so tests run side by side), keys sent as a user types
// them, and the screen read back.
#pragma once
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/files.h"

namespace support {

class TmuxSession {
 public:
  // `name` tells sessions of one test process apart; `scratch` is a file
  // the pane is read through.
  TmuxSession(const std::string& name, std::string scratch)
      : socket_(name + "_" + std::to_string(::getpid())), scratch_(std::move(scratch)) {}
  ~TmuxSession() { tmux("kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  // Runs tmux with `args` on this session's server; its exit status.
  int tmux(const std::string& args) {
    return std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
  }
  // Starts `command` (a shell command line) in a window of `columns` x `rows`.
  bool start(const std::string& command, int columns = 80, int rows = 25) {
    return tmux("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " \"" +
                command + "\"") == 0;
  }
  // Types `keys` as tmux names them ("Enter", "BSpace", "C-c", or text).
  void send(const std::string& keys) { tmux("send-keys -t t " + keys); }
  void send_text(const std::string& text) { tmux("send-keys -t t -l '" + text + "'"); }

  std::string pane() {
    std::system(("tmux -L " + socket_ + " capture-pane -p -t t > " + scratch_ + " 2>/dev/null").c_str());
    return read_file(scratch_);
  }
  // Waits (generously: the machine may be loaded) until the pane shows `text`.
  bool wait_for(const std::string& text, int tries = 600) {
    for (int i = 0; i < tries; ++i) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
  std::string scratch_;
};

// Waits until `path` holds something.
inline bool wait_for_file(const std::string& path, int tries = 600) {
  for (int i = 0; i < tries; ++i) {
    if (!read_file(path).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace support
