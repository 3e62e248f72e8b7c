// The whole story on the Reelsmith PC, as a user of the time lived it, in
// one key script on the headless host: disk 1 in drive A, A: and INSTALL at
// the prompt, the disk changed when asked, then C:, CD \RV, TINTA, Q and
// EXIT; the installed tree, the commands and programs in the trace, the
// screen at the end and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/catalogue_listing.h"
#include "tests/install/install_support.h"
#include "tests/support/child_process.h"
#include "tests/support/tmux_session.h"
#include "tests/support/trace_lines.h"

namespace {

class PcStory : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = install_test::make_scratch_dir();
    mkdir(path("C").c_str(), 0755);
    support::write_file(path("hlsdac"), "HLSDAC module");
    support::write_file(path("besthues"), "BESTHUES library\r\n");
    const support::RunResult made = support::run_program(
        std::string(BUILD_DIR) + "/tools/dist_disks",
        {"--out", root_, "--hlsdac", path("hlsdac"), "--besthues", path("besthues")}, root_);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  void TearDown() override {
    if (!HasFailure()) install_test::remove_tree(root_);
  }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  support::RunResult run(const std::string& keys, const std::string& disks) {
    support::write_file(path("keys.txt"), keys);
    return support::run_program(
        "/usr/bin/timeout",
        {"--kill-after=5", "120", std::string(BUILD_DIR) + "/reelsmith-pc", "--headless", "--keys",
         "keys.txt", "--trace", "trace.jsonl", "--screen", "screen.txt", "--drive=A=" + disks, "--drive=C=C"},
        root_);
  }
  std::vector<std::string> events(const std::string& ev, const std::string& field) const {
    std::vector<std::string> out;
    for (const std::string& line : support::read_lines(path("trace.jsonl")))
      if (support::text_field(line, "ev") == ev) out.push_back(support::text_field(line, field));
    return out;
  }

  // What the story leaves: the installed tree, the commands in the trace,
  // the editor's modes, the screen and the status.
  void check_story(const support::RunResult& r) const {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(install_test::tree_of(path("C/RV")), install_test::installed_tree(root_));
    EXPECT_EQ(support::read_file(path("C/RV/TINTA.EXE")), support::read_file(path("DISK1/TINTA.EXE")));
    // The typed lines and, between them, the installer's copies.
    std::vector<std::string> commands = {"a:", "install", "C:"};
    for (const CatalogueEntry& e : catalogue_entries())
      if (!e.directory) commands.push_back("copy A:\\" + e.path + " > C:\\RV\\RVTMP");
    for (const char* typed : {"c:", "cd \\rv", "tinta", "exit"}) commands.push_back(typed);
    EXPECT_EQ(events("command", "command"), commands);
    // After TINTA was typed: the editor's test of the graphics mode, its
    // banner in the text mode, the editor itself, the text mode that Q
    // leaves, and the PC's end with status 0.
    std::vector<std::string> after;
    bool started = false;
    for (const std::string& line : support::read_lines(path("trace.jsonl"))) {
      const std::string ev = support::text_field(line, "ev");
      if (ev == "command") started = support::text_field(line, "command") == "tinta";
      if (started && ev == "mode")
        after.push_back("mode " + std::to_string(support::number_field(line, "mode")));
      if (ev == "exit") after.push_back("exit " + std::to_string(support::number_field(line, "status", -1)));
    }
    EXPECT_EQ(after, (std::vector<std::string>{"mode 18", "mode 3", "mode 18", "mode 3", "exit 0"}));
    EXPECT_NE(r.out.find("INSTALL complete\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("C:\\RV>tinta\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 13), "\nC:\\RV>exit\r\n");
    // The screen that Q cleared, with the prompt again and EXIT.
    EXPECT_EQ(support::read_file(path("screen.txt")).substr(0, 16), "\nC:\\RV>exit\n\n\n\n\n");
  }

  std::string root_;
};

// At the prompt: to drive A, the installer (complete installation, drive A,
// C:\RV created, disk 1, Ctrl+F4 for disk 2, the completion screen), then
// to the installed tree and the editor, which Q ends.
const std::string story_keys =
    "a:<Enter>install<Enter>"
    "1<Enter><Enter><Enter>yx<disk A>xx"
    "c:<Enter>cd \\rv<Enter>tinta<Enter>q"
    "exit<Enter>";

TEST_F(PcStory, InstallFromTheDisksThenRunTheEditor) { check_story(run(story_keys, "DISK1,DISK2")); }

TEST_F(PcStory, ADiskTakenOutLeavesTheCurrentDriveNoLongerValid) {
  // Disk 1 out, disk 2 in, then the drive empty.
  const support::RunResult r = run("a:<Enter><disk A><disk A>dir<Enter>c:<Enter>exit<Enter>", "DISK1,DISK2");
  EXPECT_EQ(r.status, 0) << r.err;
  // The prompt before the change still named the drive; the one after
  // says it is gone.
  EXPECT_NE(r.out.find("A:\\>dir\r\nNot ready reading drive A\n\nCurrent drive is no longer valid>c:\r\n\n"
                       "C:\\>exit"),
            std::string::npos)
      << r.out;
}

TEST_F(PcStory, ThePromptInATerminal) {
  if (!support::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  support::TmuxSession tmux("pc_story", path("pane.txt"));
  ASSERT_TRUE(
      tmux.start("cd " + root_ + "; env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(BUILD_DIR) +
                 "/reelsmith-pc --drive A=DISK1,DISK2 --drive C=C 2>err.txt; echo \\$? > status; sleep 60"));
  ASSERT_TRUE(tmux.wait_for("C:\\>")) << tmux.pane();
  tmux.send_text("a:");
  tmux.send("Enter");
  tmux.send_text("dir /w");
  tmux.send("Enter");
  ASSERT_TRUE(tmux.wait_for("INSTALL.EXE")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("[LINKABLE]"), std::string::npos) << tmux.pane();
  // A file's escape sequences are shown, never taken by the terminal: the
  // screen is not cleared, the title not set.
  support::write_file(path("C/EVIL.TXT"), "shown\x1b]2;INJECTED\x07\x1b[2Jafter\r\n");
  tmux.send_text("type c:evil.txt");
  tmux.send("Enter");
  ASSERT_TRUE(tmux.wait_for("[2Jafter")) << tmux.pane();
  EXPECT_NE(tmux.pane().find("]2;INJECTED"), std::string::npos) << tmux.pane();
  EXPECT_NE(tmux.pane().find("[LINKABLE]"), std::string::npos) << tmux.pane();
  tmux.send_text("exit");
  tmux.send("Enter");
  ASSERT_TRUE(support::wait_for_file(path("status"))) << tmux.pane();
  EXPECT_EQ(support::read_file(path("status")), "0\n") << support::read_file(path("err.txt"));
}

TEST_F(PcStory, InstallFromTheDiskImagesThenRunTheEditor) {
  check_story(run(story_keys, "DISK1.IMG,DISK2.IMG"));
}

}  // namespace
