// INSTALL run end to end as its own process on the headless host, over two
// distribution disks in drive A and hard disks C and D, each a scratch
// directory: the whole standard output byte for byte, the text screen at
// the end, the commands it ran, its exit status and the tree it leaves.
// Every run also checks that the disks and a directory beside the drives
// are exactly as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "install/catalogue_listing.h"
#include "tests/install/install_support.h"
#include "tests/support/child_process.h"
#include "tests/support/trace_lines.h"

namespace {

// --- What the installer writes ----------------------------------------------

const std::string banner =
    "   ***     ***\n"
    "  *   *   *   *\n"
    "   ***     ***\n"
    " ***************   *           REELSMITH, v3.00\n"
    " *             *** *            \"INSTALL\" UTILITY\n"
    " *             *** *       (C) Copyright Reelsmith Software\n"
    " ***************   *          Floppy to hard disk installer\n"
    "       ***\n"
    "      * * *\n"
    "     *  *  *\n"
    "    *   *   *\n";

// Several lines end in a blank before the newline. These blanks are bytes of the expected output,
// so an editor that trims them breaks every test that compares `opening`.
const std::string explanation =
    "The Reelsmith INSTALL Utility copies files from your distribution \n"
    "disk(s) to a user specified directory on your hard drive.  A complete \n"
    "installation requires 1.2M bytes of disk space.  .7M bytes of the 1.2M \n"
    "are for sample .SNP frame files that you can use to \"Make Your First \n"
    "Movie\" (see manual INTRODUCTION).  A partial installation can be per-\n"
    "formed by not installing the frame files.  However, for both your edu-\n"
    "cation and enjoyment we strongly recommed you install them.  If you need \n"
    "to check your disk for space, you may abort INSTALL now.\n"
    "\n";

// Kept apart from the explanation because a refused number brings back the menu alone.
const std::string menu =
    "Enter your selection:\n"
    "  1) Proceed with complete installation.\n"
    "  2) Proceed with partial installation.\n"
    "  3) Abort INSTALL now.\n";

// What a run writes up to its first "?_", and so the start of the expected output in nearly all
// tests below.
const std::string opening = banner + explanation + menu;

// "?_" and the echo of a line typed at the menu.
std::string menu_line(const std::string& typed) { return "?_" + typed + "\r\n"; }

// The drive screen with what the line editor wrote.
std::string drive_screen(const std::string& edited = "A") {
  // The editor starts with the default A already in the line, and a backspace shows up in the
  // output as one blank. Backspace and then b therefore reads "A b". The line ends in a plain
  // newline, while a line typed at the menu ends in CR LF.
  return "The default drive to install Reelsmith from is 'A'.  You can choose\n"
         "either 'A' or 'B'.\n\n"
         "Enter a drive\n?_" +
         edited + "\n";
}

// Works as drive_screen does, with C:\RV as the text already in the line; edited_path below builds
// the argument for a path typed over it.
std::string path_screen(const std::string& edited = "C:\\RV") {
  return "Reelsmith requires a directory for its files.  C:\\RV is the default, but\n"
         "you may enter any path you like.  INSTALL can create the last directory in\n"
         "the path if all directories up to the last exist.\n\n"
         "Enter path for Reelsmith\n?_" +
         edited + "\n";
}

// The answer is not echoed, so whatever comes next in the output follows this line directly.
const std::string create_question = "Path does not exist.  Create it (Y/N)?\n";
// There is no newline at the end. When a final message follows instead of a new screen, the tests
// have to put a "\n" between the two.
const std::string press_key = "Press any key to continue.";

// Here disks are numbered from 1, as the user sees them, while copies() takes the catalogue's 0
// and 1.
std::string insert_disk(int disk, char drive = 'A') {
  return "Insert disk # " + std::to_string(disk) + " in drive '" + std::string(1, drive) +
         "' (press any key to cont)\n";
}

// Ends in a wait for a key, which is why a script for a complete installation needs one more key
// after the last disk prompt.
const std::string completion =
    "Reelsmith has been installed.  If you like, you can make your first movie\n"
    "now.  To do so, refer to the INTRODUCTION section of the manual for \"Making\n"
    "Your First Movie\" and follow the instructions.  You'll then be running \n"
    "Reelsmith.  Have fun!\n"
    "\nPress any key to continue\n";
const std::string complete = "INSTALL complete\n";
// Goes with exit status 1, as the line above goes with status 0. An abort from the menu and a
// Ctrl-C write neither of the two.
const std::string with_errors = "INSTALL terminates with errors\n";

// The text screen as --screen writes it: 25 lines, trailing blanks dropped.
std::string screen_of(const std::string& text) {
  // Give it only the text written since the screen was last cleared, at most 25 lines, as nothing
  // here scrolls. The 7 lines of completion + complete come out followed by 18 empty ones.
  std::string out;
  int lines = 0;
  size_t start = 0;
  // Only lines closed by a newline are taken; text behind the last newline is left out.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    std::string line = text.substr(start, end - start);
    // For a line of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  for (; lines < 25; ++lines) out += "\n";
  return out;
}

// --- The runs ---------------------------------------------------------------

struct Outcome {
  // No exit status is negative, so an Outcome that was never filled in cannot pass for a run.
  int status = -1;
  std::string out, err, screen;
  std::vector<std::string> commands;
  // The raw trace lines, because the tests only count the disk changes.
  std::vector<std::string> disk_events;
  std::vector<long> tones;  // divisors, in order
};

// Every file below a directory with its contents, for "nothing changed".
std::map<std::string, std::string> snapshot(const std::string& dir) {
  // A directory goes in with its closing slash and no contents, so one that was made or removed
  // also changes the snapshot, and it is told apart from an empty file.
  std::map<std::string, std::string> files;
  for (const std::string& p : install_test::tree_of(dir))
    files[p] = p.back() == '/' ? "" : support::read_file(dir + "/" + p);
  return files;
}

// Everything a run touches lies below root_: the drives C and D, the two disks, the inputs they
// were made from, and OUTSIDE, which no drive covers. A test lays out its files, calls run() with
// a key script and compares the Outcome and the trees.
class InstallRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = install_test::make_scratch_dir();
    for (const char* d : {"C", "D", "OUTSIDE", "in"}) mkdir(path(d).c_str(), 0755);
    support::write_file(path("OUTSIDE/KEEP"), "outside the drives");
    support::write_file(path("in/hlsdac"), "HLSDAC module");
    support::write_file(path("in/besthues"), "BESTHUES library\r\n");
    // The disks come from the real tool, so the installer is tested on what users would get. No
    // --frames is given, so each frame is a short text with its own path in it, which is enough to
    // tell frames apart.
    const support::RunResult made = support::run_program(
        std::string(BUILD_DIR) + "/tools/dist_disks",
        {"--out", root_, "--hlsdac", path("in/hlsdac"), "--besthues", path("in/besthues")}, root_);
    // A fatal failure in SetUp keeps the test body from running, so no test starts on disks that
    // were not made.
    ASSERT_EQ(made.status, 0) << made.err;
  }
  void TearDown() override {
    // The run reads the disks and never writes them, nor anything beside
    // the drives.
    for (const auto& [dir, before] : untouched_) EXPECT_EQ(snapshot(path(dir)), before) << dir;
    // After a failure the directory stays, with its key script, trace and screen, so that the run
    // can be looked into.
    if (!HasFailure()) install_test::remove_tree(root_);
  }

  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // The drives of a run: DISK1 and DISK2 in A, C and D; `more` adds or
  // replaces options.
  Outcome run(const std::string& keys, const std::vector<std::string>& more = {},
              const std::string& floppy = "--drive=A=DISK1,DISK2") {
    // Taken at the first run of a test only. A test may therefore change the disks before that
    // run, but not afterwards, and later runs are still held against the state before the first
    // one.
    for (const char* dir : {"DISK1", "DISK2", "OUTSIDE"})
      if (!untouched_.count(dir)) untouched_[dir] = snapshot(path(dir));
    support::write_file(path("keys.txt"), keys);
    std::vector<std::string> args = {"--headless", "--keys",     "keys.txt",    "--trace",    "trace.jsonl",
                                     "--screen",   "screen.txt", "--drive=C=C", "--drive=D=D"};
    // An empty `floppy` leaves drive A out altogether, which a test needs to run from drive B
    // alone.
    if (!floppy.empty()) args.push_back(floppy);
    args.insert(args.end(), more.begin(), more.end());
    // Without this, a run that ends before it writes its screen would show the screen of the run
    // before.
    std::remove(path("screen.txt").c_str());
    // A run that hangs ends after a generous time with status 124.
    args.insert(args.begin(), std::string(BUILD_DIR) + "/reelsmith-install");
    // Each insert goes to the front, so the parts end up in reverse order: timeout's own options,
    // then the limit, then the installer. With a limit set the command reads timeout
    // --kill-after=5 120 /usr/bin/prlimit --fsize=300000 -- reelsmith-install --headless and so
    // on.
    args.insert(args.begin(), limit_.begin(), limit_.end());
    args.insert(args.begin(), {"--kill-after=5", "120"});
    const support::RunResult ran = support::run_program("/usr/bin/timeout", args, root_);
    Outcome r;
    r.status = ran.status;
    r.out = ran.out;
    r.err = ran.err;
    r.screen = support::read_file(path("screen.txt"));
    // The trace keeps the order of the run, so commands and tones can be compared as sequences.
    // Events of other kinds are passed over.
    for (const std::string& line : support::read_lines(path("trace.jsonl"))) {
      const std::string ev = support::text_field(line, "ev");
      if (ev == "command") r.commands.push_back(support::text_field(line, "command"));
      if (ev == "disk") r.disk_events.push_back(line);
      if (ev == "tone") r.tones.push_back(support::number_field(line, "divisor"));
    }
    return r;
  }

  // The copy commands of the catalogue's files on `disks` (0, 1) from
  // drive `drive`, the scratch file in `target`.
  static std::vector<std::string> copies(const std::vector<int>& disks, const std::string& target,
                                         char drive = 'A', bool frames = true) {
    // Built from the catalogue and not from the disks: a file that is absent from its disk still
    // has its command here, because the installer tries it all the same.
    std::vector<std::string> out;
    for (const CatalogueEntry& e : catalogue_entries()) {
      if (e.directory) continue;
      bool wanted = false;
      for (int d : disks) wanted |= e.disk == d;
      // rfind with position 0 can match only at the start, so this tests for the prefix SAMPLE\.
      if (!frames && e.path.rfind("SAMPLE\\", 0) == 0) wanted = false;
      if (wanted)
        out.push_back("copy " + std::string(1, drive) + ":\\" + e.path + " > " + target + "\\RVTMP");
    }
    // The commands stay in catalogue order even with both disks asked for. The first one for C:\RV
    // is copy A:\RV.EXE > C:\RV\RVTMP, where the redirection catches the words the copy command
    // prints.
    return out;
  }

  // The tree a complete (or partial) installation from this run's disks
  // leaves in its target.
  std::vector<std::string> installed_tree(bool frames = true) const {
    // Unlike copies(), this looks at the disks below root_, so a file a test has removed from its
    // disk is not expected in the target either.
    return install_test::installed_tree(root_, frames);
  }
  std::vector<std::string> tree(const std::string& dir) const { return install_test::tree_of(path(dir)); }

  std::string root_;
  // Keyed by directory name, filled in run() and compared in TearDown.
  std::map<std::string, std::map<std::string, std::string>> untouched_;
  // A command that runs the installer under a limit (prlimit and its
  // options); empty: none.
  std::vector<std::string> limit_;
};

