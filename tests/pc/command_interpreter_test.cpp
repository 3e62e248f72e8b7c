// The built-in command interpreter: COPY checked against a plain model of
// the file tree over every combination of source, destination and
// redirection that matters; the drive change; the refusals with their
// messages; COMSPEC; and hostile names that must neither hang nor reach
// outside the mounted directories.
#include "pc/command_interpreter.h"
#include "pc/dos_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "drive_trees.h"
#include "files_support.h"
#include "pc/dos_env.h"
#include "pc/machine.h"
#include "tests/support/case_names.h"
#include "tests/support/stdout_capture.h"

namespace {

using drive_trees::Tree;
using drive_trees::upper;

// Keys are full upper-case DOS names, and null contents mark a directory. C:\OUT must exist with
// text in it, because the model reads it for >> and the tests tell replacing from appending by
// that text.
const Tree start_tree = {
    {"A:\\RV.EXE", "rv program"}, {"A:\\SAMPLE", std::nullopt},  {"A:\\SAMPLE\\SHOT_006.SNP", "frame six"},
    {"C:\\DATA", "c data"},       {"C:\\OUT", "old output\r\n"}, {"C:\\SUB", std::nullopt},
    {"C:\\SUB\\INNER", "inner"},
};

struct Ran {
  int status;
  std::string screen;
};

// The capture must be in place before the line runs. The status is what dos_system returned, and
// the screen is everything written to standard output meanwhile, so text sent to a file does not
// appear in it.
Ran run(const std::string& line) {
  support::StdoutCapture capture;
  const int status = dos_system(line.c_str());
  return {status, capture.finish()};
}

// --- COPY against the model -------------------------------------------------

struct Redirect {
  const char* name;  // for the test name
  const char* text;  // what the line ends with
};

struct CopyCase {
  const char* source;       // as typed; empty: none
  const char* destination;  // as typed; empty: none
  Redirect redirect;
};

// The model's answer for one line: the tree after, what the screen shows,
// and the status.
struct Expected {
  // Starts as a copy of start_tree, so a refused command leaves it as it was, apart from what a
  // redirection does to C:\OUT.
  Tree tree;
  std::string screen;
  int status = 0;
};

// A name as the model resolves it, with the current drive C at its root.
std::string model_name(const std::string& typed) {
  // The steps build on each other: "sub\new.dat" becomes "SUB\NEW.DAT", then "C:SUB\NEW.DAT", then
  // "C:\SUB\NEW.DAT". An empty name ends as the root "C:\".
  std::string name = upper(typed);
  if (name.size() < 2 || name[1] != ':') name = "C:" + name;
  // Without a backslash after the colon the name is relative, and the model's current directory is
  // the root, so inserting one is enough. Trailing backslashes go afterwards, except the root's
  // own: "C:\SUB\" becomes "C:\SUB", while "C:" becomes "C:\".
  if (name.size() == 2 || name[2] != '\\') name.insert(2, "\\");
  while (name.size() > 3 && name.back() == '\\') name.pop_back();
  return name;
}

bool model_drive(const std::string& name) { return name[0] == 'A' || name[0] == 'C'; }
// Holds only for names that have been through model_name, where the root is the one form three
// characters long.
bool is_root(const std::string& name) { return name.size() == 3; }
bool is_directory(const Tree& t, const std::string& name) {
  if (is_root(name)) return true;
  auto it = t.find(name);
  // A name that is absent from the tree is no directory; one that is present with null contents
  // is.
  return it != t.end() && !it->second;
}
std::string parent_of(const std::string& name) {
  // In "C:\SUB\INNER" the last backslash is at 6, giving "C:\SUB". In "C:\DATA" it is at 2, and
  // the root must keep its backslash, giving "C:\". The root is its own parent.
  const size_t slash = name.rfind('\\');
  return slash <= 2 ? name.substr(0, 3) : name.substr(0, slash);
}

Expected model_copy(const CopyCase& c) {
  Expected e;
  e.tree = start_tree;
  std::vector<std::string> lines;
  // Replaces whatever lines there are and leaves the tree alone, so each refusal must be decided
  // before the model changes a file.
  auto fail = [&](const std::string& message) {
    lines = {message, "        0 file(s) copied"};
    e.status = 1;
  };
  const std::string source = model_name(c.source);
  // A missing destination means the current directory, which the model holds to be the root of C.
  std::string target = std::string(c.destination).empty() ? "C:\\" : model_name(c.destination);
  auto found = e.tree.find(source);
  // This must be asked first: an empty source has become "C:\" in model_name and would go on as a
  // name that is not in the tree. This refusal also has no line that counts files.
  if (std::string(c.source).empty()) {
    lines = {"Required parameter missing"};
    e.status = 1;
  } else if (!model_drive(source)) {
    fail("Invalid drive specification");
  } else if (found != e.tree.end() && !found->second) {
    // A directory stands for all its files, each named as it is copied;
    // a destination that is no directory receives them one after another.
    if (!model_drive(target)) {
      fail("Invalid drive specification");
    } else if (!is_directory(e.tree, parent_of(target)) && !is_directory(e.tree, target)) {
      fail("File creation error");
    } else {
      // Decides the meaning of the destination for the whole loop: a directory gets a file under
      // each source name, anything else is one file that receives them.
      const bool into = is_directory(e.tree, target);
      int copied = 0;
      // The loop walks a copy because it adds names to e.tree; walking e.tree itself could come
      // upon the files just made.
      const Tree before = e.tree;
      for (const auto& [name, contents] : before) {
        if (!contents || parent_of(name) != source || name == source) continue;
        // The line shows the source as typed, in upper case, followed by the file's own name:
        // A:\SAMPLE gives "A:\SAMPLE\SHOT_006.SNP".
        lines.push_back(upper(c.source) + "\\" + name.substr(name.rfind('\\') + 1));
        const std::string to =
            into ? target + (is_root(target) ? "" : "\\") + name.substr(name.rfind('\\') + 1) : target;
        // Assigning the contents and setting the count to 1 rest on SAMPLE holding a single file.
        // With one file, the answer is the same for a directory and for a plain destination.
        e.tree[to] = *contents;
        copied = 1;
      }
      lines.push_back("        " + std::to_string(copied) + " file(s) copied");
    }
  } else if (found == e.tree.end()) {
    // A source on a good drive that is not in the tree. The message carries the name as typed, in
    // upper case, not the resolved one: "DATA" would not become "C:\DATA".
    fail("File not found - " + upper(c.source));
  } else if (!model_drive(target)) {
    fail("Invalid drive specification");
  } else {
    // A directory as destination is completed with the source's own name, so that the two checks
    // below see the final file: "SUB" with A:\RV.EXE becomes "C:\SUB\RV.EXE". DATA copied to "C:"
    // becomes "C:\DATA" and is found to be the source itself.
    if (is_directory(e.tree, target))
      target += (is_root(target) ? "" : "\\") + source.substr(source.rfind('\\') + 1);
    if (!is_directory(e.tree, parent_of(target)))
      fail("File creation error");
    else if (target == source)
      fail("File cannot be copied onto itself");
    else {
      // found still points at the source here, since adding a key to a std::map leaves its
      // iterators valid.
      e.tree[target] = *found->second;
      lines = {"        1 file(s) copied"};
    }
  }

  // The command's console output, wherever the line sends it.
  std::string output;
  // The messages are gathered with bare newlines, as the screen shows them; the file branch below
  // turns each into CR LF.
  for (const std::string& l : lines) output += l + "\n";
  const std::string redirect = upper(c.redirect.text);
  if (redirect.empty()) {
    e.screen = output;
  } else if (redirect.find("NUL") == std::string::npos) {
    // A redirection to NUL gets here neither as screen text nor as a file, so the output is
    // dropped. After >> a successful copy leaves "old output" and the count line, both ended by CR
    // LF.
    std::string on_disk = redirect.find(">>") != std::string::npos ? *e.tree["C:\\OUT"] : "";
    for (char ch : output) on_disk += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    e.tree["C:\\OUT"] = on_disk;
  }
  return e;
}

// Empty parts are left out altogether, so a destination without a source would be read as the
// source. all_copy_cases makes no such pair.
std::string copy_line(const CopyCase& c) {
  std::string line = "copy";
  if (*c.source) line += std::string(" ") + c.source;
  if (*c.destination) line += std::string(" ") + c.destination;
  return line + c.redirect.text;
}

class CopyAgainstModel : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyAgainstModel, TreeScreenAndStatusAsTheModelSays) {
  const CopyCase& c = GetParam();
  // Each case lays out both drives anew, so no case sees files that another one made.
  drive_trees::TwoDrives drives(start_tree);
  const Expected want = model_copy(c);
  const std::string line = copy_line(c);
  const Ran ran = run(line);
  EXPECT_EQ(ran.status, want.status) << line;
  EXPECT_EQ(ran.screen, want.screen) << line;
  // Comparing the whole tree also finds stray files, lost files and a source that was changed, not
  // just a wrong destination.
  EXPECT_EQ(drives.tree(), want.tree) << line;
}

