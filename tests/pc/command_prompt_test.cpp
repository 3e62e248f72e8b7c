// The DOS prompt: lines typed at the keyboard, each command's screen in
// DOS's texts and columns, and the file tree afterwards, over a table of
// short sessions checked against a plain model of the tree; batch files,
// ERRORLEVEL, Ctrl-C and hostile input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "drive_trees.h"
#include "files_support.h"
#include "pc/builtin_programs.h"
#include "pc/command_interpreter.h"
#include "pc/dos_memory.h"
#include "pc/dos_process.h"
#include "pc/dos_stdio.h"
#include "pc/floppy_space.h"
#include "pc/host_program.h"
#include "pc/machine.h"
#include "pc/stub_program.h"
#include "tests/support/stdout_capture.h"

namespace {

using drive_trees::Tree;

// 31 May 1994, 06:22:00 UTC: every entry's time, so that DIR's dates are known.
constexpr time_t listing_time = 770365320;

// No program named RV is added in this file, so running RV.EXE prints this text. DIR's figures
// depend on its size as well: 79 bytes here and 14 in README.TXT make the 93 in the table.
const std::string stand_in = pc::stub_program_bytes({"RV", "RV stands in."});
// A built-in program that ends with status 3, and one that writes a line.
int ends_with_three(void) { return 3; }
// The newline reaches the screen as it is, but a redirected file gets CR LF, as the table expects
// of said.txt.
int says_hello(void) {
  std::printf("hello from a program\n");
  return 0;
}
// start_tree copies these strings while the globals of this file are set up, which goes in order
// of definition, so they must stay above it.
const std::string ends_three = pc::stub_program_bytes({"THREE", "THREE needs the PC."});
const std::string hello = pc::stub_program_bytes({"HELLO", "HELLO needs the PC."});

// Null contents mark a directory. In GREET.BAT, %PATH%%% gives the value of PATH and then a
// percent sign, so without a PATH only the sign is left. CHAIN.BAT starts INNER without CALL and
// does not come back, while OUTER.BAT uses CALL and does. LOOP.BAT and DEEP.BAT start themselves,
// one without CALL and one with it. Files on drive A also take up room, which free_a counts.
const Tree start_tree = {
    {"A:\\README.TXT", "hello\r\nworld\r\n"},
    {"A:\\RV.EXE", stand_in},
    {"A:\\SAMPLE", std::nullopt},
    {"A:\\SAMPLE\\SHOT_006.SNP", "frame six"},
    {"A:\\SAMPLE\\SHOT_007.SNP", "frame seven"},
    {"C:\\DATA", "c data"},
    {"C:\\NOTES.TXT", "notes\r\n"},
    // A host file that DOS cannot reach: AUX is a device in every directory.
    {"C:\\AUX.TXT", "not a device"},
    {"C:\\SUB", std::nullopt},
    {"C:\\SUB\\INNER", "inner"},
    {"C:\\THREE.EXE", ends_three},
    {"C:\\HELLO.COM", hello},
    {"C:\\GREET.BAT", "@ECHO OFF\r\nECHO Hello %1, %PATH%%%\r\nVER\r\n"},
    {"C:\\LOUD.BAT", "ECHO one\r\n  :LABEL\r\nREM two\r\n"},
    {"C:\\LEVEL.BAT",
     "@THREE\r\n@IF ERRORLEVEL 3 ECHO three or more\r\n@IF NOT ERRORLEVEL 4 ECHO below four\r\n"
     "@IF ERRORLEVEL 4 ECHO not shown\r\n"},
    {"C:\\LOOP.BAT", "@ECHO round\r\n@LOOP\r\n@ECHO never\r\n"},
    {"C:\\DEEP.BAT", "@CALL DEEP\r\n"},
    {"C:\\OUTER.BAT", "@ECHO outer\r\n@CALL INNER x\r\n@ECHO back\r\n"},
    {"C:\\INNER.BAT", "@ECHO inner %1\r\n"},
    {"C:\\CHAIN.BAT", "@ECHO chain\r\n@INNER y\r\n@ECHO not after a chain\r\n"},
};

// One command at the prompt: the prompt before it, what is typed (after a
// CR, the answers to the command's questions), and what the screen shows
// after the line's Enter up to the next prompt.
struct Step {
  // Empty while echo is off, when no prompt is shown.
  std::string prompt;
  std::string typed;
  // Includes the empty line that usually comes before the next prompt; an empty command and ECHO
  // OFF show nothing at all.
  std::string shown;
};

// A change the session makes to the tree: a file's new contents, a new
// directory (null contents) or a name that goes (gone).
struct Change {
  const char* name;
  const char* contents;
  // Looked at before contents, so a name that goes can leave its contents null without being taken
  // for a new directory.
  bool gone = false;
};

struct PromptCase {
  PromptCase(const char* name, std::vector<Step> steps, std::vector<Change> changes = {})
      : name(name), steps(std::move(steps)), changes(std::move(changes)) {}
  const char* name;
  std::vector<Step> steps;
  std::vector<Change> changes;
  // The constructor does not set it, so a session must end in the root of C with echo on, or its
  // transcript will not match.
  const char* last_prompt = "C:\\>";
};

// What the screen shows for a session: each step, then EXIT at the last
// prompt.
std::string transcript(const PromptCase& c) {
  std::string t;
  for (const Step& s : c.steps) {
    // What follows a CR in typed answers a question and is echoed within shown, so only the part
    // before it stands on the prompt's line. Without a CR, find gives npos and substr takes the
    // whole text.
    t += s.prompt + s.typed.substr(0, s.typed.find('\r')) + "\n" + s.shown;
  }
  return t + c.last_prompt + "exit\n";
}

struct Session {
  int status = -1;
  std::string screen;
};

// Types `lines` (each with Enter), then EXIT, at the prompt.
Session run_prompt(const std::vector<std::string>& lines, bool exit = true) {
  pc::Keyboard& keyboard = pc::machine().keyboard;
  // The keys are queued before the prompt starts, so it has them all waiting. Keys that a test
  // pushed earlier come first, and a CR inside a line acts as Enter in the middle of a step.
  for (const std::string& line : lines) {
    // The cast keeps codes above 127 as they are; a signed char such as \xe9 would otherwise be
    // passed as a negative number.
    for (char c : line) keyboard.push_char(static_cast<uint8_t>(c));
    keyboard.push_char('\r');
  }
  if (exit)
    for (char c : std::string("exit\r")) keyboard.push_char(static_cast<uint8_t>(c));
  Session s;
  // The capture is set up before the DOS streams go in and is finished after the host's are back,
  // so the whole session falls inside it.
  support::StdoutCapture capture;
  pc::install_dos_streams();
  try {
    s.status = pc::command_prompt();
  } catch (const pc::ProgramExit& e) {
    // Adding 100 tells this way out from a normal return: a ProgramExit with status 2 is seen as
    // 102, while EXIT gives 0. Catching it here also lets the host's streams be restored.
    s.status = 100 + e.status;  // the keys ran out
  }
  pc::restore_host_streams();
  // The Enter's echo returns the carriage as well.
  for (char c : capture.finish())
    if (c != '\r') s.screen += c;
  return s;
}

class Prompt : public ::testing::Test {
 protected:
  Prompt() : drives_(start_tree) {
    // DIR shows local times, so the zone is fixed at UTC; tzset makes the C library take up the
    // change. With another zone, 6:22a in the table would be off.
    setenv("TZ", "UTC0", 1);
    tzset();
    // Runs after the tree has been laid out, as it stamps entries that exist. Files that a test
    // adds later have their own times.
    drives_.set_times(listing_time);
    // The name ties the function to the program file: THREE.EXE and HELLO.COM carry these names in
    // their bytes, and running such a file calls the function registered for it.
    pc::add_builtin_program("THREE", ends_with_three);
    pc::add_builtin_program("HELLO", says_hello);
  }
  drive_trees::TwoDrives drives_;
};

class Sessions : public Prompt, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(Sessions, ScreenAndTreeAsDosHasThem) {
  const PromptCase& c = GetParam();
  std::vector<std::string> lines;
  for (const Step& s : c.steps) lines.push_back(s.typed);
  const Session s = run_prompt(lines);
  // Shows that the session ended by its EXIT; had an earlier command taken those keys, the
  // keyboard would have run dry and the status would be above 100.
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.screen, transcript(c));
  // The expected tree is the starting one with the listed changes, so an unlisted change to any
  // file fails the case.
  Tree want = start_tree;
  for (const Change& ch : c.changes) {
    if (ch.gone)
      want.erase(ch.name);
    else if (ch.contents)
      want[ch.name] = std::string(ch.contents);
    else
      want[ch.name] = std::nullopt;
  }
  EXPECT_EQ(drives_.tree(), want);
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// DIR A:'s lines, as the fixture's tree gives them.
const char* const volume_a = " Volume in drive A has no label\n";
// Room goes in sectors of 512 bytes. The four files on A are each shorter than that and SAMPLE
// takes one more, so 5 * 512 = 2560 of 1457664 bytes are used and 1455104 are left.
const std::string free_a = "                     1455104 bytes free\n";

// The steps of a session build on each other, so their order matters. LEVEL runs THREE, and its
// status 3 still answers the IF ERRORLEVEL typed after it. A file renamed or deleted early is
// missing later. DIR counts directories as files, and in SAMPLE also the two dot entries: 4
// entries, with 9 + 11 = 20 bytes. Several files copied into one are joined and count as 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Sessions,
    ::testing::Values(
        PromptCase{"ver_and_vol",
                   {{"C:\\>", "ver", "\nDOS Version 5.00\n\n"},
                    {"C:\\>", "VOL", "\n Volume in drive C has no label\n\n"},
                    {"C:\\>", "vol a:", "\n Volume in drive A has no label\n\n"},
                    {"C:\\>", "vol q:", "Invalid drive specification\n\n"}}},
        PromptCase{"dir_of_a_drive",
                   {{"C:\\>", "dir a:",
                     (std::string(volume_a) + " Directory of A:\\\n\n" +
                      "README   TXT        14 05-31-94   6:22a\n"
                      "RV       EXE        79 05-31-94   6:22a\n"
                      "SAMPLE       <DIR>     05-31-94   6:22a\n"
                      "        3 file(s)         93 bytes\n" +
                      free_a + "\n")}}},
        PromptCase{"dir_of_a_subdirectory_has_dot_entries",
                   {{"C:\\>", "DIR A:\\SAMPLE",
                     (std::string(volume_a) + " Directory of A:\\SAMPLE\n\n" +
                      ".            <DIR>     05-31-94   6:22a\n"
                      "..           <DIR>     05-31-94   6:22a\n"
                      "SHOT_006 SNP         9 05-31-94   6:22a\n"
                      "SHOT_007 SNP        11 05-31-94   6:22a\n"
                      "        4 file(s)         20 bytes\n" +
                      free_a + "\n")}}},
        PromptCase{"dir_with_wildcards",
                   {{"C:\\>", "dir a:\\sample\\shot_??7.*",
                     (std::string(volume_a) + " Directory of A:\\SAMPLE\n\n" +
                      "SHOT_007 SNP        11 05-31-94   6:22a\n"
                      "        1 file(s)         11 bytes\n" +
                      free_a + "\n")},
                    // A name without an extension lists every extension.
                    {"C:\\>", "dir a:readme",
                     (std::string(volume_a) + " Directory of A:\\\n\n" +
                      "README   TXT        14 05-31-94   6:22a\n"
                      "        1 file(s)         14 bytes\n" +
                      free_a + "\n")}}},
        PromptCase{"dir_wide",
                   {{"C:\\>", "dir/w a:",
                     (std::string(volume_a) + " Directory of A:\\\n\n" +
                      "README.TXT      RV.EXE          [SAMPLE]\n"
                      "        3 file(s)         93 bytes\n" +
                      free_a + "\n")}}},
        PromptCase{"dir_refusals",
                   {{"C:\\>", "dir a:\\nothing.*",
                     std::string(volume_a) + " Directory of A:\\\n\nFile not found\n\n"},
                    {"C:\\>", "dir a:\\none\\*.*",
                     std::string(volume_a) + " Directory of A:\\NONE\n\nFile not found\n\n"},
                    {"C:\\>", "dir q:", "Invalid drive specification\n\n"},
                    {"C:\\>", "dir b:", "Not ready reading drive B\n\n"},
                    {"C:\\>", "dir /x", "Invalid switch - /X\n\n"},
                    {"C:\\>", "dir a: b:", "Too many parameters - B:\n\n"}}},
        PromptCase{"cd_and_the_prompt",
                   {{"C:\\>", "cd", "C:\\\n\n"},
                    {"C:\\>", "cd sub", "\n"},
                    {"C:\\SUB>", "chdir", "C:\\SUB\n\n"},
                    {"C:\\SUB>", "cd..", "\n"},
                    {"C:\\>", "cd \\sub\\..\\nowhere", "Invalid directory\n\n"},
                    {"C:\\>", "cd a:\\sample", "\n"},
                    {"C:\\>", "cd a:", "A:\\SAMPLE\n\n"},
                    {"C:\\>", "a:", "\n"},
                    {"A:\\SAMPLE>", "cd\\", "\n"},
                    {"A:\\>", "c:", "\n"},
                    {"C:\\>", "q:", "Invalid drive specification\n\n"},
                    {"C:\\>", "cd q:\\", "Invalid drive specification\n\n"}}},
        PromptCase{"make_and_remove_directories",
                   {{"C:\\>", "md new", "\n"},
                    {"C:\\>", "mkdir new", "Unable to create directory\n\n"},
                    {"C:\\>", "md sub\\deeper", "\n"},
                    {"C:\\>", "rd sub", "Invalid path, not directory,\nor directory not empty\n\n"},
                    {"C:\\>", "rmdir sub\\deeper", "\n"},
                    {"C:\\>", "cd new", "\n"},
                    {"C:\\NEW>", "rd \\new", "Attempt to remove current directory - C:\\NEW\n\n"},
                    {"C:\\NEW>", "cd ..", "\n"},
                    {"C:\\>", "md", "Required parameter missing\n\n"},
                    {"C:\\>", "md nodir\\x", "Unable to create directory\n\n"}},
                   {{"C:\\new", nullptr}}},
        PromptCase{"delete",
                   {{"C:\\>", "del data", "\n"},
                    {"C:\\>", "erase data", "File not found\n\n"},
                    {"C:\\>", "del", "Required parameter missing\n\n"},
                    {"C:\\>", "del sub\\*.*\rn",
                     "All files in directory will be deleted!\nAre you sure (Y/N)?n\n\n"},
                    {"C:\\>", "del sub\rmaybe\ry",
                     "All files in directory will be deleted!\nAre you sure (Y/N)?maybe\n"
                     "Are you sure (Y/N)?y\n\n"}},
                   {{"C:\\DATA", nullptr, true}, {"C:\\SUB\\INNER", nullptr, true}}},
        PromptCase{"rename",
                   {{"C:\\>", "ren data data.old", "\n"},
                    {"C:\\>", "rename data x", "Duplicate file name or file not found\n\n"},
                    {"C:\\>", "ren notes.txt data.old", "Duplicate file name or file not found\n\n"},
                    {"C:\\>", "ren *.txt *.bak", "\n"},
                    {"C:\\>", "ren data.old c:\\x", "Invalid parameter - C:\\X\n\n"},
                    {"C:\\>", "ren data.old", "Required parameter missing\n\n"}},
                   {{"C:\\DATA", nullptr, true},
                    {"C:\\DATA.OLD", "c data"},
                    {"C:\\NOTES.TXT", nullptr, true},
                    {"C:\\NOTES.BAK", "notes\r\n"}}},
        PromptCase{"type",
                   {{"C:\\>", "type a:\\readme.txt", "hello\nworld\n\n"},
                    {"C:\\>", "type nothing", "File not found - NOTHING\n\n"},
                    {"C:\\>", "type sub", "Access denied\n\n"},
                    {"C:\\>", "type", "Required parameter missing\n\n"},
                    {"C:\\>", "type a:\\readme.txt > c:\\copy.txt", "\n"}},
                   {{"C:\\copy.txt", "hello\r\nworld\r\n"}}},
        PromptCase{"echo",
                   {{"C:\\>", "echo hello  there", "hello  there\n\n"},
                    {"C:\\>", "echo", "ECHO is on\n\n"},
                    {"C:\\>", "echo.", "\n\n"},
                    {"C:\\>", "echo off", ""},
                    // The prompt is gone while echo is off.
                    {"", "echo", "ECHO is off\n"},
                    {"", "echo on", "\n"}}},
        PromptCase{"set_and_path",
                   {{"C:\\>", "set", "COMSPEC=C:\\COMMAND.COM\n\n"},
                    {"C:\\>", "set colour=Blue", "\n"},
                    {"C:\\>", "path", "No Path\n\n"},
                    {"C:\\>", "path c:\\sub;a:\\", "\n"},
                    {"C:\\>", "set", "COMSPEC=C:\\COMMAND.COM\nCOLOUR=Blue\nPATH=C:\\SUB;A:\\\n\n"},
                    {"C:\\>", "set colour=", "\n"},
                    {"C:\\>", "path ;", "\n"},
                    {"C:\\>", "path", "No Path\n\n"},
                    {"C:\\>", "set nothing", "Syntax error\n\n"}}},
        PromptCase{"unknown_commands_and_empty_lines",
                   {{"C:\\>", "frobnicate", "Bad command or file name\n\n"},
                    {"C:\\>", "", ""},
                    {"C:\\>", "   ", ""},
                    {"C:\\>", "notes.txt", "Bad command or file name\n\n"},
                    {"C:\\>", "a:\\sample", "Bad command or file name\n\n"}}},
        PromptCase{"copy_with_wildcards",
                   {{"C:\\>", "copy a:\\sample\\*.snp sub",
                     "A:\\SAMPLE\\SHOT_006.SNP\nA:\\SAMPLE\\SHOT_007.SNP\n        2 file(s) copied\n\n"},
                    {"C:\\>", "copy a:\\sample\\*.snp *.frm",
                     "A:\\SAMPLE\\SHOT_006.SNP\nA:\\SAMPLE\\SHOT_007.SNP\n        2 file(s) copied\n\n"},
                    {"C:\\>", "copy a:\\sample\\*.snp all.snp",
                     "A:\\SAMPLE\\SHOT_006.SNP\nA:\\SAMPLE\\SHOT_007.SNP\n        1 file(s) copied\n\n"},
                    {"C:\\>", "copy a:\\*.zip", "File not found - A:\\*.ZIP\n        0 file(s) copied\n\n"},
                    {"C:\\>", "copy a:\\readme.txt", "        1 file(s) copied\n\n"}},
                   {{"C:\\SUB\\SHOT_006.SNP", "frame six"},
                    {"C:\\SUB\\SHOT_007.SNP", "frame seven"},
                    {"C:\\SHOT_006.FRM", "frame six"},
                    {"C:\\SHOT_007.FRM", "frame seven"},
                    {"C:\\all.snp", "frame sixframe seven"},
                    {"C:\\README.TXT", "hello\r\nworld\r\n"}}},
        PromptCase{"batch_files",
                   {{"C:\\>", "greet World", "Hello World, %\n\nDOS Version 5.00\n\n"},
                    {"C:\\>", "path a:\\", "\n"},
                    {"C:\\>", "greet.bat you", "Hello you, A:\\%\n\nDOS Version 5.00\n\n"},
                    {"C:\\>", "loud", "\nC:\\>ECHO one\none\n\nC:\\>REM two\n\n"},
                    {"C:\\>", "outer", "outer\ninner x\nback\n\n"},
                    {"C:\\>", "chain", "chain\ninner y\n\n"}}},
        PromptCase{"programs_and_errorlevel",
                   {{"C:\\>", "a:\\rv", "RV stands in.\n\n"},
                    {"C:\\>", "hello", "hello from a program\n\n"},
                    {"C:\\>", "hello > said.txt", "\n"},
                    {"C:\\>", "level", "three or more\nbelow four\n\n"},
                    {"C:\\>", "if errorlevel 3 echo still three", "still three\n\n"},
                    {"C:\\>", "if exist a:\\sample\\*.snp echo frames", "frames\n\n"},
                    {"C:\\>", "if not exist a:\\none echo no none", "no none\n\n"},
                    {"C:\\>", "if abc==abc echo same", "same\n\n"},
                    {"C:\\>", "if abc==ABC echo not the same", "\n"},
                    {"C:\\>", "if errorlevel", "Syntax error\n\n"}},
                   {{"C:\\said.txt", "hello from a program\r\n"}}},
        PromptCase{"devices",
                   {{"C:\\>", "echo to the screen > con", "to the screen \n\n"},
                    {"C:\\>", "echo lost >nul", "\n"},
                    {"C:\\>", "echo printed > prn", "Write fault error writing device PRN\n\n"},
                    {"C:\\>", "echo printed > sub\\lpt1.txt", "Write fault error writing device LPT1\n\n"},
                    {"C:\\>", "copy notes.txt con", "notes\n        1 file(s) copied\n\n"},
                    {"C:\\>", "copy notes.txt nul", "        1 file(s) copied\n\n"},
                    {"C:\\>", "copy notes.txt aux",
                     "Write fault error writing device AUX\n        0 file(s) copied\n\n"},
                    {"C:\\>", "copy con typed.txt\rfirst line\rlast\x1a",
                     "first line\nlast^Z\n        1 file(s) copied\n\n"},
                    {"C:\\>", "copy nul: empty.txt", "        1 file(s) copied\n\n"},
                    {"C:\\>", "copy con", "File cannot be copied onto itself\n        0 file(s) copied\n\n"},
                    {"C:\\>", "type nul", "\n"},
                    {"C:\\>", "type aux.txt", "File not found - AUX.TXT\n\n"},
                    {"C:\\>", "md con", "Unable to create directory\n\n"},
                    {"C:\\>", "ren notes.txt clock$", "Duplicate file name or file not found\n\n"},
                    {"C:\\>", "ren *.txt *.bak", "\n"},
                    {"C:\\>", "if exist sub\\nul echo a directory", "a directory\n\n"},
                    {"C:\\>", "if exist data\\nul echo not a directory", "\n"},
                    {"C:\\>", "dir aux.*",
                     " Volume in drive C has no label\n Directory of C:\\\n\nFile not found\n\n"}},
                   {{"C:\\TYPED.BAK", "first line\r\nlast"},
                    {"C:\\EMPTY.BAK", ""},
                    {"C:\\NOTES.TXT", nullptr, true},
                    {"C:\\NOTES.BAK", "notes\r\n"}}},
        PromptCase{"batch_that_starts_itself_is_stopped",
                   {{"C:\\>", "loop", repeated("round\n", 64) + "Batch files nested too deeply\n\n"},
                    {"C:\\>", "deep", "Batch files nested too deeply\n\n"},
                    {"C:\\>", "ver", "\nDOS Version 5.00\n\n"}}}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return info.param.name; });

