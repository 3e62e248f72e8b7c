// DOS names on the mounted drives: case-insensitive lookup, drive letters,
// both separators, ".." at the root, and every way out of the drive refused.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "files_support.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"
#include "tests/support/case_names.h"

using files_test::ScratchDrive;

namespace {

// Each test starts from the same small tree: files and a directory in mixed spellings, so that
// lookups have to match across case, and four links that either stay on the drive, leave it, or
// lead nowhere. The fixture's names are then asked for through DOS calls or through the machine's
// own `resolve`.
class DosNames : public ::testing::Test {
 protected:
  void SetUp() override {
    // A second scratch directory, apart from the drive's, gives the links something real to reach.
    // If a lookup followed one, it would find an existing file rather than fail by accident.
    outside = files_test::make_scratch_dir();
    files_test::write_file(outside + "/SECRET", "outside\r\n");
    files_test::write_file(drive.path("PAL1"), "p\r\n");
    mkdir(drive.path("Sub").c_str(), 0755);
    files_test::write_file(drive.path("Sub/inner.txt"), "i\r\n");
    // OUT is a directory off the drive and LEAK a file off it, so a refusal is needed both in the
    // middle of a path and at its end.
    symlink(outside.c_str(), drive.path("OUT").c_str());
    symlink((outside + "/SECRET").c_str(), drive.path("LEAK").c_str());
    // A relative target is taken from the link's own directory, so this link stays on the drive
    // and must be followed, unlike the others.
    symlink("Sub", drive.path("INLINK").c_str());
    symlink("/nonexistent/target", drive.path("DANGLE").c_str());
  }
  void TearDown() override { files_test::remove_tree(outside); }