// One source for each branch of the model: files on both drives, a lower-case spelling, a missing
// file, a directory, a drive that is not there, and none at all.
const char* const sources[] = {"A:\\RV.EXE",
                               "a:\\rv.exe",
                               "A:\\SAMPLE\\SHOT_006.SNP",
                               "DATA",
                               "A:\\NONE.EXE",
                               "A:\\SAMPLE",
                               "Q:\\RV.EXE",
                               ""};
// These cover no destination, directories with and without a trailing backslash, a bare drive, new
// files, a missing directory, existing files on both drives and a missing drive. Some pairs name
// the source itself, such as DATA with DATA or with "C:".
const char* const destinations[] = {"",         "SUB",  "C:\\SUB\\",  "C:", "NEW.DAT", "SUB\\NEW.DAT",
                                    "NODIR\\X", "DATA", "A:\\RV.EXE", "Q:"};
const Redirect redirects[] = {
    {"screen", ""}, {"replace", " > OUT"}, {"append", " >>C:\\OUT"}, {"nowhere", " > nul"}};

std::vector<CopyCase> all_copy_cases() {
  std::vector<CopyCase> cases;
  // Seven sources with ten destinations and four redirections make 280 cases; the empty source
  // goes with the empty destination only and adds four.
  for (const char* s : sources)
    for (const char* d : destinations)
      for (const Redirect& r : redirects)
        if (*s || !*d) cases.push_back({s, d, r});  // no destination without a source
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Combinations, CopyAgainstModel, ::testing::ValuesIn(all_copy_cases()),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                           // The index keeps the names unique, which googletest requires, even
                           // where two spellings of one file give the same text.
                           return "from_" + support::case_name(info.param.source) + "_to_" +
                                  support::case_name(info.param.destination) + "_" +
                                  info.param.redirect.name + "_" + std::to_string(info.index);
                         });