TEST_F(Prompt, ClsLeavesThePromptAtTheTopOfAClearScreen) {
  // EXIT is left out because its echo would stand on the line that is checked; the prompt ends
  // when the keys run out.
  const Session s = run_prompt({"ver", "cls"}, false);
  EXPECT_EQ(s.screen, "C:\\>ver\n\nDOS Version 5.00\n\nC:\\>cls\nC:\\>");
  // The captured output keeps what came before CLS, so the clearing shows only in the machine's
  // text screen: the prompt on the first row and nothing on the second.
  EXPECT_EQ(pc::machine().text.dump().substr(0, 6), "C:\\>\n\n");
  EXPECT_EQ(pc::machine().text.cursor_row(), 0);
}

TEST_F(Prompt, ExitEndsThePromptWithStatusZeroAndCtrlCGivesANewPrompt) {
  // Ctrl-C while a line is typed drops the line.
  pc::machine().keyboard.push_char('d');
  pc::machine().keyboard.push_char('i');
  // Code 3 is Ctrl-C. These three keys are queued ahead of those that run_prompt adds, so "di" is
  // on the line when it comes, and VER starts on a fresh line.
  pc::machine().keyboard.push_char(3);
  const Session s = run_prompt({"ver"});
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.screen, "C:\\>di^C\n\nC:\\>ver\n\nDOS Version 5.00\n\nC:\\>exit\n");
}