// Complete: menu 1, drive A, C:\RV created, disk 1, the disk changed, disk
// 2, the completion screen.
const std::string complete_keys = "1<Enter><Enter><Enter>yx<disk A>xx";

TEST_F(InstallRun, CompleteInstallationFromTwoDisks) {
  // The keys in turn: 1 and Enter at the menu, Enter for the drive, Enter for the path, y to
  // create it, x for disk 1, the change of disks, x for disk 2, x to leave the completion screen.
  // The x means no more than any other key.
  const Outcome r = run(complete_keys);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, opening + menu_line("1") + drive_screen() + path_screen() + create_question +
                       insert_disk(1) + insert_disk(2) + completion + complete);
  // The completion text comes on a cleared screen, so nothing of the prompts before it is left.
  EXPECT_EQ(r.screen, screen_of(completion + complete));
  EXPECT_EQ(r.commands, copies({0, 1}, "C:\\RV"));
  // The one change of disks in the key script.
  EXPECT_EQ(r.disk_events.size(), 1u);
  // Every file as it is on its disk, and the scratch file gone.
  EXPECT_EQ(tree("C/RV"), installed_tree());
  EXPECT_EQ(support::read_file(path("C/RV/TINTA.EXE")), support::read_file(path("DISK1/TINTA.EXE")));
  EXPECT_EQ(support::read_file(path("C/RV/LINKABLE/C/LARGE/HLSDAC.OBJ")), "HLSDAC module");
  EXPECT_EQ(support::read_file(path("C/RV/SAMPLE/SHOT_026.SNP")),
            support::read_file(path("DISK2/SAMPLE/SHOT_026.SNP")));
  // Looks at the whole of drive C: nothing may lie beside RV, not even a scratch file in the root.
  EXPECT_EQ(tree("C"), [&] {
    std::vector<std::string> t = {"RV/"};
    for (const std::string& p : installed_tree()) t.push_back("RV/" + p);
    return t;
  }());
}

