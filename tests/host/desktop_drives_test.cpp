// The drives of a desktop start and the shipped files found from the
// program's own place: the user's data directory as drive C with its first
// copy of the sample library, the disks in drive A, and a drive the command
// line gives kept as given.
#include "host/desktop_drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/data_dir.h"
#include "tests/host/host_support.h"

namespace {

using host_test::ScratchDir;

// Sets or unsets an environment variable for the test's lifetime.
class EnvValue {
 public:
  // The value is copied before the change, as the pointer from getenv may not outlast it.
  EnvValue(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // An unset variable must be unset again, not left empty; had_ keeps the two apart.
  ~EnvValue() {
    if (had_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

struct DataHomeCase {
  const char* name;
  const char* xdg_data_home;  // null: unset
  const char* home;           // null: unset
  const char* dir;            // expected; null: refused
};

// HOME matters just as the fallback: a usable XDG_DATA_HOME works without it, while a missing or
// relative HOME is refused when nothing else is given.
const DataHomeCase data_home_cases[] = {
    {"xdg_data_home", "/x/data", "/home/u", "/x/data/reelsmith"},
    {"xdg_unset", nullptr, "/home/u", "/home/u/.local/share/reelsmith"},
    {"xdg_empty", "", "/home/u", "/home/u/.local/share/reelsmith"},
    // The base directory rules ignore a relative path.
    {"xdg_relative", "data", "/home/u", "/home/u/.local/share/reelsmith"},
    {"no_home", nullptr, nullptr, nullptr},
    {"home_relative", nullptr, "home", nullptr},
    {"xdg_without_home", "/x/data", nullptr, "/x/data/reelsmith"},
};

class DataHome : public ::testing::TestWithParam<DataHomeCase> {};

TEST_P(DataHome, FollowsTheBaseDirectoryRules) {
  const DataHomeCase& c = GetParam();
  // Both variables are set or unset in each case, so the environment of whoever runs the tests
  // cannot change the result.
  EnvValue xdg("XDG_DATA_HOME", c.xdg_data_home);
  EnvValue home("HOME", c.home);
  std::string dir, error;
  const bool ok = host::user_data_directory(dir, error);
  EXPECT_EQ(ok, c.dir != nullptr) << error;
  if (c.dir) {
    EXPECT_EQ(dir, c.dir);
  } else {
    // The refusal has to name the option it came from, so that the user knows what asked for the
    // directory.
    EXPECT_NE(error.find("--desktop"), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DataHome, ::testing::ValuesIn(data_home_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A scratch data directory with a sample library, and a user's directory.
class UserDrive : public ::testing::Test {
 protected:
  // Members are built before SetUp runs, so dir and library are ready here. Each test gets its own
  // fixture and so its own scratch directory.
  void SetUp() override {
    ::mkdir(dir.file("share").c_str(), 0755);
    host_test::write_file(dir.file("share/BESTHUES"), library);
  }
  // Nothing in SetUp makes this path. Its parents home and home/data are missing too, so
  // prepare_user_drive has to make the whole chain unless a test does it first.
  std::string user() const { return dir.file("home/data/reelsmith"); }
  std::vector<std::string> entries_of_user() const { return support::entries(user()); }

  ScratchDir dir;
  // The line ends in CR LF, so a copy that changed line ends would not compare equal.
  const std::string library = "Palette descriptor: SAMPLE\r\n";
};

TEST_F(UserDrive, IsMadeWithACopyOfTheSampleLibrary) {
  std::string note, error;
  ASSERT_TRUE(host::prepare_user_drive(user(), dir.file("share"), note, error)) << error;
  EXPECT_EQ(note, "");
  EXPECT_EQ(host_test::read_file(user() + "/BESTHUES"), library);
  EXPECT_EQ(entries_of_user(), std::vector<std::string>{"BESTHUES"}) << "no temporary file left";
  // The directories made for it are the user's alone.
  struct stat st {};
  // The parent is looked at, not the drive itself, to show that directories made on the way get
  // the narrow mode as well. The mask leaves out the file type bits: 0700 gives nothing to group
  // and others.
  ASSERT_EQ(::stat(dir.file("home/data").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Anything at all under the name BESTHUES counts as the user's, even a link whose target is
// missing, which a check that follows links would take for a free name.
TEST_F(UserDrive, KeepsWhateverTheUserHasAsBesthues) {
  const std::vector<std::pair<const char*, void (*)(const std::string&)>> kinds = {
      {"edited file", [](const std::string& p) { host_test::write_file(p, "my own palettes"); }},
      {"directory", [](const std::string& p) { ::mkdir(p.c_str(), 0755); }},
      {"link to nowhere", [](const std::string& p) { ASSERT_EQ(::symlink("gone", p.c_str()), 0); }},
  };
  for (const auto& [kind, make] : kinds) {
    SCOPED_TRACE(kind);
    std::error_code ec;
    // Each kind starts from an empty drive; what the round before left would get in the way of
    // make.
    std::filesystem::remove_all(dir.file("home"), ec);
    std::filesystem::create_directories(user(), ec);
    const std::string besthues = user() + "/BESTHUES";
    make(besthues);
    struct stat before {};
    // lstat looks at the link itself. stat would follow it and fail for the link to nowhere. This
    // also catches a make that failed, since an ASSERT inside the lambda leaves just the lambda.
    ASSERT_EQ(::lstat(besthues.c_str(), &before), 0);
    std::string note, error;
    ASSERT_TRUE(host::prepare_user_drive(user(), dir.file("share"), note, error)) << error;
    struct stat after {};
    ASSERT_EQ(::lstat(besthues.c_str(), &after), 0);
    // The same inode and mode show that the entry was neither replaced nor changed in kind; a
    // rewritten copy under the same name would normally have another inode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // Just the edited file has contents to compare; the directory and the link cannot be read as
    // files.
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(host_test::read_file(besthues), "my own palettes");
    }
    EXPECT_EQ(entries_of_user(), std::vector<std::string>{"BESTHUES"});
  }
}

TEST_F(UserDrive, AMissingOrUnreadableSampleIsANoteNotAFailure) {
  ::mkdir(dir.file("fifo").c_str(), 0755);
  // Opening a named pipe for reading normally waits until someone writes to it. Nobody does here,
  // so a plain open would hang the test.
  ASSERT_EQ(::mkfifo(dir.file("fifo/BESTHUES").c_str(), 0644), 0);
  ::mkdir(dir.file("folder").c_str(), 0755);
  ::mkdir(dir.file("folder/BESTHUES").c_str(), 0755);
  // The empty directory stands for the answer installed_directory_of gives when it finds nothing,
  // so it has a message of its own.
  const std::pair<std::string, const char*> cases[] = {
      {"", "was not found beside the program"},
      {dir.file("none"), "cannot read"},
      {dir.file("fifo"), "cannot read"},  // a named pipe is not waited on
      {dir.file("folder"), "cannot read"},
  };
  for (const auto& [data_dir, words] : cases) {
    SCOPED_TRACE(data_dir);
    std::error_code ec;
    std::filesystem::remove_all(dir.file("home"), ec);
    std::string note, error;
    // The drive is usable without the sample, so the call succeeds and the reason goes into note,
    // not error.
    ASSERT_TRUE(host::prepare_user_drive(user(), data_dir, note, error)) << error;
    EXPECT_NE(note.find(words), std::string::npos) << note;
    EXPECT_TRUE(entries_of_user().empty()) << "nothing half-copied is left";
  }
}

// The parents are made first, so the file at the drive's own path is the one obstacle. It must
// survive with its contents unchanged.
TEST_F(UserDrive, AFileInThePlaceOfTheDirectoryIsRefused) {
  std::error_code ec;
  std::filesystem::create_directories(dir.file("home/data"), ec);
  host_test::write_file(user(), "a file");
  std::string note, error;
  EXPECT_FALSE(host::prepare_user_drive(user(), dir.file("share"), note, error));
  EXPECT_NE(error.find(user()), std::string::npos) << error;
  EXPECT_EQ(host_test::read_file(user()), "a file");
}

TEST_F(UserDrive, DrivesTheCommandLineGaveStayAsGiven) {
  // The drive is looked up as XDG_DATA_HOME with reelsmith added, which makes it the same path as
  // user().
  EnvValue xdg("XDG_DATA_HOME", dir.file("home/data").c_str());
  std::error_code ec;
  std::filesystem::create_directories(dir.file("disks/DISK1"), ec);
  std::filesystem::create_directories(dir.file("disks/DISK2"), ec);
  // Disks are counted up from DISK1 until a number is missing: with 1, 2 and 4 present the set is
  // 1 and 2.
  std::filesystem::create_directories(dir.file("disks/DISK4"), ec);  // after a gap: not a disk of the set

  pc::MachineOptions fresh;
  std::string note, error;
  ASSERT_TRUE(host::apply_desktop_drives(fresh, dir.file("share"), dir.file("disks"), note, error)) << error;
  EXPECT_EQ(fresh.drives.at('C'), user());
  // Index 0 is drive A. The order of the list is checked too, DISK1 first.
  EXPECT_EQ(fresh.floppy_disks[0],
            (std::vector<std::string>{dir.file("disks/DISK1"), dir.file("disks/DISK2")}));
  EXPECT_EQ(host_test::read_file(user() + "/BESTHUES"), library);

  pc::MachineOptions given;
  given.drives['C'] = "/elsewhere";
  // A list with one entry already counts as given, whatever the entry is, so the shipped disks are
  // not put in.
  given.floppy_disks[0] = {""};
  ASSERT_TRUE(host::apply_desktop_drives(given, dir.file("share"), dir.file("disks"), note, error)) << error;
  EXPECT_EQ(given.drives.at('C'), "/elsewhere");
  EXPECT_EQ(given.floppy_disks[0], std::vector<std::string>{""});

  // An empty disk directory is no error: the start goes on with nothing in drive A.
  pc::MachineOptions no_disks;
  ASSERT_TRUE(host::apply_desktop_drives(no_disks, dir.file("share"), "", note, error)) << error;
  EXPECT_TRUE(no_disks.floppy_disks[0].empty());
}

// Two layouts are tried: an installed one, where prefix/bin finds prefix/share one level up, and a
// build tree, where share lies inside the directory asked about. If neither place has it, the
// answer is an empty string.
TEST(InstalledDirectory, IsFoundAboveThePrograms) {
  ScratchDir dir;
  std::error_code ec;
  std::filesystem::create_directories(dir.file("prefix/bin"), ec);
  std::filesystem::create_directories(dir.file("prefix/share/reelsmith"), ec);
  std::filesystem::create_directories(dir.file("build/share/reelsmith"), ec);
  EXPECT_EQ(host::installed_directory_of(dir.file("prefix/bin"), "share/reelsmith"),
            dir.file("prefix/share/reelsmith"));
  // The build tree keeps it beside the programs.
  EXPECT_EQ(host::installed_directory_of(dir.file("build"), "share/reelsmith"),
            dir.file("build/share/reelsmith"));
  EXPECT_EQ(host::installed_directory_of(dir.file("prefix/bin"), "lib/reelsmith"), "");
}

TEST(InstalledDirectory, OfTheBuildTreeHoldsTheBuildsFiles) {
  // The tests run from the build tree's tests/ directory; the programs' own
  // lookup is from the directory above.
  const std::string build = BUILD_DIR;
  // This needs a finished build: the library and the disks must already have been put under
  // BUILD_DIR.
  const std::string data = host::installed_directory_of(build, "share/reelsmith");
  ASSERT_EQ(data, build + "/share/reelsmith");
  EXPECT_EQ(host_test::read_file(data + "/BESTHUES"),
            host_test::read_file(std::string(SOURCE_DIR) + "/data/BESTHUES"));
  const std::string disks = host::installed_directory_of(build, "lib/reelsmith/dist");
  ASSERT_EQ(disks, build + "/lib/reelsmith/dist");
  struct stat st {};
  // DISK1 is enough to check, because a set without it would count as having no disks.
  EXPECT_EQ(::stat((disks + "/DISK1").c_str(), &st), 0);
}

}  // namespace