TEST_F(Prompt, CtrlCInABatchFileAsksWhetherToStop) {
  // PAUSE waits for a key, which gives Ctrl-C a place to arrive inside the batch file; the ECHO
  // after it shows whether the file went on.
  files_test::write_file(drives_.host_path("C:\\WAIT.BAT"), "@PAUSE\r\n@ECHO after\r\n");
  // Ctrl-C at the pause; N goes on with the batch file, Y stops it.
  pc::Keyboard& keyboard = pc::machine().keyboard;
  // The letter after \x03 must not be a hex digit, or it would become part of the escape; n and y
  // are none.
  for (char c : std::string("wait\r\x03n")) keyboard.push_char(static_cast<uint8_t>(c));
  for (char c : std::string("wait\r\x03y")) keyboard.push_char(static_cast<uint8_t>(c));
  // No lines are given, so run_prompt adds just the EXIT behind the keys queued above.
  const Session s = run_prompt({});
  EXPECT_EQ(s.screen,
            "C:\\>wait\nPress any key to continue . . .^C\nTerminate batch job (Y/N)?n\nafter\n\n"
            "C:\\>wait\nPress any key to continue . . .^C\nTerminate batch job (Y/N)?y\n\n"
            "C:\\>exit\n");
}

TEST_F(Prompt, CtrlCWhileACommandReadsTypedLinesLeavesFilesAsTheyWere) {
  // TYPE CON and COPY CON read what is typed; Ctrl-C there ends the
  // command, closes what it opened, and a copy it did not finish does not
  // take the place of the file it was to replace.
  files_test::write_file(drives_.host_path("C:\\OLD.TXT"), "kept\r\n");
  pc::Keyboard& keyboard = pc::machine().keyboard;
  for (char c : std::string("type con\rab\x03copy con old.txt\rtyped line\r\x03"))
    keyboard.push_char(static_cast<uint8_t>(c));
  const Session s = run_prompt({"ver"});
  EXPECT_EQ(s.status, 0);
  EXPECT_NE(s.screen.find("DOS Version 5.00"), std::string::npos) << s.screen;
  EXPECT_EQ(files_test::read_file(drives_.host_path("C:\\OLD.TXT")), "kept\r\n");
  // Counted after the whole session, so a file that one of its commands left open would show here.
  EXPECT_EQ(pc::machine().dos.files.count(), 0u);
}