TEST_F(InstallRun, CompleteInstallationFromTheDiskImages) {
  // TearDown watches the directories DISK1 and DISK2 but not the image files, so this test
  // compares the images itself.
  const std::string image1 = support::read_file(path("DISK1.IMG"));
  const std::string image2 = support::read_file(path("DISK2.IMG"));
  const Outcome r = run(complete_keys, {}, "--drive=A=DISK1.IMG,DISK2.IMG");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.commands, copies({0, 1}, "C:\\RV"));
  EXPECT_EQ(tree("C/RV"), installed_tree());
  EXPECT_EQ(support::read_file(path("C/RV/TINTA.EXE")), support::read_file(path("DISK1/TINTA.EXE")));
  EXPECT_EQ(support::read_file(path("C/RV/SAMPLE/SHOT_026.SNP")),
            support::read_file(path("DISK2/SAMPLE/SHOT_026.SNP")));
  // The images are read, never written.
  EXPECT_EQ(support::read_file(path("DISK1.IMG")), image1);
  EXPECT_EQ(support::read_file(path("DISK2.IMG")), image2);
}

TEST_F(InstallRun, AFileThatIsNoDiskImageIsRefusedBeforeTheRun) {
  // Exactly the size of a 1.44 MB image, so the refusal has to come from the contents and not from
  // the length.
  support::write_file(path("NOTADISK.IMG"), std::string(1474560, 'x'));
  const Outcome r = run(complete_keys, {}, "--drive=A=NOTADISK.IMG");
  EXPECT_EQ(r.status, 2);
  // The option is refused before the installer starts, so not even the banner is written.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("option --drive A: NOTADISK.IMG is no FAT disk image"), std::string::npos) << r.err;
  EXPECT_TRUE(tree("C").empty());
}

TEST_F(InstallRun, CompleteInstallationSoundsItsPromptsAndTheQuestion) {
  // One comparison covers both the number and the pitch of the beeps: 1 + 1 + 1 + 2 + 2 + 1 makes
  // 8, each with the same divisor.
  const Outcome r = run(complete_keys);
  // Menu, drive, path: one beep each; the question: two; the disk prompts
  // and the completion screen: one each.
  EXPECT_EQ(r.tones, std::vector<long>(8, 1331));
}

TEST_F(InstallRun, PartialInstallationStopsBeforeTheFrames) {
  // The script has no disk change, because all the files of a partial installation are on disk 1.
  const Outcome r = run("2<Enter><Enter><Enter>yx");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, opening + menu_line("2") + drive_screen() + path_screen() + create_question +
                       insert_disk(1) + complete);
  // A partial installation shows no completion screen, so the last disk prompt is still there
  // above the closing line.
  EXPECT_EQ(r.screen, screen_of(insert_disk(1) + complete));
  // Disk 1 carries some frames too, so choosing the disk is not enough: the frames have to be left
  // out by their path.
  EXPECT_EQ(r.commands, copies({0}, "C:\\RV", 'A', false));
  EXPECT_EQ(tree("C/RV"), installed_tree(false));
  EXPECT_TRUE(install_test::tree_of(path("C/RV/SAMPLE")).empty());
}

TEST_F(InstallRun, AbortClearsTheScreenAndTouchesNothing) {
  const Outcome r = run("3<Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, opening + menu_line("3"));
  // 25 empty lines: the abort clears the screen and writes nothing after that.
  EXPECT_EQ(r.screen, screen_of(""));
  EXPECT_TRUE(r.commands.empty());
  EXPECT_TRUE(tree("C").empty());
}

TEST_F(InstallRun, MenuRefusesZeroFourAndALineWithoutDigits) {
  // 0 and 4 are numbers outside 1 to 3 and bring the message and the menu. The empty line and " 1"
  // bring only a new "?_": with a blank in front, the 1 is not taken as a choice.
  const Outcome r = run("0<Enter>4<Enter><Enter> 1<Enter>3<Enter>");
  EXPECT_EQ(r.status, 0);
  const std::string invalid = "Invalid entry.\n";
  EXPECT_EQ(r.out, opening + menu_line("0") + invalid + menu + menu_line("4") + invalid + menu +
                       menu_line("") + menu_line(" 1") + menu_line("3"));
  // The explanation's beep, two double beeps for the messages, two for the
  // lines without a number.
  EXPECT_EQ(r.tones, std::vector<long>(1 + 4 + 4, 1331));
}

TEST_F(InstallRun, EndOfInputAtTheMenuEndsAsTheAbort) {
  // Ctrl-Z ends standard input: at once, after an invalid number, and
  // behind a valid one, which is still taken.
  const std::vector<std::pair<std::string, std::string>> ends = {
      {"<code 26><Enter>", opening + menu_line("^Z")},
      {"9<code 26><Enter>", opening + menu_line("9^Z") + "Invalid entry.\n" + menu + "?_"}};
  // Code 26 is Ctrl-Z, echoed as ^Z. In the second script the 9 in front of it is still read and
  // refused, so the menu comes once more and the input ends only at the next "?_".
  for (const auto& [keys, out] : ends) {
    const Outcome r = run(keys);
    EXPECT_EQ(r.status, 0) << keys << r.err;
    EXPECT_EQ(r.out, out) << keys;
    EXPECT_EQ(r.screen, screen_of("")) << keys;
    EXPECT_TRUE(r.commands.empty()) << keys;
    EXPECT_TRUE(tree("C").empty()) << keys;
  }
  // The 2 in front of the Ctrl-Z is a valid choice. The keys after it still work, so the drive and
  // path entries and the key waits do not depend on standard input being open.
  const Outcome r = run("2<code 26><Enter><Enter><Enter>yx");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, opening + menu_line("2^Z") + drive_screen() + path_screen() + create_question +
                       insert_disk(1) + complete);
}