// --- The rest of the language ----------------------------------------------

// Drive A with a disk, drive C empty apart from what a test puts there.
class Interpreter : public ::testing::Test {
 protected:
  Interpreter() : drives_(start_tree) {}
  drive_trees::TwoDrives drives_;
};

TEST_F(Interpreter, DriveChangeMakesTheDriveCurrentOrSaysItIsNone) {
  EXPECT_EQ(pc::machine().dos.drives.current(), 'C');
  EXPECT_EQ(run("A:").status, 0);
  EXPECT_EQ(pc::machine().dos.drives.current(), 'A');
  // Spaces around the command and a lower-case letter must not matter.
  EXPECT_EQ(run("  c:  ").status, 0);
  EXPECT_EQ(pc::machine().dos.drives.current(), 'C');
  // A refused change leaves the current drive as it was, which the check after it confirms.
  const Ran missing = run("Q:");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.screen, "Invalid drive specification\n");
  EXPECT_EQ(pc::machine().dos.drives.current(), 'C');
  // An empty floppy drive is a drive that does not answer.
  EXPECT_EQ(run("B:").screen, "Not ready reading drive B\n");
}

TEST_F(Interpreter, CopyLandsInTheCurrentDirectoryOfTheCurrentDrive) {
  // With C:\SUB current, the copy without a destination must land there. The redirection names its
  // full path, so OUT stays in the root.
  pc::machine().dos.drives.set_directory('C', {"SUB"});
  ASSERT_EQ(run("copy A:\\RV.EXE > C:\\OUT").status, 0);
  EXPECT_EQ(files_test::read_file(drives_.host_path("C:\\SUB\\RV.EXE")), "rv program");
  EXPECT_EQ(files_test::read_file(drives_.host_path("C:\\OUT")), "        1 file(s) copied\r\n");
  // From drive A, an unqualified destination is A's current directory.
  run("A:");
  pc::machine().dos.drives.set_directory('A', {"SAMPLE"});
  ASSERT_EQ(run("copy C:\\DATA").status, 0);
  EXPECT_EQ(files_test::read_file(drives_.host_path("A:\\SAMPLE\\DATA")), "c data");
}