TEST_F(Prompt, AProgramIsFoundHereThenAlongThePathComBeforeExeBeforeBat) {
  // printf returns a negative number when it fails, so the status is 1 if the line could not be
  // written and 0 otherwise.
  pc::add_builtin_program("COMFILE", [] { return std::printf("the .COM\n") < 0 ? 1 : 0; });
  pc::add_builtin_program("EXEFILE", [] { return std::printf("the .EXE\n") < 0 ? 1 : 0; });
  // The same program goes under two names: ORDER.COM here, and BOTH.COM on drive A, which only the
  // path leads to.
  const std::string com = pc::stub_program_bytes({"COMFILE", "com"});
  files_test::write_file(drives_.host_path("C:\\ORDER.COM"), com);
  files_test::write_file(drives_.host_path("C:\\ORDER.EXE"), pc::stub_program_bytes({"EXEFILE", "exe"}));
  files_test::write_file(drives_.host_path("C:\\ORDER.BAT"), "@ECHO the .BAT\r\n");
  files_test::write_file(drives_.host_path("C:\\SUB\\BOTH.BAT"), "@ECHO here\r\n");
  files_test::write_file(drives_.host_path("A:\\BOTH.COM"), com);
  // Deleting the winner each time uncovers the next kind: COM, then EXE, then BAT. In SUB,
  // BOTH.BAT wins over A:\BOTH.COM although the path is set, so the current directory comes before
  // the order of kinds. From the root the path finds the COM file, and without a path nothing is
  // found.
  const Session s = run_prompt({"order", "del order.com", "order", "del order.exe", "order", "cd sub",
                                "path a:\\", "both", "cd \\", "both", "path ;", "both"});
  EXPECT_EQ(s.screen,
            "C:\\>order\nthe .COM\n\nC:\\>del order.com\n\nC:\\>order\nthe .EXE\n\n"
            "C:\\>del order.exe\n\nC:\\>order\nthe .BAT\n\nC:\\>cd sub\n\nC:\\SUB>path a:\\\n\n"
            "C:\\SUB>both\nhere\n\nC:\\SUB>cd \\\n\nC:\\>both\nthe .COM\n\nC:\\>path ;\n\n"
            "C:\\>both\nBad command or file name\n\nC:\\>exit\n");
}