// --- Drive entry ------------------------------------------------------------

struct DriveCase {
  const char* name;
  std::string keys;    // typed at the drive prompt, Enter included
  // The default A and then what the keys wrote, with one blank for a backspace; see drive_screen.
  std::string edited;  // what the editor wrote
  bool accepted;
};

// Drive B has a disk in each case, so a refusal of an entry cannot come from an empty drive.
class DriveEntry : public InstallRun, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveEntry, AcceptsAOrBAlone) {
  const DriveCase& c = GetParam();
  // The key script ends at the next prompt: the path's when the drive was
  // taken, the key wait after the message when not (status 2).
  const Outcome r = run("2<Enter>" + c.keys, {"--drive=B=DISK1"});
  // The key script has run out at the next prompt, which is how these cases stop the run right
  // after the entry.
  EXPECT_EQ(r.status, 2);
  const std::string start = opening + menu_line("2") + drive_screen(c.edited);
  // The last newline is cut off because the editor writes it only on Enter, and the script ends
  // before that.
  const std::string path_prompt = path_screen().substr(0, path_screen().size() - 1);
  EXPECT_EQ(r.out, start + (c.accepted ? path_prompt : "Illegal drive specified.\n" + press_key));
}

// upper_b and cut_at_blank look the same in the output but differ in the line: the first has
// replaced A by B, the second holds "A B" and is cut at the blank, which leaves A. In two_letters
// the B is added to the default, which gives AB.
INSTANTIATE_TEST_SUITE_P(Entries, DriveEntry,
                         ::testing::Values(DriveCase{"default_a", "<Enter>", "A", true},
                                           DriveCase{"lower_a", "<Backspace>a<Enter>", "A a", true},
                                           DriveCase{"lower_b", "<Backspace>b<Enter>", "A b", true},
                                           DriveCase{"upper_b", "<Backspace>B<Enter>", "A B", true},
                                           DriveCase{"c_rejected", "<Backspace>C<Enter>", "A C", false},
                                           DriveCase{"two_letters", "B<Enter>", "AB", false},
                                           DriveCase{"cut_at_blank", " B<Enter>", "A B", true},
                                           DriveCase{"deleted_default", "<Backspace><Enter>", "A ", false},
                                           DriveCase{"digit", "<Backspace>1<Enter>", "A 1", false},
                                           DriveCase{"code_above_127", "<Backspace><code 193><Enter>",
                                                     "A \xc1", false}),
                         [](const ::testing::TestParamInfo<DriveCase>& info) { return info.param.name; });

TEST_F(InstallRun, ThreeBadDrivesEndTheRun) {
  // Three attempts, each closed by an x for the key wait: the default replaced by C, the default
  // deleted, and AB. The third failure ends the run, so there is no fourth entry.
  const Outcome r = run("1<Enter><Backspace>C<Enter>x<Backspace><Enter>xB<Enter>x");
  EXPECT_EQ(r.status, 1);
  const std::string illegal = "Illegal drive specified.\n" + press_key;
  EXPECT_EQ(r.out, opening + menu_line("1") + drive_screen("A C") + illegal + drive_screen("A ") + illegal +
                       drive_screen("AB") + illegal + "\n" + "Failure to designate installation drive.\n" +
                       with_errors);
  // Only the last attempt is on the screen, because each new drive screen begins by clearing it.
  EXPECT_EQ(r.screen, screen_of(drive_screen("AB") + illegal + "\n" +
                                "Failure to designate installation drive.\n" + with_errors));
  EXPECT_TRUE(r.commands.empty());
}

TEST_F(InstallRun, DriveBPutsItsLetterIntoTheCheckFilesAndCommands) {
  // Drive A is not given at all, so the run can succeed only if every access to the disk goes to
  // the letter that was typed.
  const Outcome r = run("2<Enter><Backspace>b<Enter><Enter>yx", {"--drive=B=DISK1,DISK2"}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, opening + menu_line("2") + drive_screen("A b") + path_screen() + create_question +
                       insert_disk(1, 'B') + complete);
  EXPECT_EQ(r.commands, copies({0}, "C:\\RV", 'B', false));
}

// --- Path entry -------------------------------------------------------------

// Replaces the default C:\RV by `text` in a key script.
std::string typed_path(const std::string& text) {
  std::string keys;
  // One backspace for each of the five characters of C:\RV. If the default path changes, this
  // number and the blanks in edited_path have to change with it.
  for (int i = 0; i < 5; ++i) keys += "<Backspace>";
  return keys + text + "<Enter>";
}
// What the editor writes for typed_path: the default, five blanks for the backspaces, then the new
// text.
std::string edited_path(const std::string& text) { return "C:\\RV     " + text; }

TEST_F(InstallRun, ThreeFailedPathsEndTheRunAlsoWhenTheUserSaidNo) {
  // Each attempt takes the default path with Enter, says n to its creation and gives x to the key
  // wait. A no counts as a failed attempt, just as a bad path does.
  const Outcome r = run("1<Enter><Enter><Enter>nx<Enter>nx<Enter>nx");
  EXPECT_EQ(r.status, 1);
  const std::string attempt = path_screen() + create_question + press_key;
  EXPECT_EQ(r.out, opening + menu_line("1") + drive_screen() + attempt + attempt + attempt + "\n" +
                       "Failure to create directory.\n" + with_errors);
  // Saying no must leave no directory behind.
  EXPECT_FALSE(support::exists(path("C/RV")));
}

