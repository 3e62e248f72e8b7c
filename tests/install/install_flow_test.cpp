// The installer's flow inside one test process: the message routine, and a
// disk taken out of the drive while the files are being copied, which only
// a watcher of the commands can do at the right moment.
#include <gtest/gtest.h>

#include <string>

#include "install/install_state.h"
#include "install/installer.h"
#include "pc/dos_process.h"
#include "pc/machine.h"
#include "tests/install/install_support.h"

namespace {

class InstallFlow : public install_test::InstallPc {
 protected:
  // Runs the installer to its end; its exit status.
  int run_installer() {
    try {
      return install_main();
    } catch (const pc::ProgramExit& e) {
      return e.status;
    }
  }
};

// Takes the disk out of drive A when the command interpreter is handed its
// `at`-th command.
struct DiskTakenOut : pc::MachineObserver {
  explicit DiskTakenOut(int at) : at(at) {}
  void command_run(const std::string&) override {
    if (++seen == at) pc::machine().floppies.next_disk(0);
  }
  int at;
  int seen = 0;
};

// The disks of drive A: with one disk the drive is left empty when it
// comes out; with two, the second disk takes the first one's place.
class DiskTakenOutWhileCopying : public InstallFlow,
                                 public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(DiskTakenOutWhileCopying, EndsTheRunWithErrors) {
  lay_out_disks();
  start(GetParam());
  DiskTakenOut taker(5);
  pc::machine().observers.attach(&taker);
  type("2\r\r\ryx");
  EXPECT_EQ(run_installer(), install_error_status);
  const std::string out = finish();
  const std::string tail = "Failure to read distribution disk.\nINSTALL terminates with errors\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  // The run stopped at the copy during which the disk went: nothing after.
  EXPECT_EQ(commands().size(), 5u);
  EXPECT_TRUE(support::exists(path("C/RV/RQ.EXE")));
  EXPECT_FALSE(support::exists(path("C/RV/LINKABLE/C/COMPACT/LDSNAP.OBJ")));
  EXPECT_TRUE(support::exists(path("C/RV/RVTMP")));
  pc::machine().observers.detach(&taker);
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskTakenOutWhileCopying,
                         ::testing::Values(std::vector<std::string>{"DISK1"},
                                           std::vector<std::string>{"DISK1", "DISK2"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
                           return info.param.size() == 1 ? "drive_left_empty" : "other_disk_put_in";
                         });

TEST_F(InstallFlow, PartialInstallationInOneProcess) {
  lay_out_disks();
  start();
  type("2\r\r\ryx");
  EXPECT_EQ(run_installer(), install_done_status);
  EXPECT_EQ(support::read_file(path("C/RV/LINKABLE/QBASIC/VBIOSX.OBJ")), "LINKABLE\\QBASIC\\VBIOSX.OBJ");
  EXPECT_FALSE(support::exists(path("C/RV/RVTMP")));
  // The user is left on the target drive in the target directory.
  EXPECT_EQ(pc::machine().dos.drives.current(), 'C');
  EXPECT_EQ(pc::machine().dos.drives.directory('C'), std::vector<std::string>{"RV"});
}

struct MessageCase {
  const char* name;
  int16_t number;
  int16_t tone;
  const char* text;
  std::string shown;
  int stretches;  // of divisor 1331
};

class ShowMessage : public install_test::InstallPc, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ShowMessage, WritesTheTextAsItStandsThenItsTone) {
  const MessageCase& c = GetParam();
  start();
  show_message(c.number, c.tone, c.text);
  EXPECT_EQ(finish(), c.shown);
  EXPECT_EQ(stretches_1331(), c.stretches);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ShowMessage,
    ::testing::Values(
        MessageCase{"table_entry_with_its_tone", 6, 1, "ignored", "Path does not exist.  Create it (Y/N)?\n",
                    2},
        MessageCase{"first_entry", 0, 0, nullptr, "Invalid path specification.\n", 2},
        MessageCase{"last_entry", 10, 0, nullptr, "Failure to designate installation drive.\n", 2},
        MessageCase{"given_text_single_beep", -1, 1, "Enter a drive\n?_", "Enter a drive\n?_", 1},
        MessageCase{"given_text_no_tone", -1, 0, "quiet\n", "quiet\n", 0},
        // A given text is never read as a format.
        MessageCase{"percent_signs_stay", -1, 0, "100%s %d%n\n", "100%s %d%n\n", 0},
        MessageCase{"number_past_the_table", 11, 1, "nothing", "", 0}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

}  // namespace