  // Constructed with the fixture, before SetUp runs, which is why SetUp can already put files in
  // it.
  ScratchDrive drive;
  std::string outside;
};

// One name and what `resolve` must make of it. The error is the value `resolve` returns, not one
// read from errno.
struct NameCase {
  const char* name;
  int error;             // 0: resolves
  const char* relative;  // the host path below the drive when it resolves
  // A name can resolve with nothing there yet: NEW gives error 0 and a host path, but false here.
  // The last part then keeps the caller's spelling, as in sub\New.Pal, which becomes Sub/New.Pal:
  // the existing directory's case, then the new name's.
  bool exists;
};

// The rows with ".." show it stopping at the root: SUB\..\..\..\PAL1 goes up three levels from a
// depth of one and still ends at PAL1. OUT\..\PAL1 also resolves, because stepping back cancels
// OUT, whereas OUT by itself is refused. INLINK keeps its own name in the host path instead of its
// target's.
TEST_F(DosNames, ResolveOntoTheDrive) {
  const NameCase cases[] = {
      {"PAL1", 0, "PAL1", true},
      {"pal1", 0, "PAL1", true},
      {"C:pal1", 0, "PAL1", true},
      {"c:\\Pal1", 0, "PAL1", true},
      {"sub\\INNER.TXT", 0, "Sub/inner.txt", true},
      {"SUB/inner.txt", 0, "Sub/inner.txt", true},
      {".\\sub\\.\\inner.txt", 0, "Sub/inner.txt", true},
      {"..\\PAL1", 0, "PAL1", true},
      {"\\..\\..\\PAL1", 0, "PAL1", true},
      {"SUB\\..\\..\\..\\PAL1", 0, "PAL1", true},
      {"OUT\\..\\PAL1", 0, "PAL1", true},
      {"NEW", 0, "NEW", false},
      {"new.pal", 0, "new.pal", false},
      {"sub\\New.Pal", 0, "Sub/New.Pal", false},
      {"INLINK\\INNER.TXT", 0, "INLINK/inner.txt", true},
      {"NODIR\\X", ENOENT, nullptr, false},
      {"PAL1\\X", ENOENT, nullptr, false},
      {"SUB\\\\X", ENOENT, nullptr, false},
      {"D:X", ENOENT, nullptr, false},
      {"OUT", EACCES, nullptr, false},
      {"out\\secret", EACCES, nullptr, false},
      {"OUT\\NEWFILE", EACCES, nullptr, false},
      {"LEAK", EACCES, nullptr, false},
      {"DANGLE", EACCES, nullptr, false},
      {"A*B", EINVAL, nullptr, false},
      {"A?", EINVAL, nullptr, false},
      {"TAB\tNAME", EINVAL, nullptr, false},
      {".FOO", EINVAL, nullptr, false},
      {"SUB\\.HIDDEN", EINVAL, nullptr, false},
      {"...", EINVAL, nullptr, false},
      {"..\\.PAL", EINVAL, nullptr, false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    pc::DosLocation where;
    int error = pc::machine().dos.drives.resolve(c.name, where);
    EXPECT_EQ(error, c.error);
    // Rows that must fail have a null `relative`, which must not reach the string concatenation
    // below. The second test keeps an unexpected failure from being reported again through a
    // location that was not resolved.
    if (c.error == 0 && error == 0) {
      EXPECT_EQ(where.host_path, pc::machine().dos.drives.root('C') + "/" + c.relative);
      EXPECT_EQ(where.exists, c.exists);
    }
  }
}

// What a name is (a file, a directory, nothing), whether the way to it
// went through a link, and names relative to a current directory that was
// itself reached through a link or not.
TEST_F(DosNames, WhatNamesAreFromEveryCurrentDirectory) {
  // An empty name stands for the current directory here, though `dos_chdir` refuses one. Rows with
  // an error leave the two flags unused.
  const struct {
    const char* directory;
    const char* name;
    int error;
    bool exists, is_directory;
  } cases[] = {
      {"\\", "PAL1", 0, true, false},
      {"\\", "SUB", 0, true, true},
      {"\\", "SUB\\.", 0, true, true},
      {"\\", "SUB\\..", 0, true, true},
      {"\\", "", 0, true, true},
      {"\\", "INLINK", 0, true, true},
      {"\\", "NEW", 0, false, false},
      {"\\SUB", "inner.txt", 0, true, false},
      {"\\SUB", "", 0, true, true},
      {"\\SUB", "..\\PAL1", 0, true, false},
      {"\\SUB", "..\\LEAK", EACCES, false, false},
      {"\\SUB", "..\\OUT\\SECRET", EACCES, false, false},
      {"\\SUB", "NEW", 0, false, false},
      {"\\INLINK", "inner.txt", 0, true, false},
      {"\\INLINK", "", 0, true, true},
      {"\\INLINK", "..\\PAL1", 0, true, false},
      {"\\INLINK", "..\\LEAK", EACCES, false, false},
      {"\\INLINK", "NEW", 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " then " + c.name);
    // The directories all begin at the root, so a row does not depend on where the one before it
    // left the drive.
    ASSERT_EQ(dos_chdir(c.directory), 0);
    pc::DosLocation where;
    EXPECT_EQ(pc::machine().dos.drives.resolve(c.name, where), c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(where.exists, c.exists);
    EXPECT_EQ(where.is_directory, c.is_directory);
  }
  // The last row leaves the drive in INLINK. Going back to the root makes the SUB path below free
  // of links, so `through_link` can be false.
  ASSERT_EQ(dos_chdir("\\"), 0);
  pc::DosLocation where;
  ASSERT_EQ(pc::machine().dos.drives.resolve("SUB\\inner.txt", where), 0);
  EXPECT_FALSE(where.through_link);
  ASSERT_EQ(pc::machine().dos.drives.resolve("INLINK\\inner.txt", where), 0);
  EXPECT_TRUE(where.through_link);
  // The name resolved next has no link in it, so a true flag can only come from the current
  // directory.
  ASSERT_EQ(dos_chdir("INLINK"), 0);
  ASSERT_EQ(pc::machine().dos.drives.resolve("inner.txt", where), 0);
  EXPECT_TRUE(where.through_link) << "the current directory was reached through a link";
}

// Each name is tried for reading, writing, appending and removal, since following a link would do
// different harm in each: a write would empty SECRET, an append could add to it.
TEST_F(DosNames, EscapesCannotBeOpenedOrCreated) {
  for (const char* name : {"OUT\\SECRET", "LEAK", "DANGLE"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dos_fopen(name, "rt"), nullptr);
    EXPECT_EQ(dos_fopen(name, "wt"), nullptr);
    EXPECT_EQ(dos_fopen(name, "at"), nullptr);
    EXPECT_NE(dos_remove(name), 0);
  }
  // Checked after all names and modes, so a change made by any one of them shows up. The entry
  // count also catches a new file left beside SECRET.
  EXPECT_EQ(files_test::read_file(outside + "/SECRET"), "outside\r\n");
  EXPECT_EQ(files_test::entries(outside).size(), 1u);
  EXPECT_FALSE(files_test::exists("/nonexistent/target"));
}

// The fixture already has PAL1, so both spellings now exist side by side. Asking for each in turn
// rules out a lookup that simply takes the first match regardless of case.
TEST_F(DosNames, ExactSpellingWinsOverAnotherCase) {
  files_test::write_file(drive.path("pal1"), "lower\r\n");
  pc::DosLocation where;
  ASSERT_EQ(pc::machine().dos.drives.resolve("pal1", where), 0);
  EXPECT_EQ(where.host_path, pc::machine().dos.drives.root('C') + "/pal1");
  ASSERT_EQ(pc::machine().dos.drives.resolve("PAL1", where), 0);
  EXPECT_EQ(where.host_path, pc::machine().dos.drives.root('C') + "/PAL1");
}

TEST_F(DosNames, UnmountedDriveFailsToOpen) {
  // Cleared so that the ENOENT below has to come from the open and not from an earlier call.
  errno = 0;
  EXPECT_EQ(dos_fopen("E:\\PAL1", "rt"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(dos_fopen("E:NEW", "wt"), nullptr);
}

// Runs without the fixture because it needs a machine reset with no drives given.
TEST(DosDrives, DriveCDefaultsToTheStartDirectory) {
  pc::machine().reset();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  char real[4096];
  // The expected root is the path with its links resolved, so the plain `getcwd` result might not
  // match where the start directory is reached through a link.
  ASSERT_NE(realpath(cwd, real), nullptr);
  EXPECT_EQ(pc::machine().dos.drives.root('C'), real);
  EXPECT_EQ(pc::machine().dos.drives.root('D'), "");
}

TEST(DosDrives, OtherDrivesMountAndBecomeCurrent) {
  std::string c = files_test::make_scratch_dir(), d = files_test::make_scratch_dir();
  files_test::write_file(d + "/ONLYD", "d\r\n");
  pc::MachineOptions options;
  options.drives['C'] = c;
  // Mounted under a lower-case letter on purpose: the drive must still answer to "D:".
  options.drives['d'] = d;
  pc::machine().reset(options);
  // C is current after the reset, so a file that is only on D cannot be found without its drive
  // letter. The same open succeeds once D is current.
  EXPECT_EQ(dos_fopen("ONLYD", "rt"), nullptr);
  FILE* f = dos_fopen("D:onlyd", "rt");
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(dos_system("D:"), 0);
  f = dos_fopen("ONLYD", "rt");
  ASSERT_NE(f, nullptr);
  fclose(f);
  char cwd[80];
  ASSERT_NE(dos_getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_STREQ(cwd, "D:\\");
  EXPECT_NE(dos_system("Q:"), 0);
  // The machine goes back to its default drives before the directories they stood on are deleted.
  pc::machine().reset();
  files_test::remove_tree(c);
  files_test::remove_tree(d);
}

// The steps build on one another: directories are made, entered, filled, emptied and removed, so
// moving one changes why a later call succeeds or fails.
TEST_F(DosNames, DirectoriesMakeChangeAndRemove) {
  char cwd[80];
  ASSERT_NE(dos_getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_STREQ(cwd, "C:\\");
  EXPECT_EQ(dos_mkdir("C:\\REEL"), 0);
  EXPECT_NE(dos_mkdir("reel"), 0);  // already there
  EXPECT_EQ(dos_mkdir("REEL\\FRAMES"), 0);
  EXPECT_NE(dos_mkdir("NOPE\\DEEPER"), 0);
  EXPECT_EQ(dos_chdir("reel\\frames"), 0);
  ASSERT_NE(dos_getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_STREQ(cwd, "C:\\REEL\\FRAMES");
  // C:\REEL\FRAMES takes 14 characters and a terminator, 15 bytes, so 10 cannot hold it.
  EXPECT_EQ(dos_getcwd(cwd, 10), nullptr);  // too small: nothing written past it

  FILE* f = dos_fopen("HERE", "wt");
  ASSERT_NE(f, nullptr);
  fputs("x\n", f);
  ASSERT_EQ(fclose(f), 0);
  // Read from the host only after the close. It shows that a bare name lands in the current
  // directory and that text mode turns "\n" into "\r\n".
  EXPECT_EQ(files_test::read_file(drive.path("REEL/FRAMES/HERE")), "x\r\n");

  EXPECT_NE(dos_rmdir("\\REEL\\FRAMES"), 0);  // the current directory
  EXPECT_NE(dos_rmdir("\\REEL"), 0);          // holds the current one
  EXPECT_EQ(dos_chdir(".."), 0);
  EXPECT_NE(dos_chdir("PAL1"), 0);    // a file
  // The current directory is now \REEL, so HERE is what keeps FRAMES from being removed. Once that
  // file is gone, the same call succeeds.
  EXPECT_NE(dos_rmdir("FRAMES"), 0);  // not empty
  EXPECT_EQ(dos_remove("FRAMES\\here"), 0);
  EXPECT_NE(dos_remove("FRAMES\\here"), 0);
  EXPECT_NE(dos_remove("FRAMES"), 0);  // a directory is not a file
  EXPECT_EQ(dos_rmdir("FRAMES"), 0);
  EXPECT_FALSE(files_test::exists(drive.path("REEL/FRAMES")));
  EXPECT_EQ(dos_chdir("\\"), 0);
  ASSERT_NE(dos_getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_STREQ(cwd, "C:\\");
  EXPECT_NE(dos_rmdir("\\"), 0);
}

// The same host directory is mounted again, so SUB is still there to return to. Ending at the root
// therefore shows that the reset dropped the current directory.
TEST_F(DosNames, ResetForgetsTheCurrentDirectory) {
  ASSERT_EQ(dos_chdir("SUB"), 0);
  pc::MachineOptions options;
  options.drives['C'] = drive.dir;
  pc::machine().reset(options);
  char cwd[80];
  ASSERT_NE(dos_getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_STREQ(cwd, "C:\\");
}

// Each drive keeps its own current directory; a drive-qualified chdir sets
// that drive's and leaves the current drive as it is.
TEST(DosDrives, EachDriveHasItsOwnCurrentDirectory) {
  std::string c = files_test::make_scratch_dir(), d = files_test::make_scratch_dir();
  mkdir((c + "/Reel").c_str(), 0755);
  mkdir((c + "/Reel/Frames").c_str(), 0755);
  mkdir((d + "/PAL").c_str(), 0755);
  files_test::write_file(d + "/PAL/ONE", "d one");
  pc::MachineOptions options;
  options.drives['C'] = c;
  options.drives['D'] = d;
  pc::machine().reset(options);
  auto cwd = [] {
    char buffer[80];
    return std::string(dos_getcwd(buffer, sizeof buffer) ? buffer : "(none)");
  };
  EXPECT_EQ(cwd(), "C:\\");
  ASSERT_EQ(dos_chdir("reel\\frames"), 0);
  // The host directories are spelled Reel and Frames and the call used lower case, yet the answer
  // is in upper case.
  EXPECT_EQ(cwd(), "C:\\REEL\\FRAMES");
  ASSERT_EQ(dos_chdir("D:\\pal"), 0);
  EXPECT_EQ(cwd(), "C:\\REEL\\FRAMES") << "the current drive stays C";
  EXPECT_EQ(pc::machine().dos.drives.current(), 'C');
  // A name on D without a path starts in D's current directory.
  FILE* f = dos_fopen("D:ONE", "rb");
  // ONE exists only in D's PAL directory, so the open succeeds only if D's own current directory
  // is used.
  ASSERT_NE(f, nullptr);
  fclose(f);
  ASSERT_EQ(dos_system("D:"), 0);
  EXPECT_EQ(cwd(), "D:\\PAL");
  // Moves C up from \REEL\FRAMES to \REEL while D is current. The result is visible only after
  // switching back to C.
  ASSERT_EQ(dos_chdir("C:.."), 0);
  EXPECT_EQ(cwd(), "D:\\PAL");
  ASSERT_EQ(dos_system("C:"), 0);
  EXPECT_EQ(cwd(), "C:\\REEL");
  ASSERT_EQ(dos_chdir("\\"), 0);
  EXPECT_EQ(cwd(), "C:\\");
  pc::machine().reset();
  files_test::remove_tree(c);
  files_test::remove_tree(d);
}

// What each directory and file call gives and how errno says why, as the
// DOS C library has it: ENOENT for what is not there (a drive that does not
// exist included), EACCES for what may not be done (an empty floppy drive
// included), EINVAL for a bad argument.
struct CallCase {
  // `call` is a plain function pointer, so a row's lambda cannot capture anything. Rows name the
  // files that the test body creates, and those names must stay in step.
  const char* label;
  int (*call)();
  int error;  // 0: the call succeeds
};

using files_test::open_call;

// Similar mistakes differ in their errors: rmdir of a file gives ENOENT, while remove of a
// directory gives EACCES. Q: stands for a drive that does not exist, A: and B: for floppy drives
// with no disk.
const CallCase calls[] = {
    {"mkdir a new name", [] { return dos_mkdir("NEWDIR"); }, 0},
    {"mkdir in a subdirectory", [] { return dos_mkdir("SUB\\NEWDIR"); }, 0},
    {"mkdir an existing directory", [] { return dos_mkdir("SUB"); }, EACCES},
    {"mkdir an existing file", [] { return dos_mkdir("PAL1"); }, EACCES},
    {"mkdir the root", [] { return dos_mkdir("C:\\"); }, EACCES},
    {"mkdir below a missing directory", [] { return dos_mkdir("NOPE\\DEEPER"); }, ENOENT},
    {"mkdir below a file", [] { return dos_mkdir("PAL1\\DEEPER"); }, ENOENT},
    {"mkdir on a drive that does not exist", [] { return dos_mkdir("Q:\\NEW"); }, ENOENT},
    {"mkdir on an empty floppy drive", [] { return dos_mkdir("A:\\NEW"); }, EACCES},
    {"mkdir with no name", [] { return dos_mkdir(""); }, ENOENT},
    {"mkdir a name with a wildcard", [] { return dos_mkdir("A*B"); }, EINVAL},
    {"mkdir a name that begins with a dot", [] { return dos_mkdir(".NEW"); }, EINVAL},
    {"rmdir an empty directory", [] { return dos_rmdir("EMPTY"); }, 0},
    {"rmdir a directory with files", [] { return dos_rmdir("SUB"); }, EACCES},
    {"rmdir the root", [] { return dos_rmdir("\\"); }, EACCES},
    {"rmdir a missing directory", [] { return dos_rmdir("NOPE"); }, ENOENT},
    {"rmdir a file", [] { return dos_rmdir("PAL1"); }, ENOENT},
    {"rmdir on a drive that does not exist", [] { return dos_rmdir("Q:\\SUB"); }, ENOENT},
    {"remove a file", [] { return dos_remove("PAL1"); }, 0},
    {"remove a missing file", [] { return dos_remove("NOFILE"); }, ENOENT},
    {"remove a directory", [] { return dos_remove("EMPTY"); }, EACCES},
    {"remove a read-only file", [] { return dos_remove("RDONLY"); }, EACCES},
    {"remove on an empty floppy drive", [] { return dos_remove("B:PAL1"); }, EACCES},
    {"chdir a directory", [] { return dos_chdir("SUB"); }, 0},
    {"chdir a drive's root", [] { return dos_chdir("C:\\"); }, 0},
    {"chdir a missing directory", [] { return dos_chdir("NOPE"); }, ENOENT},
    {"chdir a file", [] { return dos_chdir("PAL1"); }, ENOENT},
    {"chdir with no name", [] { return dos_chdir(""); }, ENOENT},
    {"chdir on a drive that does not exist", [] { return dos_chdir("Q:\\"); }, ENOENT},
    {"chdir on an empty floppy drive", [] { return dos_chdir("A:\\"); }, EACCES},
    {"fopen rb an existing file", [] { return open_call("PAL1", "rb"); }, 0},
    {"fopen rt a missing file", [] { return open_call("NOFILE", "rt"); }, ENOENT},
    {"fopen rb a missing file", [] { return open_call("NOFILE", "rb"); }, ENOENT},
    {"fopen rt a directory", [] { return open_call("SUB", "rt"); }, EACCES},
    {"fopen wt a directory", [] { return open_call("SUB", "wt"); }, EACCES},
    {"fopen wt below a missing directory", [] { return open_call("NOPE\\NEW", "wt"); }, ENOENT},
    {"fopen on a drive that does not exist", [] { return open_call("Q:PAL1", "rt"); }, ENOENT},
    {"fopen on an empty floppy drive", [] { return open_call("A:PAL1", "rt"); }, EACCES},
    {"fopen with an update mode", [] { return open_call("PAL1", "r+"); }, EINVAL},
    {"fopen with no mode", [] { return open_call("PAL1", ""); }, EINVAL},
    {"fopen a name with a wildcard", [] { return open_call("PAL?", "rt"); }, EINVAL},
    {"fopen wt a name that begins with a dot", [] { return open_call(".PAL", "wt"); }, EINVAL},
    // Device names stand for the device in every directory, with any
    // extension; no host file of such a name is made or reached.
    {"fopen wt NUL in a subdirectory", [] { return open_call("SUB\\NUL.PAL", "wt"); }, 0},
    {"fopen rt NUL in a missing directory", [] { return open_call("NOPE\\NUL", "rt"); }, ENOENT},
    {"fopen wt a device with nothing connected", [] { return open_call("lpt1:", "wt"); }, EACCES},
    {"mkdir a device name", [] { return dos_mkdir("COM1"); }, EACCES},
    {"remove a device name", [] { return dos_remove("con.txt"); }, EACCES},
    {"mkdir below a device name", [] { return dos_mkdir("NUL\\NEW"); }, ENOENT},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `CallCase`. Failures then show the label instead of the struct's raw bytes.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.label; }

class DosCalls : public ::testing::TestWithParam<CallCase> {};

// The tree is built anew for each row, so a row that removes PAL1 or EMPTY cannot affect another.
TEST_P(DosCalls, ResultAndErrnoAsDosGivesThem) {
  ScratchDrive drive;
  files_test::write_file(drive.path("PAL1"), "p\r\n");
  files_test::write_file(drive.path("RDONLY"), "r\r\n");
  // On a POSIX host, deleting a file depends on the directory's permissions, not the file's. The
  // refusal expected for RDONLY therefore has to come from the DOS call itself.
  chmod(drive.path("RDONLY").c_str(), 0444);
  mkdir(drive.path("SUB").c_str(), 0755);
  files_test::write_file(drive.path("SUB/INNER"), "i\r\n");
  mkdir(drive.path("EMPTY").c_str(), 0755);
  // The setup calls may have left a value behind, and a failing row must not pass on that.
  errno = 0;
  const int result = GetParam().call();
  if (GetParam().error == 0) {
    EXPECT_EQ(result, 0) << std::strerror(errno);
  } else {
    EXPECT_EQ(result, -1);
    EXPECT_EQ(errno, GetParam().error) << std::strerror(errno);
  }
}

// Test names may not contain spaces or punctuation, so labels go through `case_name`. Labels must
// also remain distinct afterwards, because GoogleTest rejects duplicate names within a suite.
INSTANTIATE_TEST_SUITE_P(Calls, DosCalls, ::testing::ValuesIn(calls),
                         [](const ::testing::TestParamInfo<CallCase>& info) {
                           return support::case_name(info.param.label);
                         });

}  // namespace