struct PathCase {
  const char* name;
  std::string typed;
  std::string message;  // after the entry
};

class PathEntry : public InstallRun, public ::testing::WithParamInterface<PathCase> {
 protected:
  // The base class comes first, because path() is of use only once root_ is set and drive C is
  // there.
  void SetUp() override {
    InstallRun::SetUp();
    // Needed by file_in_the_way, and at hand in all the other cases, so that each can check that
    // this file is still the only thing on drive C.
    support::write_file(path("C/FILE"), "a file");
  }
};

TEST_P(PathEntry, IsRefusedWithItsMessage) {
  const PathCase& c = GetParam();
  // The same path is typed three times. The default is back in the line at each attempt, so the
  // backspaces of typed_path fit every time.
  const Outcome r = run("2<Enter><Enter>" + typed_path(c.typed) + "x" + typed_path(c.typed) + "x" +
                        typed_path(c.typed) + "x");
  EXPECT_EQ(r.status, 1);
  const std::string attempt = path_screen(edited_path(c.typed)) + c.message + press_key;
  EXPECT_EQ(r.out, opening + menu_line("2") + drive_screen() + attempt + attempt + attempt + "\n" +
                       "Failure to create directory.\n" + with_errors);
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list. No command at all may be run, not even a change of drive.
  EXPECT_TRUE(r.commands.empty()) << r.commands.front();
  EXPECT_EQ(tree("C"), std::vector<std::string>{"FILE"});
}

// The path becomes part of a command line that already has a redirection, so a > or | in it would
// change what the command does; both are refused as path errors. C:RV and C: are refused because
// no root follows the colon. Drive B gives no response because these runs have none.
INSTANTIATE_TEST_SUITE_P(
    Refused, PathEntry,
    ::testing::Values(PathCase{"no_drive_letter", "RV", "Invalid drive specification.\n"},
                      PathCase{"parent_missing", "C:\\NONE\\RV", "Invalid path specification.\n"},
                      PathCase{"file_in_the_way", "C:\\FILE", "File/Path cannot be found.\n"},
                      PathCase{"empty_drive_b", "B:\\RV", "Drive will not respond.\n"},
                      PathCase{"redirection", "C:\\RV>X", "Invalid path specification.\n"},
                      PathCase{"pipe", "C:\\RV|X", "Invalid path specification.\n"},
                      PathCase{"on_the_distribution_disk", "A:\\RV", "Invalid drive specification.\n"},
                      PathCase{"relative_to_the_drive", "C:RV", "Invalid path specification.\n"},
                      PathCase{"drive_alone", "C:", "Invalid path specification.\n"},
                      PathCase{"final_slash", "C:\\RV/", "Invalid path specification.\n"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST_F(InstallRun, AnotherHardDiskAcceptedTakesTheCopies) {
  // D:\RS does not exist yet but its parent, the root, does, so the installer asks and creates it.
  const Outcome r = run("2<Enter><Enter>" + typed_path("D:\\RS") + "yx");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, opening + menu_line("2") + drive_screen() + path_screen(edited_path("D:\\RS")) +
                       create_question + insert_disk(1) + complete);
  // The drive is changed once, before the first copy, and the copies follow as they do for drive
  // C.
  std::vector<std::string> want = {"D:"};
  for (const std::string& c : copies({0}, "D:\\RS", 'A', false)) want.push_back(c);
  EXPECT_EQ(r.commands, want);
  EXPECT_EQ(tree("D/RS"), installed_tree(false));
  EXPECT_TRUE(tree("C").empty());
}

TEST_F(InstallRun, AnotherHardDiskRejectedPutsTheUsersDriveBack) {
  // The first path fails because D:\NO does not exist, but by then the current drive has already
  // been changed to D. The change back to C must come before the next path is tried, or the user
  // would be left on the wrong drive.
  const Outcome r = run("2<Enter><Enter>" + typed_path("D:\\NO\\RS") + "x" + typed_path("C:\\RS") + "yx");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.commands[0], "D:");
  EXPECT_EQ(r.commands[1], "C:");
  EXPECT_EQ(r.commands[2], "copy A:\\RV.EXE > C:\\RS\\RVTMP");
  EXPECT_EQ(tree("C/RS"), installed_tree(false));
  EXPECT_TRUE(tree("D").empty());
}

TEST_F(InstallRun, PathOfSixtyFourCharactersTakesTheScratchNameBehindIt) {
  // "C:\" and 61 characters make 64. The scratch name adds \RVTMP, 6 more, so the redirection
  // target is 70 characters long and must arrive uncut.
  const std::string name(61, 'P');  // "C:\" and 61 characters
  const Outcome r = run("2<Enter><Enter>" + typed_path("C:\\" + name) + "yx");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.commands, copies({0}, "C:\\" + name, 'A', false));
  EXPECT_EQ(tree("C/" + name), installed_tree(false));
}

TEST_F(InstallRun, SlashesInThePathSeparateAsBackslashesDo) {
  const Outcome r = run("2<Enter><Enter>" + typed_path("C:/RS") + "yx");
  EXPECT_EQ(r.status, 0) << r.err;
  // The path is kept as typed, slash included, and the scratch name joins with a backslash: copy
  // A:\RV.EXE > C:/RS\RVTMP.
  EXPECT_EQ(r.commands, copies({0}, "C:/RS", 'A', false));
  EXPECT_EQ(tree("C/RS"), installed_tree(false));
}

TEST_F(InstallRun, RootOfADriveTakesTheTreeInTheRoot) {
  // Groups in the root come after groups in subdirectories: each must
  // land in the root itself, not where the last group left the drive.
  const Outcome r = run("1<Enter><Enter>" + typed_path("C:\\") + "x<disk A>xx");
  EXPECT_EQ(r.status, 0) << r.err;
  // The script has no y and the output no question, because a root directory is already there.
  EXPECT_EQ(r.out, opening + menu_line("1") + drive_screen() + path_screen(edited_path("C:\\")) +
                       insert_disk(1) + insert_disk(2) + completion + complete);
  // The target is given without its backslash, as copies() adds one: the scratch file is C:\RVTMP
  // and not C:\\RVTMP.
  EXPECT_EQ(r.commands, copies({0, 1}, "C:"));
  EXPECT_EQ(tree("C"), installed_tree());
}