TEST_F(Prompt, WithoutKeysThePcStops) {
  // A host that has no more keys ends the prompt, which must not take it
  // for a Ctrl-C and prompt again.
  const Session s = run_prompt({"ver"}, false);
  // This is 100 plus the status 2 of the ProgramExit that run_prompt caught; a normal end of the
  // prompt would give 0.
  EXPECT_EQ(s.status, 102);
}

TEST_F(Prompt, ProgramsEndWithTheirFilesClosedAndMemoryFreed) {
  // Static, because a lambda without captures can use it, and the program is registered as such a
  // lambda.
  static FILE* left_open = nullptr;
  pc::add_builtin_program("LEAKY", [] {
    left_open = dos_fopen("C:\\LEFT.TXT", "wt");
    std::printf("to the redirection\n");
    // The text is written but the file is not closed, so whoever ends the program has to deal with
    // it.
    std::fputs("half", left_open);
    dos_malloc(1000);
    return 0;
  });
  files_test::write_file(drives_.host_path("C:\\LEAKY.EXE"), pc::stub_program_bytes({"LEAKY", "leaky"}));
  // The second command appends to the file the first one made, which works only if the redirection
  // was closed and its text completed when the program ended.
  const Session s = run_prompt({"leaky > C:\\OUT.TXT", "echo done>>C:\\OUT.TXT"});
  EXPECT_EQ(s.status, 0);
  // The program's write that it never completed is abandoned; the
  // interpreter's own redirection file is whole.
  EXPECT_FALSE(files_test::exists(drives_.host_path("C:\\LEFT.TXT")));
  EXPECT_EQ(files_test::read_file(drives_.host_path("C:\\OUT.TXT")), "to the redirection\r\ndone\r\n");
  EXPECT_EQ(pc::machine().dos.files.count(), 0u);
  // The 1000 bytes that the program did not free must have gone back to DOS with its end, or a
  // block would still be counted.
  EXPECT_EQ(pc::machine().dos.memory.blocks(), 0u);
}

