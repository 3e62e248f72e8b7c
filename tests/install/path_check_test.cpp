// The target path check: its six states with their messages, the drive
// switch and the switch back, the creation question, the characters and
// drives refused before any command runs, and Ctrl-C at the question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "install/drive_path.h"
#include "install/install_state.h"
#include "pc/dos_process.h"
#include "tests/install/install_support.h"

namespace {

struct PathCase {
  const char* name;
  std::string path;
  std::string keys;  // answers to the creation question
  int16_t state;
  std::string out;                    // what the check wrote
  std::vector<std::string> commands;  // what it ran, in order
  char drive_after;                   // the current drive afterwards
  std::vector<std::string> made;      // directories that exist afterwards (below the root)
  std::vector<std::string> not_made;  // and ones that must not
};

const std::string invalid_path = "Invalid path specification.\n";
const std::string invalid_drive = "Invalid drive specification.\n";
const std::string question = "Path does not exist.  Create it (Y/N)?\n";

class PathCheck : public install_test::InstallPc, public ::testing::WithParamInterface<PathCase> {
 protected:
  void SetUp() override {
    InstallPc::SetUp();
    make_dir("C/EXISTS");
    write("C/FILE");
    make_dir("D/EXISTS");
    symlink("/nonexistent/place", path("C/DANGLE").c_str());
    symlink(root_.c_str(), path("C/OUT").c_str());
  }
};

TEST_P(PathCheck, EndsInItsStateWithItsMessage) {
  const PathCase& c = GetParam();
  start();
  install_state.source_drive[0] = 'A';
  type(c.keys);
  EXPECT_EQ(check_target_path(c.path.c_str()), c.state) << c.path;
  EXPECT_EQ(finish(), c.out);
  EXPECT_EQ(commands(), c.commands);
  EXPECT_EQ(pc::machine().dos.drives.current(), c.drive_after);
  for (const std::string& d : c.made) EXPECT_TRUE(support::exists(path(d))) << d;
  for (const std::string& d : c.not_made) EXPECT_FALSE(support::exists(path(d))) << d;
  // The check itself never moves a drive's current directory.
  EXPECT_TRUE(pc::machine().dos.drives.directory('C').empty());
  EXPECT_TRUE(pc::machine().dos.drives.directory('D').empty());
}

INSTANTIATE_TEST_SUITE_P(
    States, PathCheck,
    ::testing::Values(
        PathCase{"existing_directory", "C:\\EXISTS", "", 0, "", {}, 'C', {}, {}},
        PathCase{"existing_with_backslash", "C:\\EXISTS\\", "", 0, "", {}, 'C', {}, {}},
        PathCase{"root", "C:\\", "", 0, "", {}, 'C', {}, {}},
        PathCase{"created_on_yes", "C:\\NEW", "y", 0, question, {}, 'C', {"C/NEW"}, {}},
        PathCase{"created_on_upper_yes", "C:\\EXISTS\\NEW", "Y", 0, question, {}, 'C', {"C/EXISTS/NEW"}, {}},
        PathCase{"removed_on_no", "C:\\NEW", "n", 4, question, {}, 'C', {}, {"C/NEW"}},
        // Other keys beep and the question waits on.
        PathCase{"other_keys_wait", "C:\\NEW", "x1\rN", 4, question, {}, 'C', {}, {"C/NEW"}},
        PathCase{"parent_missing", "C:\\MISSING\\NEW", "", 1, invalid_path, {}, 'C', {}, {"C/MISSING"}},
        PathCase{"file_in_the_way", "C:\\FILE", "", 5, "File/Path cannot be found.\n", {}, 'C', {}, {}},
        // Characters no DOS name holds: nothing is made.
        PathCase{"wildcards", "C:\\R*V?", "", 1, invalid_path, {}, 'C', {}, {"C/R*V?"}},
        PathCase{"quote", "C:\\A\"B", "", 1, invalid_path, {}, 'C', {}, {"C/A\"B"}},
        PathCase{"control_character", "C:\\A\x01", "", 1, invalid_path, {}, 'C', {}, {"C/A\x01"}},
        // Names that exist but cannot be entered, as the copying would find.
        PathCase{"dangling_link", "C:\\DANGLE", "", 5, "File/Path cannot be found.\n", {}, 'C', {}, {}},
        PathCase{"link_out_of_the_drive", "C:\\OUT", "", 5, "File/Path cannot be found.\n", {}, 'C', {}, {}},
        PathCase{"no_drive", "RV", "", 2, invalid_drive, {}, 'C', {}, {}},
        PathCase{"root_without_drive", "\\RV", "", 2, invalid_drive, {}, 'C', {}, {}},
        PathCase{"digit_for_drive", "1:\\RV", "", 2, invalid_drive, {}, 'C', {}, {}},
        PathCase{"bracket_for_drive", "[:\\RV", "", 2, invalid_drive, {}, 'C', {}, {}},
        PathCase{"code_above_127_for_drive", "\xc3:\\RV", "", 2, invalid_drive, {}, 'C', {}, {}},
        PathCase{"empty", "", "", 2, invalid_drive, {}, 'C', {}, {}},
        // Characters the interpreter would take apart are refused before
        // any command runs, also on another drive.
        PathCase{"redirection", "D:\\A>B", "", 1, invalid_path, {}, 'C', {}, {}},
        PathCase{"input", "C:\\A<B", "", 1, invalid_path, {}, 'C', {}, {}},
        PathCase{"pipe", "D:\\A|B", "", 1, invalid_path, {}, 'C', {}, {}},
        PathCase{"comma", "C:\\A,B", "", 1, invalid_path, {}, 'C', {}, {}},
        PathCase{"semicolon", "C:\\A;B", "", 1, invalid_path, {}, 'C', {}, {}},
        PathCase{"equals", "C:\\A=B", "", 1, invalid_path, {}, 'C', {}, {}},
        // A path relative to the drive's current directory, or the drive
        // alone, would be read from a different directory by the copying.
        PathCase{"relative_to_drive", "C:RV", "", 1, invalid_path, {}, 'C', {}, {"C/RV"}},
        PathCase{"drive_alone", "C:", "", 1, invalid_path, {}, 'C', {}, {}},
        // Slashes separate as backslashes do, but a final one would be
        // followed by the backslash the copying adds.
        PathCase{"slashes", "C:/EXISTS/NEW", "y", 0, question, {}, 'C', {"C/EXISTS/NEW"}, {}},
        PathCase{"final_slash", "C:\\NEW/", "", 1, invalid_path, {}, 'C', {}, {"C/NEW"}},
        PathCase{"root_slash", "C:/", "", 1, invalid_path, {}, 'C', {}, {}},
        PathCase{"other_drive_alone", "D:", "", 1, invalid_path, {}, 'C', {}, {}},
        PathCase{"empty_drive_b", "B:\\RV", "", 3, "Drive will not respond.\n", {}, 'C', {}, {}},
        PathCase{"source_floppy_itself", "A:\\RV", "", 2, invalid_drive, {}, 'C', {}, {"DISK1/RV"}},
        PathCase{"source_floppy_lower_case", "a:\\RV", "", 2, invalid_drive, {}, 'C', {}, {"DISK1/RV"}},
        PathCase{"other_disk_accepted", "D:\\RV", "y", 0, question, {"D:"}, 'D', {"D/RV"}, {}},
        PathCase{"other_disk_existing", "D:\\EXISTS", "", 0, "", {"D:"}, 'D', {}, {}},
        PathCase{"other_disk_declined", "D:\\RV", "n", 4, question, {"D:", "C:"}, 'C', {}, {"D/RV"}},
        PathCase{"other_disk_rejected",
                 "D:\\MISSING\\RV",
                 "",
                 1,
                 invalid_path,
                 {"D:", "C:"},
                 'C',
                 {},
                 {"D/MISSING"}},
        // A lower-case letter is another drive part than the C: the current
        // directory begins with, so the drive is "switched" to itself.
        PathCase{"lower_case_current_drive", "c:\\EXISTS", "", 0, "", {"c:"}, 'C', {}, {}},
        PathCase{"lower_case_other_drive", "d:\\RV", "Y", 0, question, {"d:"}, 'D', {"D/RV"}, {}},
        PathCase{"drive_not_mounted",
                 "E:\\RV",
                 "",
                 1,
                 "Invalid drive specification\n" + invalid_path,
                 {"E:", "C:"},
                 'C',
                 {},
                 {}},
        // Dots never lead out of the drive.
        PathCase{"dots_above_the_root", "C:\\..\\..\\UP", "y", 0, question, {}, 'C', {"C/UP"}, {}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

class PathQuestion : public install_test::InstallPc {};

TEST_F(PathQuestion, OnlyYAndNAnswerAndOthersBeep) {
  start();
  type(
      "q\x1b"
      "7y");
  EXPECT_EQ(check_target_path("C:\\NEW"), 0);
  // Tone 2 for the three refused keys; the question itself sounds it too.
  EXPECT_EQ(stretches_1331(), 2 * 4);
}

TEST_F(PathQuestion, CtrlCAtTheQuestionRemovesTheNewDirectoryAndEnds) {
  start();
  type("\x03");
  int status = -1;
  try {
    check_target_path("C:\\NEW");
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(finish(), question + "^C\n");
  EXPECT_FALSE(support::exists(path("C/NEW")));
}

TEST_F(PathQuestion, CtrlCAfterTheAnswerKeepsTheAcceptedDirectory) {
  start();
  type("y\x03");
  EXPECT_EQ(check_target_path("C:\\NEW"), 0);
  int16_t code = 0;
  EXPECT_THROW(read_key(&code), pc::ProgramExit);
  EXPECT_TRUE(support::exists(path("C/NEW")));
}

TEST_F(PathQuestion, ExistingDirectoryKeepsTheDrivesCurrentDirectory) {
  make_dir("C/EXISTS");
  make_dir("C/HERE");
  start();
  pc::machine().dos.drives.set_directory('C', {"HERE"});
  EXPECT_EQ(check_target_path("C:\\EXISTS"), 0);
  EXPECT_EQ(pc::machine().dos.drives.directory('C'), std::vector<std::string>{"HERE"});
}

}  // namespace