// --- Files the target does not take -----------------------------------------

// Something in the target that does not take a file: every copy is still
// tried, the run ends with errors, the screen names the first file that did
// not arrive with its copy command's words, and what was in the way stays
// as it was.
TEST_F(InstallRun, FilesTheTargetDoesNotTakeAreNamedWithTheirReason) {
  // Each case installs once, puts something in the way and installs again. The lambdas capture
  // nothing, which is what lets them convert to the plain function pointer in the struct.
  const struct {
    const char* label;
    void (*lay_out)(const std::string& rv);  // after a first complete installation
    std::string not_copied;                  // the lines before "INSTALL terminates with errors"
  } cases[] = {
      {"read-only file",
       [](const std::string& rv) {
         support::write_file(rv + "/TINTA.EXE", "an older TINTA");
         chmod((rv + "/TINTA.EXE").c_str(), 0444);
       },
       "C:\\RV\\TINTA.EXE not copied: Access denied\n"},
      {"directory",
       [](const std::string& rv) {
         std::remove((rv + "/TINTA.EXE").c_str());
         mkdir((rv + "/TINTA.EXE").c_str(), 0755);
       },
       "C:\\RV\\TINTA.EXE not copied: Access denied\n"},
      {"link out of the drive",
       [](const std::string& rv) {
         // The installed file has to go first, since symlink fails when the name is taken.
         std::remove((rv + "/TINTA.EXE").c_str());
         // From C/RV the two steps up lead to the scratch root, so the link ends at OUTSIDE/KEEP.
         // If the installer followed it, the copy would overwrite a file that lies on no drive.
         ASSERT_EQ(symlink("../../OUTSIDE/KEEP", (rv + "/TINTA.EXE").c_str()), 0);
       },
       "C:\\RV\\TINTA.EXE not copied: Access denied\n"},
      {"two read-only files",
       [](const std::string& rv) {
         // One file from each disk. Only the first is named with its reason; the other is counted
         // in "1 more file(s) not copied".
         for (const char* name : {"/LINKABLE/C/SMALL/HLSDAC.OBJ", "/SAMPLE/SHOT_020.SNP"}) {
           support::write_file(rv + name, "an older one");
           chmod((rv + name).c_str(), 0444);
         }
       },
       "C:\\RV\\LINKABLE\\C\\SMALL\\HLSDAC.OBJ not copied: Access denied\n1 more file(s) not copied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case starts from a new installation, so nothing from the case before is still in the
    // way.
    install_test::remove_tree(path("C/RV"));
    ASSERT_EQ(run(complete_keys).status, 0);
    // A file that nothing blocks, changed on purpose: after the run it must be the disk's again,
    // which shows that the other copies did get through.
    support::write_file(path("C/RV/BESTHUES"), "changed since");
    c.lay_out(path("C/RV"));
    // Taken after lay_out, so what was put in the way is part of the tree that has to come through
    // unchanged.
    const std::vector<std::string> tree_before = tree("C/RV");
    const Outcome r = run("1<Enter><Enter><Enter>x<disk A>xx");
    EXPECT_EQ(r.status, 1);
    // No completion screen is shown, so the last x of the script is left over.
    EXPECT_EQ(r.out, opening + menu_line("1") + drive_screen() + path_screen() + insert_disk(1) +
                         insert_disk(2) + c.not_copied + with_errors);
    EXPECT_EQ(r.screen, screen_of(insert_disk(2) + c.not_copied + with_errors));
    // Every copy was tried; the others arrived, and the scratch file holds
    // the last copy's words.
    EXPECT_EQ(r.commands, copies({0, 1}, "C:\\RV"));
    EXPECT_EQ(support::read_file(path("C/RV/BESTHUES")), "BESTHUES library\r\n");
    std::vector<std::string> tree_after = tree("C/RV");
    // A run with errors keeps its scratch file, which the tree before did not have, so it is taken
    // out before the comparison.
    tree_after.erase(std::find(tree_after.begin(), tree_after.end(), "RVTMP"));
    EXPECT_EQ(tree_after, tree_before);
    // These are the words of a copy that worked, since the last file was not blocked; the scratch
    // file alone does not tell whether the run succeeded.
    EXPECT_EQ(support::read_file(path("C/RV/RVTMP")), "        1 file(s) copied\r\n");
    chmod(path("C/RV/TINTA.EXE").c_str(), 0644);
  }
  // The link case pointed at this file, so its contents show that the copy was not written through
  // the link.
  EXPECT_EQ(support::read_file(path("OUTSIDE/KEEP")), "outside the drives");
}

TEST_F(InstallRun, FullTargetEndsWithErrorsAndLeavesNoPartOfAFile) {
  // A size limit makes every write past it fail, as a full disk does:
  // TINTA.EXE does not fit, the small files do.
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  // 400000 bytes are over the limit of 300000 set below. The disk is changed before run(), so the
  // larger file is already part of the snapshot that TearDown compares.
  support::write_file(path("DISK1/TINTA.EXE"), std::string(400000, 't'));
  // The limit holds for the installer's process only, not for the test; "--" ends prlimit's own
  // options.
  limit_ = {"/usr/bin/prlimit", "--fsize=300000", "--"};
  // A write past the limit also raises SIGXFSZ, which ends a process by default. Status 1 and the
  // full message show that the installer saw a failed write instead.
  const Outcome r = run("2<Enter><Enter><Enter>yx");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, opening + menu_line("2") + drive_screen() + path_screen() + create_question +
                       insert_disk(1) + "C:\\RV\\TINTA.EXE not copied: Insufficient disk space\n" +
                       with_errors);
  EXPECT_EQ(r.commands, copies({0}, "C:\\RV", 'A', false));
  // The expected tree is that of a partial installation without TINTA.EXE, since a cut-off file
  // must not stay, and with the scratch file. It is sorted again because the lists are compared in
  // order.
  std::vector<std::string> want = installed_tree(false);
  want.erase(std::find(want.begin(), want.end(), "TINTA.EXE"));
  want.push_back("RVTMP");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(tree("C/RV"), want);
}

