// INSTALL in a real terminal under tmux, as a user without a display runs
// it: keys typed there (Backspace and Ctrl+F4 for the next disk included),
// each screen cleared by its mode set, the line editor's cursor moves on
// the terminal, and a complete installation at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/install/install_support.h"
#include "tests/support/child_process.h"
#include "tests/support/tmux_session.h"

namespace {

class InstallTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    root_ = install_test::make_scratch_dir();
    for (const char* d : {"C", "in"}) mkdir(path(d).c_str(), 0755);
    for (const char* f : {"hlsdac", "besthues"}) support::write_file(path("in/") + f, f);
    const support::RunResult made = support::run_program(
        std::string(BUILD_DIR) + "/tools/dist_disks",
        {"--out", root_, "--hlsdac", path("in/hlsdac"), "--besthues", path("in/besthues")}, root_);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  void TearDown() override {
    if (!root_.empty() && !HasFailure()) install_test::remove_tree(root_);
  }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  std::string root_;
};

TEST_F(InstallTerminal, CompleteInstallationTypedOnTheTerminal) {
  support::TmuxSession tmux("install_test", path("pane.txt"));
  const std::string command = "cd " + root_ +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY " BUILD_DIR
                              "/reelsmith-install --drive A=DISK1,DISK2 --drive C=C 2>err;"
                              " echo $? > status; sleep 60";
  ASSERT_TRUE(tmux.start(command));
  ASSERT_TRUE(tmux.wait_for("Enter your selection:")) << tmux.pane();
  ASSERT_TRUE(tmux.wait_for("?_")) << tmux.pane();
  tmux.send_text("1");
  tmux.send("Enter");

  // The drive screen replaced the banner; the default is edited in place.
  ASSERT_TRUE(tmux.wait_for("?_A")) << tmux.pane();
  EXPECT_EQ(tmux.pane().find("REELSMITH"), std::string::npos) << tmux.pane();
  tmux.send("BSpace");
  tmux.send_text("b");
  ASSERT_TRUE(tmux.wait_for("?_b")) << tmux.pane();
  tmux.send("BSpace");
  tmux.send_text("a");
  tmux.send("Enter");

  ASSERT_TRUE(tmux.wait_for("Enter path for Reelsmith")) << tmux.pane();
  EXPECT_EQ(tmux.pane().find("Enter a drive"), std::string::npos) << tmux.pane();
  tmux.send("Up");  // ignored
  tmux.send("Enter");
  ASSERT_TRUE(tmux.wait_for("Create it (Y/N)?")) << tmux.pane();
  tmux.send_text("y");
  ASSERT_TRUE(tmux.wait_for("Insert disk # 1 in drive 'A'")) << tmux.pane();
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for("Insert disk # 2 in drive 'A'")) << tmux.pane();
  tmux.send("C-F4");  // the next disk: the program never sees the key
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for("Have fun!")) << tmux.pane();
  tmux.send_text("x");
  ASSERT_TRUE(support::wait_for_file(path("status"))) << tmux.pane();
  EXPECT_EQ(support::read_file(path("status")), "0\n") << support::read_file(path("err"));
  EXPECT_NE(tmux.pane().find("INSTALL complete"), std::string::npos) << tmux.pane();

  EXPECT_EQ(install_test::tree_of(path("C/RV")), install_test::installed_tree(root_));
}

}  // namespace
