// The terminal host end to end in tmux: with no display the program runs on
// the terminal, takes keys typed there (cursor, editing and function keys
// decoded, Ctrl+F4 kept for the disk change), a text mode set clears the
// terminal, and every end, by a signal too, leaves the terminal as it was.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host_support.h"

namespace {

class TmuxSession {
 public:
  explicit TmuxSession(const host_test::ScratchDir& dir)
      : socket_("host_test_" + std::to_string(::getpid())), dir_(dir) {}
  ~TmuxSession() { tmux("kill-server"); }

  int tmux(const std::string& args) {
    return std::system(("tmux -u -L " + socket_ + " " + args + " >/dev/null 2>&1").c_str());
  }
  // The standard output of a tmux command, and of a shell command.
  std::string output(const std::string& args) { return shell_output("tmux -u -L " + socket_ + " " + args); }
  std::string shell_output(const std::string& command) {
    const std::string file = dir_.file("output.txt");
    std::system((command + " > " + file + " 2>/dev/null").c_str());
    return host_test::read_file(file);
  }
  std::string pane() { return output("capture-pane -p -t t"); }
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

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Waits until the file at `path` holds `text`.
bool wait_for_line(const std::string& path, const std::string& text) {
  for (int i = 0; i < 400; ++i) {
    if (host_test::read_file(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

TEST(TerminalRun, KeysTypedOnTheTerminalReachTheProgram) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  host_test::ScratchDir dir;
  TmuxSession tmux(dir);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " TEST_PROGRAM_DIR "/keybeep 2>" +
                              dir.file("err") + "; echo \\$? > " + dir.file("status") + "; sleep 60";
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
  // The note that there is no display, once before the program and once
  // after it, as the program's screens wiped the first.
  const std::string err = host_test::read_file(dir.file("err"));
  const size_t first = err.find("no display found");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_NE(err.find("no display found", first + 1), std::string::npos) << err;
}

// Starts keybeep in a fresh tmux pane (a UTF-8 terminal) with `options`,
// and with LC_ALL set to `locale` when one is given, noting its PID; once
// it has ended, the pane's shell writes the terminal's settings (stty -a)
// and the exit status into the scratch directory.
class KeybeepPane {
 public:
  KeybeepPane(const host_test::ScratchDir& dir, const std::string& options, const std::string& locale = "")
      : dir_(dir), tmux_(dir) {
    const std::string inner =
        "echo \\$\\$ > " + dir.file("pid") + "; exec " TEST_PROGRAM_DIR "/keybeep " + options;
    const std::string command =
        "ulimit -c 0; cd " + dir.path().string() + "; env -u DISPLAY -u WAYLAND_DISPLAY " +
        (locale.empty() ? "" : "LC_ALL=" + locale + " ") + "sh -c '" + inner + "' 2>" + dir.file("err") +
        "; echo \\$? > " + dir.file("status.tmp") + "; stty -a > " + dir.file("stty") + "; mv " +
        dir.file("status.tmp") + " " + dir.file("status") + "; sleep 60";
    started_ = tmux_.tmux("new-session -d -s t -x 100 -y 30 \"" + command + "\"") == 0;
  }
  // Waits until keybeep runs, ready for keys, with the terminal raw.
  testing::AssertionResult ready() {
    if (!started_) return testing::AssertionFailure() << "the tmux session did not start";
    if (!tmux_.wait_for("keybeep ready")) return testing::AssertionFailure() << tmux_.pane();
    if (!wait_for_settings(true)) return testing::AssertionFailure() << "not raw: " << settings();
    return testing::AssertionSuccess();
  }
  TmuxSession& tmux() { return tmux_; }
  int pid() { return std::atoi(host_test::read_file(dir_.file("pid")).c_str()); }
  // The settings of the pane's terminal now, as stty shows them.
  std::string settings() {
    const std::string tty = tmux_.output("display -p -t t '#{pane_tty}'");
    return tmux_.shell_output("stty -a -F " + tty.substr(0, tty.find('\n')));
  }
  bool wait_for_settings(bool raw) {
    for (int i = 0; i < 400; ++i) {
      if (is_raw(settings()) == raw) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  static bool is_raw(const std::string& stty) {
    return stty.find("-icanon") != std::string::npos && stty.find("-echo ") != std::string::npos;
  }

 private:
  const host_test::ScratchDir& dir_;
  TmuxSession tmux_;
  bool started_ = false;
};

struct TmuxKeyCase {
  const char* keys;      // tmux send-keys names
  const char* expected;  // what keybeep prints for them
};

TEST(TerminalRun, TheTerminalsKeysAreDecoded) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  host_test::ScratchDir dir;
  KeybeepPane pane(dir, "");
  ASSERT_TRUE(pane.ready());
  const TmuxKeyCase cases[] = {
      {"Up", "key 72 ext"},   {"Down", "key 80 ext"}, {"Left", "key 75 ext"},   {"Right", "key 77 ext"},
      {"Home", "key 71 ext"}, {"End", "key 79 ext"},  {"PageUp", "key 73 ext"}, {"DC", "key 83 ext"},
      {"F1", "key 59 ext"},   {"F4", "key 62 ext"},   {"F10", "key 68 ext"},    {"F12", "key 134 ext"},
      {"BSpace", "key 8"},    {"Enter", "key 13"},    {"Escape", "key 27"},
  };
  for (const TmuxKeyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    pane.tmux().tmux(std::string("send-keys -t t ") + c.keys);
    // A marker after each key, so each key's line is told apart.
    pane.tmux().tmux("send-keys -t t x");
    EXPECT_TRUE(pane.tmux().wait_for(std::string(c.expected) + "\nkey 120\n")) << pane.tmux().pane();
  }
  pane.tmux().tmux("send-keys -t t q");
  ASSERT_TRUE(pane.tmux().wait_for_file(dir.file("status")));
  EXPECT_EQ(host_test::read_file(dir.file("status")), "0\n");
  EXPECT_FALSE(KeybeepPane::is_raw(host_test::read_file(dir.file("stty"))));
}

// The PC's characters are code page 437: on a UTF-8 terminal what is typed
// arrives as code page bytes and the console's bytes show as their glyphs;
// under another locale bytes go through as they are.
struct LocaleCase {
  const char* name;
  const char* locale;
  const char* typed;  // bytes sent to the pane as they are
  const char* shown;  // what the pane then shows
};

class TerminalLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(TerminalLocale, TypedCharactersTravelAsTheLocaleHasThem) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const LocaleCase& c = GetParam();
  host_test::ScratchDir dir;
  KeybeepPane pane(dir, "", c.locale);
  ASSERT_TRUE(pane.ready());
  pane.tmux().tmux(std::string("send-keys -t t -l '") + c.typed + "'");
  EXPECT_TRUE(pane.tmux().wait_for(c.shown)) << pane.tmux().pane();
  pane.tmux().tmux("send-keys -t t q");
  ASSERT_TRUE(pane.tmux().wait_for_file(dir.file("status")));
  EXPECT_EQ(host_test::read_file(dir.file("status")), "0\n");
}

INSTANTIATE_TEST_SUITE_P(Locales, TerminalLocale,
                         testing::Values(
                             // e acute, alpha, a box corner: their code page bytes, shown as glyphs.
                             LocaleCase{"Utf8", "C.UTF-8", "\xC3\xA9\xCE\xB1\xE2\x95\x94",
                                        "key 130 \xC3\xA9\nkey 224 \xCE\xB1\nkey 201 \xE2\x95\x94\n"},
                             // Each byte a key of its own; the lone bytes show as nothing on the pane.
                             LocaleCase{"OtherThanUtf8", "C", "\xC3\xA9", "key 195\nkey 169\n"}),
                         [](const testing::TestParamInfo<LocaleCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TerminalRun, CtrlF4ChangesTheDiskAndTypesNothing) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  host_test::ScratchDir dir;
  host_test::fs::create_directories(dir.path() / "d1");
  host_test::fs::create_directories(dir.path() / "d2");
  KeybeepPane pane(dir, "--drive A=d1,d2 --trace t.jsonl");
  ASSERT_TRUE(pane.ready());
  // The disk changes when the key is pressed; typed one after another the
  // keys show that order in the trace.
  pane.tmux().tmux("send-keys -t t a");
  ASSERT_TRUE(pane.tmux().wait_for("key 97")) << pane.tmux().pane();
  pane.tmux().tmux("send-keys -t t C-F4");
  ASSERT_TRUE(wait_for_line(dir.file("t.jsonl"), "\"ev\":\"disk\""));
  pane.tmux().tmux("send-keys -t t b q");
  ASSERT_TRUE(pane.tmux().wait_for_file(dir.file("status")));
  EXPECT_EQ(host_test::read_file(dir.file("status")), "0\n") << host_test::read_file(dir.file("err"));
  bool ok = false;
  std::vector<std::string> seen;
  for (const auto& e : host_test::read_trace(dir.file("t.jsonl"), ok)) {
    if (e.ev() == "disk") seen.push_back(e.get("drive") + e.get("disk"));
    if (e.ev() == "key") seen.push_back(e.get("code"));
  }
  ASSERT_TRUE(ok);
  EXPECT_EQ(seen, (std::vector<std::string>{"97", "A2", "98", "113"}));
}

TEST(TerminalRun, TheTitleNamesTheDiskKeyAndTheDiskPutIn) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  host_test::ScratchDir dir;
  host_test::fs::create_directories(dir.path() / "d1");
  host_test::fs::create_directories(dir.path() / "d2");
  KeybeepPane pane(dir, "--drive A=d1,d2");
  ASSERT_TRUE(pane.ready());
  // The pane's title, as the program set it with OSC 2.
  auto title_becomes = [&](const std::string& title) {
    std::string seen;
    for (int i = 0; i < 400; ++i) {
      seen = pane.tmux().output("display -p -t t '#{pane_title}'");
      if (seen == title + "\n") return testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return testing::AssertionFailure() << "the title is " << seen;
  };
  EXPECT_TRUE(title_becomes("KEYBEEP  Ctrl+F4: next disk"));
  pane.tmux().tmux("send-keys -t t C-F4");
  EXPECT_TRUE(title_becomes("KEYBEEP  A: d2, 2 of 2"));
  // A few seconds later, the key again.
  EXPECT_TRUE(title_becomes("KEYBEEP  Ctrl+F4: next disk"));
  pane.tmux().tmux("send-keys -t t q");
  ASSERT_TRUE(pane.tmux().wait_for_file(dir.file("status")));
}

struct SignalCase {
  const char* name;
  int sig;
};

class TerminalSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(TerminalSignal, EndingTheProgramPutsTheTerminalBack) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  host_test::ScratchDir dir;
  KeybeepPane pane(dir, "");
  ASSERT_TRUE(pane.ready());
  ASSERT_GT(pane.pid(), 0);
  ASSERT_EQ(::kill(pane.pid(), GetParam().sig), 0);
  ASSERT_TRUE(pane.tmux().wait_for_file(dir.file("status")));
  // Ended by the signal, as the shell reports it: 128 + its number.
  EXPECT_EQ(host_test::read_file(dir.file("status")), std::to_string(128 + GetParam().sig) + "\n");
  const std::string stty = host_test::read_file(dir.file("stty"));
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP},
                                         SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGUSR1", SIGUSR1},
                                         SignalCase{"SIGSEGV", SIGSEGV}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TerminalRun, AStopPutsTheTerminalBackAndContinuingTakesItAgain) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  host_test::ScratchDir dir;
  KeybeepPane pane(dir, "");
  ASSERT_TRUE(pane.ready());
  ASSERT_EQ(::kill(pane.pid(), SIGTSTP), 0);
  EXPECT_TRUE(pane.wait_for_settings(false)) << pane.settings();
  ASSERT_EQ(::kill(pane.pid(), SIGCONT), 0);
  EXPECT_TRUE(pane.wait_for_settings(true)) << pane.settings();
  pane.tmux().tmux("send-keys -t t a q");
  ASSERT_TRUE(pane.tmux().wait_for_file(dir.file("status")));
  EXPECT_EQ(host_test::read_file(dir.file("status")), "0\n");
  EXPECT_NE(pane.tmux().pane().find("key 97\nkey 113\nbye"), std::string::npos) << pane.tmux().pane();
}

}  // namespace