// --- Disks ------------------------------------------------------------------

TEST_F(InstallRun, WrongDiskThreeTimesEndsTheRunAndKeepsTheScratchFile) {
  // Disk 1 goes in again where disk 2 is asked for: the disk comes out, and
  // the next change brings disk 1 back.
  const Outcome r = run("1<Enter><Enter><Enter>yx<disk A><disk A><disk A>xxx");
  // The first disk prompt is met and disk 1 copied; the three last keys answer the three prompts
  // for disk 2, each of which finds it not there.
  EXPECT_EQ(r.status, 1);
  const std::string wrong = "Wrong/Bad disk in drive.\n";
  EXPECT_EQ(r.out, opening + menu_line("1") + drive_screen() + path_screen() + create_question +
                       insert_disk(1) + insert_disk(2) + wrong + insert_disk(2) + wrong + insert_disk(2) +
                       wrong + "Failure to read distribution disk.\n" + with_errors);
  // Disk 1 is in: its files are there, the scratch file holds the last
  // copy's words.
  EXPECT_EQ(support::read_file(path("C/RV/RVTMP")), "        1 file(s) copied\r\n");
  // A frame from disk 1: what was copied before the failure is kept and not rolled back.
  EXPECT_TRUE(support::exists(path("C/RV/SAMPLE/SHOT_005.SNP")));
}

TEST_F(InstallRun, NoDiskAtAllIsAWrongDiskThreeTimes) {
  // The third argument takes the place of the usual --drive option, so drive A is there but has no
  // disk. After y, each x answers one disk prompt.
  const Outcome r = run("2<Enter><Enter><Enter>yxxx", {}, "--floppy=A");
  EXPECT_EQ(r.status, 1);
  const std::string wrong = "Wrong/Bad disk in drive.\n";
  EXPECT_EQ(r.out, opening + menu_line("2") + drive_screen() + path_screen() + create_question +
                       insert_disk(1) + wrong + insert_disk(1) + wrong + insert_disk(1) + wrong +
                       "Failure to read distribution disk.\n" + with_errors);
  // The disk is checked before the first copy, so no command is run without one.
  EXPECT_TRUE(r.commands.empty());
}

TEST_F(InstallRun, MissingFrameLeavesAGapAndLaterFramesKeepTheirNumbers) {
  // One frame from each disk, removed before the first run, so the snapshots already have the
  // gaps.
  std::remove(path("DISK1/SAMPLE/SHOT_003.SNP").c_str());
  std::remove(path("DISK2/SAMPLE/SHOT_010.SNP").c_str());
  const Outcome r = run(complete_keys);
  EXPECT_EQ(r.status, 0) << r.err;
  // The commands for the two absent frames are still run, and the status above stays 0: a file
  // that is not on its disk is no error, unlike one the target does not take.
  EXPECT_EQ(r.commands, copies({0, 1}, "C:\\RV"));
  // The expected tree is built from the disks, so it has the same two gaps.
  EXPECT_EQ(tree("C/RV"), installed_tree());
  EXPECT_FALSE(support::exists(path("C/RV/SAMPLE/SHOT_003.SNP")));
  EXPECT_TRUE(support::exists(path("C/RV/SAMPLE/SHOT_004.SNP")));
  EXPECT_FALSE(support::exists(path("C/RV/SAMPLE/SHOT_010.SNP")));
  EXPECT_TRUE(support::exists(path("C/RV/SAMPLE/SHOT_026.SNP")));
  EXPECT_FALSE(support::exists(path("C/RV/RVTMP")));
}

TEST_F(InstallRun, SecondRunOverAnInstalledTreeReplacesTheFiles) {
  ASSERT_EQ(run(complete_keys).status, 0);
  // Different contents from the disk's, so the comparison below shows that the file was really
  // copied again and not passed over because it exists.
  support::write_file(path("C/RV/TINTA.EXE"), "changed since");
  const Outcome r = run("1<Enter><Enter><Enter>x<disk A>xx");
  EXPECT_EQ(r.status, 0) << r.err;
  // The existing directory is taken without a question.
  EXPECT_EQ(r.out, opening + menu_line("1") + drive_screen() + path_screen() + insert_disk(1) +
                       insert_disk(2) + completion + complete);
  EXPECT_EQ(support::read_file(path("C/RV/TINTA.EXE")), support::read_file(path("DISK1/TINTA.EXE")));
  EXPECT_EQ(tree("C/RV"), installed_tree());
}

TEST_F(InstallRun, DirectoryThatCannotBeEnteredEndsTheRunWithTheScratchFileLeft) {
  // The directory is there already, so no question is asked and the script needs only the x for
  // the disk prompt.
  mkdir(path("C/RV").c_str(), 0755);
  support::write_file(path("C/RV/LINKABLE"), "a file where a directory goes");
  const Outcome r = run("2<Enter><Enter><Enter>x");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, opening + menu_line("2") + drive_screen() + path_screen() + insert_disk(1) +
                       "File/Path cannot be found.\n" + with_errors);
  // RV.EXE and RQ.EXE go into the target itself and come before the first file below LINKABLE. The
  // run stops when that directory cannot be entered, so a third copy is not tried.
  EXPECT_EQ(r.commands,
            (std::vector<std::string>{"copy A:\\RV.EXE > C:\\RV\\RVTMP", "copy A:\\RQ.EXE > C:\\RV\\RVTMP"}));
  EXPECT_EQ(support::read_file(path("C/RV/RVTMP")), "        1 file(s) copied\r\n");
}

// --- Ctrl-C -----------------------------------------------------------------

struct BreakCase {
  // The name given to the case; the keys end in a Ctrl-C at the prompt it refers to.
  const char* name;
  std::string keys;
  std::vector<std::string> left;  // what C holds afterwards
};

class CtrlC : public InstallRun, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(CtrlC, EndsTheRunAndLeavesOnlyWhatWasAgreedTo) {
  const BreakCase& c = GetParam();
  const Outcome r = run(c.keys);
  EXPECT_EQ(r.status, 1) << r.err;
  // Only the end of the output is compared, since each case stops at a different prompt. The
  // closing line is ^C and not the one about errors, although the status is the same.
  EXPECT_EQ(r.out.substr(r.out.size() - 3), "^C\n");
  EXPECT_EQ(tree("C"), c.left);
}