TEST_F(Prompt, AProgramsOwnFilesAreSyncedTheInterpretersAreNot) {
  // Starts as false, so the test also fails if the program did not run at all.
  static bool synced_in_program = false;
  pc::add_builtin_program("SYNCED", [] {
    synced_in_program = pc::machine().dos.files.syncs_writes();
    return 0;
  });
  files_test::write_file(drives_.host_path("C:\\SYNCED.EXE"), pc::stub_program_bytes({"SYNCED", "synced"}));
  // The redirection gives the interpreter a file of its own while the program runs, so the setting
  // is read with both at work.
  run_prompt({"synced > C:\\OUT.TXT"});
  EXPECT_TRUE(synced_in_program);
  EXPECT_TRUE(pc::machine().dos.files.syncs_writes());
}

TEST_F(Prompt, WritingOnADiskImageIsRefusedAsOnAWriteProtectedDisk) {
  // The image is made with mtools, so a host without them skips the test instead of failing it.
  if (access("/usr/bin/mformat", X_OK) != 0) GTEST_SKIP() << "mtools is not installed";
  const std::string dir = files_test::make_scratch_dir();
  const std::string image = dir + "/DISK.IMG";
  files_test::write_file(dir + "/HI.TXT", "hi\r\n");
  // Makes a 1440 KB image with a label and a serial number, which VOL must show again below:
  // 12345678 is printed as 1234-5678.
  ASSERT_EQ(
      pc::run_host_program(
          {"mformat", "-i", image, "-C", "-f", "1440", "-v", "PICTURES", "-N", "12345678", "::"}, {}, 30)
          .status,
      0);
  ASSERT_EQ(pc::run_host_program({"mcopy", "-i", image, dir + "/HI.TXT", "::/"}, {}, 30).status, 0);
  pc::MachineOptions options = pc::machine().options();
  // Index 1 is drive B. Starting from the current options keeps the other drives, and COPY needs
  // C:\DATA as its source.
  options.floppy_disks[1] = {image};
  pc::machine().reset(options);
  // The first two commands read, to show that the image is in use; the other four would each
  // change the disk and must be refused with the same message.
  const Session s = run_prompt(
      {"type b:hi.txt", "vol b:", "copy c:\\data b:", "del b:hi.txt", "md b:\\new", "ren b:hi.txt ho.txt"});
  EXPECT_EQ(s.screen,
            "C:\\>type b:hi.txt\nhi\n\n"
            "C:\\>vol b:\n\n Volume in drive B is PICTURES\n Volume Serial Number is 1234-5678\n\n"
            "C:\\>copy c:\\data b:\nWrite protect error writing drive B\n        0 file(s) copied\n\n"
            "C:\\>del b:hi.txt\nWrite protect error writing drive B\n\n"
            "C:\\>md b:\\new\nWrite protect error writing drive B\n\n"
            "C:\\>ren b:hi.txt ho.txt\nWrite protect error writing drive B\n\n"
            "C:\\>exit\n");
  // The machine is reset before the image is deleted, so it does not go on with a disk whose file
  // has gone.
  pc::machine().reset();
  files_test::remove_tree(dir);
}

