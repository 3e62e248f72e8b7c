// The terminal host end to end in tmux: with no display the program runs on
// the terminal, takes keys typed there (cursor keys included), and a text
// mode set clears the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host_support.h"

namespace {

class TmuxSession {
 public:
  explicit TmuxSession(const host_test::ScratchDir& dir) : socket_("host_test_" + std::to_string(::getpid())), dir_(dir) {}
  ~TmuxSession() { tmux("kill-server"); }

  int tmux(const std::string& args) {
    return std::system(("tmux -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
  }
  std::string pane() {
    const std::string file = dir_.file("pane.txt");
    std::system(("tmux -L " + socket_ + " capture-pane -p -t t > " + file + " 2>/dev/null").c_str());
    return host_test::read_file(file);
  }
  // Waits (generously: the machine may be loaded) until the pane shows `text`.
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 400; ++i) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_for_file(const std::string& path) {
    for (int i = 0; i < 400; ++i) {
      if (host_test::fs::exists(path) && !host_test::read_file(path).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
  const host_test::ScratchDir& dir_;
};

TEST(TerminalRun, KeysTypedOnTheTerminalReachTheProgram) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  host_test::ScratchDir dir;
  TmuxSession tmux(dir);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " TEST_PROGRAM_DIR "/keybeep 2>" + dir.file("err") +
                              "; echo $? > " + dir.file("status") + "; sleep 60";
  ASSERT_EQ(tmux.tmux("new-session -d -s t -x 100 -y 30 \"" + command + "\""), 0);
  ASSERT_TRUE(tmux.wait_for("keybeep ready")) << tmux.pane();
  tmux.tmux("send-keys -t t a");
  tmux.tmux("send-keys -t t Up");
  ASSERT_TRUE(tmux.wait_for("key 72 ext")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("key 97"), std::string::npos);
  // 't' sets the text mode: the terminal is cleared and its cursor homed.
  tmux.tmux("send-keys -t t t");
  tmux.tmux("send-keys -t t q");
  ASSERT_TRUE(tmux.wait_for_file(dir.file("status")));
  EXPECT_EQ(host_test::read_file(dir.file("status")), "0\n");
  // What came before the clear is gone; what came after starts at the top.
  const std::string pane = tmux.pane();
  EXPECT_EQ(pane.find("keybeep ready"), std::string::npos) << pane;
  EXPECT_EQ(pane.rfind("key 113\nbye\n", 0), 0u) << pane;
  const std::string err = host_test::read_file(dir.file("err"));
  EXPECT_NE(err.find("no display found"), std::string::npos) << err;
}

}  // namespace