struct RefusalCase {
  const char* name;
  const char* line;
  const char* screen;
  const char* out_after;  // C:\OUT afterwards; null: as it was
};

class Refusals : public Interpreter, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, AnswerWithTheMessageAndCopyNothing) {
  const RefusalCase& c = GetParam();
  // Taken after the fixture has laid out the drives, so that only what this line does can make a
  // difference.
  const Tree before = drives_.tree();
  const Ran ran = run(c.line);
  EXPECT_EQ(ran.status, 1) << c.line;
  EXPECT_EQ(ran.screen, c.screen) << c.line;
  Tree want = before;
  // Null and empty differ here: null expects the old OUT, while "" expects the redirection to have
  // emptied it.
  if (c.out_after) want["C:\\OUT"] = std::string(c.out_after);
  EXPECT_EQ(drives_.tree(), want) << c.line;
}

// Who complains decides where the text goes. Complaints of COPY itself, such as "Too many
// parameters - DATA", follow the redirection into OUT with CR LF, and the screen stays empty. A
// bad command, a syntax error or a redirection that cannot be opened is reported on the screen. A
// pipe refuses the whole line, so the copy in front of it makes no NEW.
INSTANTIATE_TEST_SUITE_P(
    Lines, Refusals,
    ::testing::Values(
        RefusalCase{"unknown_command", "dire A:\\", "Bad command or file name\n", nullptr},
        RefusalCase{"program_of_no_kind_known", "A:\\RV.EXE", "Cannot execute A:\\RV.EXE\n", nullptr},
        RefusalCase{"no_program_file", "A:\\RV.TXT", "Bad command or file name\n", nullptr},
        // The interpreter's own complaint stays on the screen; the
        // redirection file was made before the command was looked up.
        RefusalCase{"redirected_unknown", "tell hello > OUT", "Bad command or file name\n", ""},
        RefusalCase{"pipe", "copy A:\\RV.EXE | more", "Bad command or file name\n", nullptr},
        RefusalCase{"pipe_before_copy", "copy A:\\RV.EXE C:\\NEW|x", "Bad command or file name\n", nullptr},
        RefusalCase{"redirect_without_name", "copy A:\\RV.EXE >", "Syntax error\n", nullptr},
        RefusalCase{"input_missing", "copy A:\\RV.EXE < NOFILE", "File not found - NOFILE\n", nullptr},
        RefusalCase{"redirect_to_missing_drive", "copy A:\\RV.EXE > Q:\\OUT", "File creation error\n",
                    nullptr},
        RefusalCase{"redirect_into_missing_directory", "copy A:\\RV.EXE > C:\\NODIR\\OUT",
                    "File creation error\n", nullptr},
        RefusalCase{"too_many", "copy A:\\RV.EXE SUB DATA > OUT", "", "Too many parameters - DATA\r\n"},
        RefusalCase{"bad_switch", "copy /x A:\\RV.EXE > OUT", "", "Invalid switch - /X\r\n"},
        RefusalCase{"bare_copy", "COPY>OUT", "", "Required parameter missing\r\n"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(Interpreter, SwitchesAndSeparatorsAsDosReadsThem) {
  // /B and /V change nothing for one file; commas and semicolons separate.
  ASSERT_EQ(run("copy/b A:\\RV.EXE,SUB /v > NUL").status, 0);
  EXPECT_EQ(files_test::read_file(drives_.host_path("C:\\SUB\\RV.EXE")), "rv program");
  // The semicolon ends the command name, and the equals sign separates the two file names just as
  // a space does.
  ASSERT_EQ(run("Copy;A:\\SAMPLE\\SHOT_006.SNP=C:\\X.SNP").status, 0);
  EXPECT_EQ(files_test::read_file(drives_.host_path("C:\\X.SNP")), "frame six");
}

TEST_F(Interpreter, EmptyLineDoesNothingAndARedirectionAloneMakesAnEmptyFile) {
  const Tree before = drives_.tree();
  EXPECT_EQ(run("").status, 0);
  EXPECT_EQ(run("   ").status, 0);
  EXPECT_EQ(drives_.tree(), before);
  // No command follows the redirection, yet its file is made and the status is 0.
  EXPECT_EQ(run("> C:\\NEWOUT").status, 0);
  EXPECT_EQ(files_test::read_file(drives_.host_path("C:\\NEWOUT")), "");
}

struct CommandRecorder : pc::MachineObserver {
  std::vector<std::string> commands;
  void command_run(const std::string& command) override { commands.push_back(command); }
};

TEST_F(Interpreter, EveryRunIsReportedOnceWithTheLineAsGiven) {
  CommandRecorder recorder;
  // The machine holds a pointer to this local object, so it must be detached before the test
  // returns.
  pc::machine().observers.attach(&recorder);
  run("copy A:\\RV.EXE > OUT");
  run("bogus | thing");
  run("Q:");
  // Refused lines are reported too, with their redirection and in the case and spacing they were
  // given.
  EXPECT_EQ(recorder.commands, (std::vector<std::string>{"copy A:\\RV.EXE > OUT", "bogus | thing", "Q:"}));
  pc::machine().observers.detach(&recorder);
}

TEST_F(Interpreter, ComspecNamesTheInterpreterOrNothingRuns) {
  EXPECT_STREQ(dos_getenv("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_STREQ(dos_getenv("comspec"), "C:\\COMMAND.COM");
  // As with C's system, a null line asks whether there is an interpreter; anything but 0 means
  // yes.
  EXPECT_NE(dos_system(nullptr), 0);

  CommandRecorder recorder;
  pc::machine().observers.attach(&recorder);
  ASSERT_EQ(dos_putenv("COMSPEC=C:\\OTHER.COM"), 0);
  // Cleared first, so that the ENOENT seen below must come from this call.
  errno = 0;
  EXPECT_EQ(dos_system("A:"), -1);
  EXPECT_EQ(errno, ENOENT);
  ASSERT_EQ(dos_putenv("COMSPEC="), 0);
  EXPECT_EQ(dos_getenv("COMSPEC"), nullptr);
  EXPECT_EQ(dos_system(nullptr), 0);
  EXPECT_EQ(dos_system("A:"), -1);
  // Neither line was reported and the drive is still C, so a wrong or missing COMSPEC stops the
  // line before anything of it runs.
  EXPECT_TRUE(recorder.commands.empty());
  EXPECT_EQ(pc::machine().dos.drives.current(), 'C');
  pc::machine().observers.detach(&recorder);

  // A lower-case COMSPEC names the same file; a reset brings the default back.
  ASSERT_EQ(dos_putenv("COMSPEC=c:\\command.com"), 0);
  EXPECT_EQ(dos_system("A:"), 0);
  pc::machine().reset(pc::machine().options());
  EXPECT_STREQ(dos_getenv("COMSPEC"), "C:\\COMMAND.COM");
}

// Names are looked up without regard to case, and a value may hold semicolons and backslashes. An
// empty value removes the name, so a lookup then gives null. An empty name, a string without an
// equals sign and null are refused with -1.
TEST(DosEnvironment, PutenvSetsReplacesAndRemoves) {
  pc::machine().reset();
  EXPECT_EQ(dos_getenv("PATH"), nullptr);
  EXPECT_EQ(dos_putenv("path=C:\\;A:\\"), 0);
  EXPECT_STREQ(dos_getenv("PATH"), "C:\\;A:\\");
  EXPECT_EQ(dos_putenv("PATH=C:\\RV"), 0);
  EXPECT_STREQ(dos_getenv("Path"), "C:\\RV");
  EXPECT_EQ(dos_putenv("PATH="), 0);
  EXPECT_EQ(dos_getenv("PATH"), nullptr);
  EXPECT_EQ(dos_putenv("=value"), -1);
  EXPECT_EQ(dos_putenv("NOEQUALS"), -1);
  EXPECT_EQ(dos_putenv(nullptr), -1);
  EXPECT_EQ(dos_getenv(nullptr), nullptr);
}

// --- Hostile names and files ------------------------------------------------

TEST_F(Interpreter, NamedPipeOnTheDiskIsNoFileAndDoesNotHang) {
  // Opening a pipe for reading waits until someone writes to it, and nobody does here; a copy that
  // opened it without checking would hang the test.
  ASSERT_EQ(mkfifo(drives_.host_path("A:\\PIPE").c_str(), 0644), 0);
  const Ran ran = run("copy A:\\PIPE");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.screen, "File not found - A:\\PIPE\n        0 file(s) copied\n");
  EXPECT_FALSE(files_test::exists(drives_.host_path("C:\\PIPE")));
}

TEST_F(Interpreter, DevicesAndPipesAreNoFilesOnEitherSide) {
  // A device node needs root; a run without it skips the device lines.
  const bool devices = mknod(drives_.host_path("A:\\ZERO").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0 &&
                       mknod(drives_.host_path("C:\\SINK").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
  ASSERT_EQ(mkfifo(drives_.host_path("C:\\PIPE").c_str(), 0644), 0);
  if (devices) {
    // An endless source is never read.
    EXPECT_EQ(run("copy A:\\ZERO").screen, "File not found - A:\\ZERO\n        0 file(s) copied\n");
    EXPECT_FALSE(files_test::exists(drives_.host_path("C:\\ZERO")));
    EXPECT_EQ(run("copy A:\\RV.EXE C:\\SINK").screen, "Access denied\n        0 file(s) copied\n");
  }
  // Nothing waits for a reader of the pipe, and nothing takes its place.
  EXPECT_EQ(run("copy A:\\RV.EXE C:\\PIPE").screen, "Access denied\n        0 file(s) copied\n");
  // The redirection is opened before the command runs, so its refusal means that no copy is made
  // and NEW does not appear.
  EXPECT_EQ(run("copy A:\\RV.EXE C:\\NEW > C:\\PIPE").screen, "File creation error\n");
  EXPECT_FALSE(files_test::exists(drives_.host_path("C:\\NEW")));
  struct stat st;
  // Looks at the name itself without opening it: a copy that swapped in a finished file would
  // leave a regular file here.
  ASSERT_EQ(lstat(drives_.host_path("C:\\PIPE").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  if (devices) {
    ASSERT_EQ(lstat(drives_.host_path("C:\\SINK").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

TEST_F(Interpreter, LinksOutOfTheDriveAreNeitherReadNorWritten) {
  const std::string outside = files_test::make_scratch_dir();
  files_test::write_file(outside + "/SECRET", "secret");
  // One link leads to a file and the other to a directory, both outside the mounted trees, so
  // reading, writing and passing through a link are each tried.
  ASSERT_EQ(symlink((outside + "/SECRET").c_str(), drives_.host_path("A:\\LEAK").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), drives_.host_path("C:\\AWAY").c_str()), 0);

  // As a source, a link out of the drive counts as not found; as a destination, or on the way to
  // one, it gives "Access denied".
  EXPECT_EQ(run("copy A:\\LEAK").screen, "File not found - A:\\LEAK\n        0 file(s) copied\n");
  EXPECT_FALSE(files_test::exists(drives_.host_path("C:\\LEAK")));
  EXPECT_EQ(run("copy A:\\RV.EXE C:\\AWAY").screen, "Access denied\n        0 file(s) copied\n");
  EXPECT_EQ(run("copy A:\\RV.EXE C:\\AWAY\\RV.EXE").screen, "Access denied\n        0 file(s) copied\n");
  EXPECT_EQ(run("copy A:\\RV.EXE C:\\..\\..\\RV.EXE > NUL").status, 0);  // .. stops at the root
  EXPECT_TRUE(files_test::exists(drives_.host_path("C:\\RV.EXE")));
  run("copy A:\\RV.EXE > C:\\AWAY\\OUT");
  // The answer to the redirection above is not looked at; what counts is that the outside
  // directory still holds its one file.
  EXPECT_EQ(files_test::entries(outside), std::vector<std::string>{"SECRET"});
  files_test::remove_tree(outside);
}

struct HostileName {
  const char* name;
  std::string line;
};

class HostileNames : public Interpreter, public ::testing::WithParamInterface<HostileName> {};

TEST_P(HostileNames, AreRefusedOrCopiedInsideTheDrive) {
  const Ran ran = run(GetParam().line);
  // Whatever the answer, the trees hold only what a copy inside them makes.
  for (const auto& [name, contents] : drives_.tree()) {
    // Names from the start are passed over. Whatever is new must be on C and hold the bytes of
    // RV.EXE, the one readable source in these lines; a directory or other contents fail.
    if (start_tree.count(name)) continue;
    EXPECT_EQ(name.rfind("C:\\", 0), 0u) << name;
    EXPECT_EQ(contents, std::optional<std::string>("rv program")) << name;
  }
  // A line longer than DOS's command line is not run at all.
  EXPECT_TRUE(ran.status == 0 || ran.status == 1 || (ran.status == -1 && GetParam().line.size() > 126));
}

// In these strings a \x escape runs on through every hex digit that follows, so the character
// after one must not be 0 to 9 or A to F, as with the full stop and the W here.
INSTANTIATE_TEST_SUITE_P(
    Names, HostileNames,
    ::testing::Values(HostileName{"very_long_source", "copy A:\\" + std::string(300, 'X')},
                      HostileName{"very_long_destination", "copy A:\\RV.EXE " + std::string(5000, 'Y')},
                      HostileName{"control_characters", "copy A:\\RV\x01\x7f.EXE C:\\N\x02W"},
                      HostileName{"codes_above_127", "copy A:\\RV.EXE C:\\\xe9\xff\x80.\x99"},
                      HostileName{"odd_drive_letters", "copy [:\\RV.EXE @:\\X"},
                      HostileName{"dots_up_from_root", "copy A:\\..\\..\\..\\etc\\passwd"},
                      HostileName{"wildcards", "copy A:\\*.* C:\\"},
                      HostileName{"empty_components", "copy A:\\\\RV.EXE C:\\\\X"}),
    [](const ::testing::TestParamInfo<HostileName>& info) { return info.param.name; });

TEST_F(Interpreter, SystemTakesNoLineLongerThanDosCommandLine) {
  CommandRecorder recorder;
  pc::machine().observers.attach(&recorder);
  // The fixed part is 18 characters long: 5 for "copy ", 9 for the source, a space and 3 for
  // "C:\". With 108 Ns the line has exactly 126.
  const std::string longest = "copy A:\\RV.EXE C:\\" + std::string(126 - 18, 'N');
  ASSERT_EQ(longest.size(), 126u);
  // The limit counts the line as given, redirection included: the six characters of " > NUL" make
  // it 132.
  EXPECT_EQ(run(longest + " > NUL").status, -1);
  errno = 0;
  EXPECT_EQ(dos_system((longest + "X").c_str()), -1);
  EXPECT_EQ(errno, E2BIG);
  EXPECT_TRUE(recorder.commands.empty());
  // The longest line DOS takes runs.
  EXPECT_EQ(run(longest).status, 0);
  pc::machine().observers.detach(&recorder);
}

TEST_F(Interpreter, ReadOnlyDestinationIsRefusedAndKept) {
  chmod(drives_.host_path("C:\\DATA").c_str(), 0444);
  EXPECT_EQ(run("copy A:\\RV.EXE C:\\DATA").screen, "Access denied\n        0 file(s) copied\n");
  EXPECT_EQ(files_test::read_file(drives_.host_path("C:\\DATA")), "c data");
}

// A source that changes once COPY has opened it (another program at work on
// the disk): changed as the destination is created, before a byte is read.
struct ChangeAtCreate : pc::MachineObserver {
  // The host file to change, which must be set before the observer is attached.
  std::string host_path;
  void (*change)(const std::string& path) = nullptr;
  void file_opened(const std::string& op, const std::string&) override {
    // The source is opened with "open", which is passed over; the first other operation is the
    // creation of the destination. Clearing change afterwards makes it happen once for each copy.
    if (op == "open" || !change) return;
    change(host_path);
    change = nullptr;
  }
};

TEST_F(Interpreter, SourceThatChangesWhileCopiedLeavesTheOldDestinationWhole) {
  const struct {
    const char* label;
    void (*change)(const std::string& path);
  } cases[] = {
      {"shrinks", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 1000), 0); }},
      {"grows", [](const std::string& path) { files_test::write_file(path, std::string(300000, 'g')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Written anew in each round, because the round before has changed its length.
    files_test::write_file(drives_.host_path("A:\\BIG"), std::string(200000, 'b'));
    ChangeAtCreate changer;
    changer.host_path = drives_.host_path("A:\\BIG");
    changer.change = c.change;
    pc::machine().observers.attach(&changer);
    const Ran ran = run("copy A:\\BIG C:\\DATA");
    pc::machine().observers.detach(&changer);
    EXPECT_EQ(ran.status, 1);
    // COPY must notice that the length no longer fits what it opened, in either direction: 200000
    // bytes cut to 1000 or grown to 300000.
    EXPECT_EQ(ran.screen, "Read fault error reading drive A\n        0 file(s) copied\n");
    EXPECT_EQ(files_test::read_file(drives_.host_path("C:\\DATA")), "c data");
    // Listed on the host, so a leftover temporary file would show. The list is sorted because a
    // host directory has no set order.
    std::vector<std::string> names = files_test::entries(drives_.root('C'));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DATA", "OUT", "SUB"}));
  }
}

TEST_F(Interpreter, FileSizeLimitLeavesTheOldDestinationWhole) {
  // In a child: a size limit below the source's length makes every write
  // past it fail, as a full disk does.
  files_test::write_file(drives_.host_path("A:\\BIG"), std::string(100000, 'b'));
  // The limit holds for the whole process and cannot be raised again without privilege, so it is
  // set in a child.
  const int status = files_test::in_child([] {
    // By default this signal would kill the child at the first write past the limit; ignored, it
    // lets the write fail with an error that COPY can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {50000, 50000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const Ran ran = run("copy A:\\BIG C:\\DATA");
    // The child passes its verdict back as an exit status, with the screen text on stderr when it
    // is not the expected one.
    if (ran.screen == "Insufficient disk space\n        0 file(s) copied\n") return 0;
    std::fprintf(stderr, "the copy said: %s\n", ran.screen.c_str());
    return 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(files_test::read_file(drives_.host_path("C:\\DATA")), "c data");
  for (const std::string& name : files_test::entries(drives_.root('C')))
    EXPECT_EQ(name.find(".DATA."), std::string::npos) << "temporary file left: " << name;
}

}  // namespace
