// Drives A and B hold whatever disk is in the floppy drive: DOS names on
// them are looked up on that disk's host directory, a disk change starts
// the drive again at its root, an empty drive is not ready, and a disk
// that stands for no host directory is an empty disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files_support.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"

namespace {

class FloppyDisks : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::string* dir : {&c_, &disk1_, &disk2_}) *dir = files_test::make_scratch_dir();
    files_test::write_file(disk1_ + "/ONE.TXT", "disk one\r\n");
    mkdir((disk1_ + "/SAMPLE").c_str(), 0755);
    files_test::write_file(disk1_ + "/SAMPLE/SHOT.SNP", "shot");
    files_test::write_file(disk2_ + "/TWO.TXT", "disk two\r\n");
    mkdir((disk2_ + "/SAMPLE").c_str(), 0755);
  }
  void TearDown() override {
    pc::machine().reset();
    for (const std::string& dir : {c_, disk1_, disk2_}) files_test::remove_tree(dir);
  }
  void start(std::vector<std::string> a, std::vector<std::string> b = {}) {
    pc::MachineOptions options;
    options.drives['C'] = c_;
    options.floppy_disks[0] = std::move(a);
    options.floppy_disks[1] = std::move(b);
    pc::machine().reset(options);
  }
  // The text of `name`, or "(cannot open)" with errno saying why.
  static std::string read(const char* name) {
    errno = 0;
    FILE* f = dos_fopen(name, "rt");
    if (!f) return "(cannot open)";
    std::string text;
    for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
    fclose(f);
    return text;
  }
  static std::string cwd() {
    char buffer[80];
    return dos_getcwd(buffer, sizeof buffer) ? buffer : "(none)";
  }
  static void next_disk(int drive) { pc::machine().floppies.next_disk(drive); }

  std::string c_, disk1_, disk2_;
};

TEST_F(FloppyDisks, NamesOnAAreOnTheDiskInTheDrive) {
  start({disk1_, disk2_});
  EXPECT_EQ(read("A:\\ONE.TXT"), "disk one\n");
  EXPECT_EQ(read("a:sample\\shot.snp"), "shot");
  EXPECT_EQ(read("A:\\TWO.TXT"), "(cannot open)");
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(read("A:\\..\\..\\ONE.TXT"), "disk one\n") << "the root is the disk's";
  // Writes go onto the disk.
  FILE* f = dos_fopen("A:\\NEW.TXT", "wt");
  ASSERT_NE(f, nullptr);
  fputs("new\n", f);
  ASSERT_EQ(fclose(f), 0);
  EXPECT_EQ(files_test::read_file(disk1_ + "/NEW.TXT"), "new\r\n");

  next_disk(0);
  EXPECT_EQ(read("A:\\TWO.TXT"), "disk two\n");
  EXPECT_EQ(read("A:\\ONE.TXT"), "(cannot open)");
}

TEST_F(FloppyDisks, ADiskChangeStartsTheDriveAtItsRoot) {
  start({disk1_, disk2_});
  ASSERT_EQ(dos_system("A:"), 0);
  ASSERT_EQ(dos_chdir("SAMPLE"), 0);
  EXPECT_EQ(cwd(), "A:\\SAMPLE");
  EXPECT_EQ(read("SHOT.SNP"), "shot");
  next_disk(0);
  EXPECT_EQ(cwd(), "A:\\") << "the new disk's root, though it has a SAMPLE too";
  EXPECT_EQ(pc::machine().dos.drives.current(), 'A') << "the current drive stays";
  EXPECT_EQ(read("TWO.TXT"), "disk two\n");
}

// A call on a floppy drive and the errno it must fail with.
struct Refusal {
  const char* label;
  int (*call)();
  int error;
};

void expect_refused(const std::vector<Refusal>& refusals) {
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(files_test::error_of(r.call), r.error);
  }
}

TEST_F(FloppyDisks, AnEmptyDriveIsNotReady) {
  start({disk1_});
  ASSERT_EQ(dos_system("A:"), 0);
  next_disk(0);  // the only disk comes out
  expect_refused({
      {"read on the current drive", [] { return files_test::open_call("ONE.TXT", "rt"); }, EACCES},
      {"create", [] { return files_test::open_call("A:\\NEW", "wt"); }, EACCES},
      {"chdir", [] { return dos_chdir("A:\\SAMPLE"); }, EACCES},
      {"mkdir", [] { return dos_mkdir("A:\\DIR"); }, EACCES},
      {"getcwd",
       [] {
         char buffer[80];
         return dos_getcwd(buffer, sizeof buffer) ? 0 : -1;
       },
       EACCES},
  });
  EXPECT_EQ(dos_system("C:"), 0);
  EXPECT_NE(dos_system("A:"), 0) << "an empty drive cannot be made current";
  EXPECT_EQ(pc::machine().dos.drives.current(), 'C');
  EXPECT_FALSE(files_test::exists(disk1_ + "/NEW"));

  next_disk(0);  // and goes in again
  EXPECT_EQ(read("A:ONE.TXT"), "disk one\n");
}

TEST_F(FloppyDisks, ADiskWithoutADirectoryIsAnEmptyDisk) {
  start({""});
  EXPECT_EQ(dos_chdir("A:\\"), 0);
  EXPECT_EQ(dos_system("A:"), 0);
  EXPECT_EQ(cwd(), "A:\\");
  expect_refused({
      {"read a file", [] { return files_test::open_call("ONE.TXT", "rt"); }, ENOENT},
      {"chdir", [] { return dos_chdir("SAMPLE"); }, ENOENT},
      {"read in a directory", [] { return files_test::open_call("SAMPLE\\NEW", "rt"); }, ENOENT},
      // It stands for no host directory: nothing can be put on it.
      {"create", [] { return files_test::open_call("NEW", "wt"); }, EACCES},
      {"mkdir", [] { return dos_mkdir("DIR"); }, EACCES},
      {"remove", [] { return dos_remove("NEW"); }, ENOENT},
  });
}

TEST_F(FloppyDisks, DriveBIsTheSecondFloppyDrive) {
  start({}, {disk2_});
  EXPECT_EQ(read("B:TWO.TXT"), "disk two\n");
  EXPECT_EQ(read("A:TWO.TXT"), "(cannot open)");
  EXPECT_EQ(errno, EACCES);
}

TEST_F(FloppyDisks, ALinkOffTheDiskIsRefused) {
  ASSERT_EQ(symlink((c_).c_str(), (disk1_ + "/HARD").c_str()), 0);
  files_test::write_file(c_ + "/SECRET", "c");
  start({disk1_});
  EXPECT_EQ(read("A:\\HARD\\SECRET"), "(cannot open)");
  EXPECT_EQ(errno, EACCES);
}

}  // namespace