TEST_F(Prompt, AFullFloppyTakesNoMoreThanItsRoom) {
  // Drive A's disk is nearly full: a file of 2,000 bytes is left 1,536.
  const std::string filler = std::string(pc::floppy_capacity_bytes - 2560 - 1536, 'f');
  // The 2560 bytes are what the starting tree takes up on A. With the filler, three sectors of 512
  // bytes are left.
  files_test::write_file(drives_.host_path("A:\\FILLER"), filler);
  // Needs four sectors, 2048 bytes, and does not fit in 1536.
  files_test::write_file(drives_.host_path("C:\\BIG"), std::string(2000, 'b'));
  // Rounds up to three sectors, 1536 bytes, and so fills the disk exactly; the second copy finds
  // no room at all.
  files_test::write_file(drives_.host_path("C:\\SMALL"), std::string(1500, 's'));
  const Session s = run_prompt({"copy big a:", "copy small a:", "copy small a:again"});
  EXPECT_EQ(s.screen,
            "C:\\>copy big a:\nInsufficient disk space\n        0 file(s) copied\n\n"
            "C:\\>copy small a:\n        1 file(s) copied\n\n"
            "C:\\>copy small a:again\nInsufficient disk space\n        0 file(s) copied\n\n"
            "C:\\>exit\n");
  EXPECT_FALSE(files_test::exists(drives_.host_path("A:\\BIG")));
  EXPECT_FALSE(files_test::exists(drives_.host_path("A:\\AGAIN")));
  // Starts at 1, so that the 0 checked below must have been set by the call.
  uint64_t free_bytes = 1;
  ASSERT_TRUE(pc::machine().dos.drives.free_space('A', free_bytes));
  EXPECT_EQ(free_bytes, 0u);
}

// --- Hostile input -----------------------------------------------------------