// Code 3 is Ctrl-C. Only the last case leaves something behind: the y before it agreed to the
// directory, which is made at once and stays there empty. In at_press_any_key the refused entry AB
// leads to the key wait, and in at_the_path a path has been typed in part.
INSTANTIATE_TEST_SUITE_P(
    Anywhere, CtrlC,
    ::testing::Values(BreakCase{"at_the_menu", "<code 3>", {}},
                      BreakCase{"at_the_drive", "1<Enter><code 3>", {}},
                      BreakCase{"at_press_any_key", "1<Enter>AB<Enter><code 3>", {}},
                      BreakCase{"at_the_path", "1<Enter><Enter>\\X<code 3>", {}},
                      BreakCase{"at_the_creation_question", "1<Enter><Enter><Enter><code 3>", {}},
                      BreakCase{"at_the_disk_prompt", "1<Enter><Enter><Enter>y<code 3>", {"RV/"}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

// --- Hostile entries --------------------------------------------------------

struct HostileCase {
  const char* name;
  std::string drive;  // typed at the drive prompt for the default; empty: the default
  std::string path;   // typed at the path prompt for the default; empty: none
};

// Adds three links on drive C that lead out of it: to a directory, to a file, and to a place that
// does not exist. An installer that followed one would read or write outside its drives.
class HostileEntries : public InstallRun, public ::testing::WithParamInterface<HostileCase> {
 protected:
  void SetUp() override {
    InstallRun::SetUp();
    support::write_file(path("OUTSIDE/SECRET"), "secret");
    symlink(path("OUTSIDE").c_str(), path("C/LINK").c_str());
    symlink(path("OUTSIDE/SECRET").c_str(), path("C/LEAK").c_str());
    symlink("/nonexistent/place", path("C/DANGLE").c_str());
  }
};

TEST_P(HostileEntries, NeverCrashHangOrWriteOutsideTheDrives) {
  const HostileCase& c = GetParam();
  // One attempt: the entry, Enter, then a yes to the creation question and
  // a key for the disk prompt. The run ends, or the script runs out.
  std::string keys = "2<Enter>" + (c.drive.empty() ? "<Enter>" : "<Backspace>" + c.drive + "<Enter>");
  // A case without a path stops after the drive entry, so the run may end for want of keys, which
  // the check below allows.
  if (!c.path.empty()) keys += typed_path(c.path) + "yx";
  const Outcome r = run(keys);
  // 0 or 1 from the installer, or 2 when the script ran out first.
  EXPECT_TRUE(r.status == 0 || r.status == 1 || (r.status == 2 && r.err == "key script ended\n"))
      << "status " << r.status << ": " << r.err;
  // A file written beside the drives would show up as an extra name. keys.txt, screen.txt and
  // trace.jsonl are those of run() itself. The order is by byte value, so the capitals come before
  // "in".
  std::vector<std::string> beside = support::entries(root_);
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"C", "D", "DISK1", "DISK1.IMG", "DISK2", "DISK2.IMG", "OUTSIDE",
                                              "in", "keys.txt", "screen.txt", "trace.jsonl"}));
  EXPECT_EQ(support::read_file(path("OUTSIDE/SECRET")), "secret");
  // KEEP and SECRET and nothing else: a copy through the link to the directory would add a third
  // entry.
  EXPECT_EQ(support::entries(path("OUTSIDE")).size(), 2u);
}

// Writes key codes that have no printable character in the notation of the key script: {1, 9}
// gives <code 1><code 9>.
std::string codes(std::initializer_list<int> list) {
  std::string keys;
  for (int c : list) keys += "<code " + std::to_string(c) + ">";
  return keys;
}

// The drive characters are the neighbours of the letters: @ is 64 and A 65, Z is 90 and [ 91, ` is
// 96 and a 97, z is 122 and { 123, so a range check wrong by one would take one of them. 193 and
// 225 are A and a with 128 added and would become letters if the top bit were dropped. The entries
// of 300 characters are far longer than a path the installer has to take, and the dots try to
// climb above the root of a drive.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileEntries,
    ::testing::Values(
        HostileCase{"very_long_drive", std::string(300, 'A'), ""},
        HostileCase{"very_long_path", "", "C:\\" + std::string(300, 'L')},
        HostileCase{"control_characters_drive", codes({1, 9, 10, 27, 31}), ""},
        HostileCase{"control_characters_path", "", "C:\\" + codes({1, 2, 8, 10, 13}) + "X"},
        HostileCase{"codes_above_127_drive", codes({193}), ""},
        HostileCase{"codes_above_127_path", "", "C:\\" + codes({128, 233, 255}) + "." + codes({153})},
        HostileCase{"drive_bracket", "[", "[:\\RV"}, HostileCase{"drive_at_sign", "@", "@:\\RV"},
        HostileCase{"drive_backquote", "`", "`:\\RV"}, HostileCase{"drive_brace", "{", "{:\\RV"},
        HostileCase{"drive_above_127", "", codes({225}) + ":\\RV"},
        HostileCase{"drive_not_mounted", "", "Q:\\RV"},
        HostileCase{"dots_above_the_root", "", "C:\\..\\..\\..\\RV"},
        HostileCase{"dots_out_of_another_drive", "", "D:\\..\\..\\ESCAPE"},
        HostileCase{"dots_in_the_middle", "", "C:\\RV\\..\\..\\UP"},
        HostileCase{"link_out_of_the_drive", "", "C:\\LINK\\RV"}, HostileCase{"link_itself", "", "C:\\LINK"},
        HostileCase{"link_to_a_file_outside", "", "C:\\LEAK"}, HostileCase{"dangling_link", "", "C:\\DANGLE"},
        HostileCase{"wildcards", "", "C:\\R*V?"}, HostileCase{"device_name", "", "C:\\NUL"},
        HostileCase{"doubled_backslashes", "", "C:\\\\RV\\\\"},
        HostileCase{"quotes_and_percent", "", "C:\\\"%RV%\""}, HostileCase{"slashes", "", "C:/RV/../X"},
        HostileCase{"drive_only", "", "C:"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