TEST_F(Prompt, LongLinesControlAndUpperHalfBytesNeitherCrashNorReachOutside) {
  const std::string outside = files_test::make_scratch_dir();
  // A directory link that leads out of the mounted tree; DIR, TYPE and CD each try to go through
  // it.
  ASSERT_EQ(symlink(outside.c_str(), drives_.host_path("C:\\AWAY").c_str()), 0);
  files_test::write_file(outside + "/SECRET.TXT", "the hidden words");
  // A batch file line far longer than DOS's command line keeps its first
  // 127 characters.
  files_test::write_file(drives_.host_path("C:\\LONG.BAT"), "@ECHO " + std::string(5000, 'L') + "\r\n");
  // The first line is 300 characters long: 127 are taken, the other 173 give a beep each, and
  // Enter still runs what was taken.
  const Session s = run_prompt({std::string(300, 'x'), "type \x01\x02\x7f", "dir \xe9\xff\x80",
                                "cd \\..\\..\\..", "dir away", "type away\\secret.txt", "cd away",
                                "copy \\..\\..\\etc\\passwd", "long", "echo \xe9t\xe9"});
  EXPECT_EQ(s.status, 0);
  // The line editor takes 127 characters and refuses the rest with a beep.
  EXPECT_NE(s.screen.find("C:\\>" + std::string(127, 'x') + std::string(173, '\a') + "\nBad command"),
            std::string::npos);
  // The echo shows control codes as a caret and a letter, while the error message repeats the name
  // with its raw bytes.
  EXPECT_NE(s.screen.find("C:\\>type ^A^B\x7f\nFile not found - \x01\x02\x7f\n"), std::string::npos);
  EXPECT_NE(s.screen.find("C:\\>cd \\..\\..\\..\n\nC:\\>"), std::string::npos);
  EXPECT_NE(
      s.screen.find("C:\\>dir away\n Volume in drive C has no label\n Directory of C:\\\n\nFile not found"),
      std::string::npos);
  // The words stand only in the file's contents and not in a typed line, so finding them would
  // mean that the link was followed.
  EXPECT_EQ(s.screen.find("hidden words"), std::string::npos);
  EXPECT_NE(s.screen.find("C:\\>cd away\nInvalid directory\n"), std::string::npos);
  // Of the 127 characters kept from the batch line, "@ECHO " takes 6, which leaves 121 Ls on the
  // screen.
  EXPECT_NE(s.screen.find("\n" + std::string(121, 'L') + "\n"), std::string::npos);
  EXPECT_NE(s.screen.find("C:\\>echo \xe9t\xe9\n\xe9t\xe9\n"), std::string::npos);
  // The listing covers writing as well as reading: nothing may have been added next to the one
  // file.
  EXPECT_EQ(files_test::entries(outside), std::vector<std::string>{"SECRET.TXT"});
  files_test::remove_tree(outside);
}

TEST_F(Prompt, WildcardsOverThousandsOfFiles) {
  const std::string many = drives_.host_path("C:\\MANY");
  mkdir(many.c_str(), 0755);
  // Must stay at 2000 or more, because the last check subtracts the whole range F1000 to F1999.
  constexpr int count = 3000;
  for (int i = 0; i < count; ++i) files_test::write_file(many + "/F" + std::to_string(i) + ".DAT", "x");
  const Session s = run_prompt(
      {"dir many\\*.dat > nul", "dir /w many > C:\\LIST.TXT", "del many\\f1*.dat", "dir many\\f1*.*"});
  EXPECT_EQ(s.status, 0);
  const std::string list = files_test::read_file(drives_.host_path("C:\\LIST.TXT"));
  // DIR also counts the two dot entries, hence 3002; the bytes are 3000 files of one byte each.
  EXPECT_NE(list.find("     3002 file(s)       3000 bytes\r\n"), std::string::npos);
  EXPECT_NE(
      s.screen.find(
          "C:\\>dir many\\f1*.*\n Volume in drive C has no label\n Directory of C:\\MANY\n\nFile not found"),
      std::string::npos);
  // F1, F10 to F19, F100 to F199, F1000 to F1999 went.
  EXPECT_EQ(files_test::entries(many).size(), static_cast<size_t>(count - 1 - 10 - 100 - 1000));
}

TEST_F(Prompt, DirPausesAfterEachScreenful) {
  const std::string many = drives_.host_path("C:\\PAGES");
  mkdir(many.c_str(), 0755);
  for (int i = 0; i < 30; ++i) files_test::write_file(many + "/P" + std::to_string(100 + i), "");
  pc::Keyboard& keyboard = pc::machine().keyboard;
  // The space after the CR is the key that answers the pause. One is enough: 3 heading lines, 32
  // entries and 2 closing lines make 37, which is less than two screenfuls of 23.
  for (char c : std::string("dir /p pages\r ")) keyboard.push_char(static_cast<uint8_t>(c));
  const Session s = run_prompt({});
  const size_t pause = s.screen.find("Press any key to continue . . .\n");
  ASSERT_NE(pause, std::string::npos) << s.screen;
  // Twenty-three lines, the header among them, before the pause.
  EXPECT_EQ(std::count(s.screen.begin(), s.screen.begin() + static_cast<long>(pause), '\n'), 1 + 23);
  // Thirty files and the two dot entries; the files are empty, so the total is 0.
  EXPECT_NE(s.screen.find("       32 file(s)          0 bytes\n"), std::string::npos);
}

}  // namespace
