// The distribution disks: exactly the catalogue's files and directories and
// the installer, our own files where the catalogue names them, stub
// programs, stand-ins that say what they stand for, sample frames from the
// frame tool when given, the colour module linked into one relocatable
// object; each disk within a 1.44 MB floppy, and its FAT image as mtools
// reads it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "install/catalogue_listing.h"
#include "pc/floppy_space.h"
#include "pc/host_program.h"
#include "pc/stub_program.h"
#include "tests/install/install_support.h"
#include "tests/support/child_process.h"

namespace {

// The built tool, run as a child process by each Dist test, so it has to be built under BUILD_DIR
// before the tests start.
const std::string dist_disks = std::string(BUILD_DIR) + "/tools/dist_disks";

// Each test gets its own scratch directory with two small inputs, and nothing is made until the
// test calls make(). A test can therefore change or remove an input first and see what the tool
// does with it.
class Dist : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = install_test::make_scratch_dir();
    support::write_file(dir_ + "/hlsdac.o", "our colour module");
    support::write_file(dir_ + "/besthues", "Palette descriptor: ours\r\n");
  }
  void TearDown() override { install_test::remove_tree(dir_); }

  // Runs the tool with the two inputs of SetUp and writes to dir_/dist; `more` goes behind the
  // fixed options. The result comes back unjudged, because some tests expect the run to fail.
  support::RunResult make(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--out",      dir_ + "/dist",    "--hlsdac", dir_ + "/hlsdac.o",
                                     "--besthues", dir_ + "/besthues"};
    args.insert(args.end(), more.begin(), more.end());
    return support::run_program(dist_disks, args, dir_);
  }
  // Disks count from 0 here, as in the catalogue, but their directories count from 1: disk 0 with
  // SAMPLE\SHOT_005.SNP gives dir_/dist/DISK1/SAMPLE/SHOT_005.SNP.
  std::string disk_file(int disk, const std::string& dos_path) const {
    std::string p = dir_ + "/dist/DISK" + std::to_string(disk + 1) + "/";
    for (char c : dos_path) p += c == '\\' ? '/' : c;
    return p;
  }

  std::string dir_;
};

// The trees the catalogue asks for: each file with the directories above it.
std::set<std::string> catalogue_tree(int disk) {
  std::set<std::string> tree;
  for (const CatalogueEntry& e : catalogue_entries()) {
    // Directory entries are passed over because directories are derived from the files: a
    // directory is expected on a disk only when a file of that disk lies below it.
    if (e.disk != disk || e.directory) continue;
    std::string path;
    for (char c : e.path) {
      if (c == '\\') {
        // The directory goes in before its slash joins the path, so LINKABLE\FTN\HLSDAC.OBJ yields
        // LINKABLE/, LINKABLE/FTN/ and then the file. The closing slash marks a directory, the
        // same mark tree_of uses.
        tree.insert(path + "/");
        path += '/';
      } else {
        path += c;
      }
    }
    tree.insert(path);
  }
  return tree;
}

// Makes the comparison independent of the order in which the tree was listed.
std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

TEST_F(Dist, DisksHoldExactlyTheCatalogueAndTheInstaller) {
  const support::RunResult r = make();
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> first = catalogue_tree(0);
  first.insert("INSTALL.EXE");
  EXPECT_EQ(as_set(install_test::tree_of(dir_ + "/dist/DISK1")), first);
  EXPECT_EQ(as_set(install_test::tree_of(dir_ + "/dist/DISK2")), catalogue_tree(1));
  // Two names written out by hand, so that the test does not rest on the catalogue alone: an empty
  // catalogue would otherwise agree with an empty DISK2.
  EXPECT_TRUE(catalogue_tree(1).count("SAMPLE/SHOT_006.SNP"));
  EXPECT_TRUE(catalogue_tree(0).count("RV.EXE"));
}

// The stub a program file is, or an empty name when it is none.
pc::StubProgram stub_of(const std::string& path) {
  pc::StubProgram stub;
  // The result is cleared on failure, so nothing left in it by the recogniser can pass for a name
  // or a line.
  if (!pc::recognise_stub_program(support::read_file(path), stub)) stub = {};
  return stub;
}

TEST_F(Dist, ProgramsAreStubsOfTheirBuiltInProgramsOrStandIns) {
  ASSERT_EQ(make().status, 0);
  struct Program {
    const char* path;
    const char* name;
    const char* line;
  };
  const Program programs[] = {
      {"TINTA.EXE", "TINTA", "TINTA.EXE needs the Reelsmith PC (reelsmith-pc) to run."},
      {"INSTALL.EXE", "INSTALL", "INSTALL.EXE needs the Reelsmith PC (reelsmith-pc) to run."},
      {"RV.EXE", "RV", "Stand-in for RV.EXE, a Reelsmith program not on these disks."},
      {"RQ.EXE", "RQ", "Stand-in for RQ.EXE, a Reelsmith program not on these disks."},
      {"RZ.EXE", "RZ", "Stand-in for RZ.EXE, a Reelsmith program not on these disks."},
      {"SNAPPER.COM", "SNAPPER", "Stand-in for SNAPPER.COM, a Reelsmith program not on these disks."},
  };
  for (const Program& p : programs) {
    const std::string bytes = support::read_file(disk_file(0, p.path));
    // MZ is the signature of a DOS executable. SNAPPER.COM carries it too, since DOS tells the
    // format by these bytes and not by the extension.
    EXPECT_EQ(bytes.substr(0, 2), "MZ") << p.path;
    EXPECT_LT(bytes.size(), 1024u) << p.path;
    const pc::StubProgram stub = stub_of(disk_file(0, p.path));
    EXPECT_EQ(stub.name, p.name) << p.path;
    EXPECT_EQ(stub.line, p.line) << p.path;
  }
}

TEST_F(Dist, OurFilesWhereTheCatalogueNamesThemAndStandInsElsewhere) {
  ASSERT_EQ(make().status, 0);
  EXPECT_EQ(support::read_file(disk_file(0, "BESTHUES")), "Palette descriptor: ours\r\n");
  // One --hlsdac input has to reach all five of these directories. PASCAL is left out of the list;
  // its LDSNAP.OBJ is checked below as a file the distribution does not carry.
  for (const char* dir : {"C\\SMALL", "C\\COMPACT", "C\\LARGE", "FTN", "QBASIC"})
    EXPECT_EQ(support::read_file(disk_file(0, std::string("LINKABLE\\") + dir + "\\HLSDAC.OBJ")),
              "our colour module")
        << dir;
  EXPECT_EQ(support::read_file(disk_file(0, "LINKABLE\\PASCAL\\LDSNAP.OBJ")),
            "This file stands in for LINKABLE\\PASCAL\\LDSNAP.OBJ,\r\nan object module for linking into "
            "the user's own programs, which this distribution does not carry.\r\n");
  EXPECT_NE(support::read_file(disk_file(0, "LINKABLE\\FTN\\VBIOSX.OBJ")).find("object module"),
            std::string::npos);
  // Without --frames the frames are text files as well, and each must name its own path.
  EXPECT_NE(support::read_file(disk_file(1, "SAMPLE\\SHOT_026.SNP")).find("SAMPLE\\SHOT_026.SNP"),
            std::string::npos);
}

TEST_F(Dist, FramesComeFromTheFrameToolWhenGiven) {
  mkdir((dir_ + "/frames").c_str(), 0755);
  for (int n = 0; n <= 26; ++n) {
    // The longest name, such as /frames/SHOT_026.SNP, is 20 characters and a terminator, which
    // fits.
    char name[32];
    std::snprintf(name, sizeof name, "/frames/SHOT_%03d.SNP", n);
    // Each frame holds its own number, so a frame copied under another's name would show.
    support::write_file(dir_ + name, "frame " + std::to_string(n));
  }
  ASSERT_EQ(make({"--frames", dir_ + "/frames"}).status, 0);
  // Frames 5 and 6 lie on either side of the change from DISK1 to DISK2.
  EXPECT_EQ(support::read_file(disk_file(0, "SAMPLE\\SHOT_005.SNP")), "frame 5");
  EXPECT_EQ(support::read_file(disk_file(1, "SAMPLE\\SHOT_006.SNP")), "frame 6");
  EXPECT_EQ(support::read_file(disk_file(1, "SAMPLE\\SHOT_026.SNP")), "frame 26");
  // A frame the tool did not make is an error, not a silent stand-in.
  std::remove((dir_ + "/frames/SHOT_013.SNP").c_str());
  const support::RunResult r = make({"--frames", dir_ + "/frames"});
  EXPECT_NE(r.status, 0);
  // The message has to name the frame, or the user could not tell which of the 27 is absent.
  EXPECT_NE(r.err.find("SHOT_013.SNP"), std::string::npos) << r.err;
}

TEST_F(Dist, SecondRunLeavesNothingElseOnTheDisks) {
  ASSERT_EQ(make().status, 0);
  // One leftover file on DISK1 and one empty directory on DISK2: the second run has to clear away
  // both kinds.
  support::write_file(disk_file(0, "STALE.TXT"), "left over");
  mkdir((dir_ + "/dist/DISK2/OLD").c_str(), 0755);
  ASSERT_EQ(make().status, 0);
  std::set<std::string> first = catalogue_tree(0);
  first.insert("INSTALL.EXE");
  EXPECT_EQ(as_set(install_test::tree_of(dir_ + "/dist/DISK1")), first);
  EXPECT_EQ(as_set(install_test::tree_of(dir_ + "/dist/DISK2")), catalogue_tree(1));
}

TEST_F(Dist, MissingInputsAndBadArgumentsAreReported) {
  std::remove((dir_ + "/hlsdac.o").c_str());
  const support::RunResult missing = make();
  // Status 1 is a run that failed on its inputs; status 2, below, is a command line that could not
  // be understood.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("/hlsdac.o is not there"), std::string::npos) << missing.err;
  // Called directly, because make() supplies a complete command line and this case needs an --out
  // without its value.
  const support::RunResult bad = support::run_program(dist_disks, {"--out"}, dir_);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("usage: dist_disks"), std::string::npos) << bad.err;
}

TEST_F(Dist, ADiskThatDoesNotFitAFloppyIsRefused) {
  // BESTHUES alone now takes the whole capacity, so with the other files of DISK1 the disk must be
  // over it.
  support::write_file(dir_ + "/besthues", std::string(pc::floppy_capacity_bytes, 'x'));
  const support::RunResult r = make();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("DISK1 takes"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1.44 MB floppy"), std::string::npos) << r.err;
  // The size has to be checked before the image is written: a refused disk leaves no image behind.
  EXPECT_FALSE(support::exists(dir_ + "/dist/DISK1.IMG"));
}

// What mtools reads from an image: the output of one of its programs.
std::string mtools(const std::vector<std::string>& args) {
  // The C locale keeps the wording of mtools fixed, since the caller searches its output for
  // English phrases.
  const pc::HostProgramResult r = pc::run_host_program(args, {"LC_ALL=C"}, 30);
  // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
  // void.
  EXPECT_TRUE(r.ran && r.status == 0) << args[0] << ": " << r.output;
  return r.output;
}

// The distribution as make dist writes it: this build's colour module, the
// sample library and the sample animation.
TEST(DistDisks, MakeDistFitsFloppiesAndItsImagesHoldTheSameFiles) {
  // A plain TEST with the real build products, so HLSDAC.OBJ and the sample frames have to be
  // built first.
  const std::string dir = install_test::make_scratch_dir();
  const support::RunResult r = support::run_program(
      dist_disks,
      {"--out", dir, "--hlsdac", std::string(BUILD_DIR) + "/HLSDAC.OBJ", "--besthues",
       std::string(SOURCE_DIR) + "/data/BESTHUES", "--frames", std::string(BUILD_DIR) + "/sample"},
      dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* disk : {"DISK1", "DISK2"}) {
    const std::string tree = dir + "/" + disk, image = tree + ".IMG";
    // Counted from the directory tree and not from the image, which makes it an independent figure
    // to hold against what mdir reports below.
    const uint64_t used = pc::floppy_bytes_used(tree);
    EXPECT_LE(used, pc::floppy_capacity_bytes) << disk;
    // A 1.44 MB floppy's image, whose free space is what the files leave.
    EXPECT_EQ(support::read_file(image).size(), 1474560u) << disk;
    const std::string listing = mtools({"mdir", "-i", image, "::/"});
    EXPECT_NE(listing.find(std::string("Volume in drive : is ") + disk), std::string::npos) << listing;
    std::string free_digits;
    const size_t free = listing.find("bytes free");
    // Takes the line that ends in "bytes free" and keeps its digits only, because mdir groups them
    // with blanks: "1 457 664" becomes 1457664.
    for (char c : listing.substr(listing.rfind('\n', free) + 1, free - listing.rfind('\n', free) - 1))
      if (c >= '0' && c <= '9') free_digits += c;
    EXPECT_EQ(std::stoull(free_digits), pc::floppy_capacity_bytes - used) << disk;
    // Every file comes back out of the image as it went in.
    const std::string back = dir + "/back-" + disk;
    mkdir(back.c_str(), 0755);
    mtools({"mcopy", "-s", "-m", "-i", image, "::/*", back + "/"});
    const std::vector<std::string> names = install_test::tree_of(tree);
    // Names are compared before contents, so a file lost from the image or added to it is seen as
    // well.
    EXPECT_EQ(install_test::tree_of(back), names) << disk;
    for (const std::string& name : names) {
      if (name.back() == '/') continue;
      EXPECT_EQ(support::read_file(back + "/" + name), support::read_file(tree + "/" + name)) << name;
    }
  }
  install_test::remove_tree(dir);
}

TEST(HlsdacObject, IsOneRelocatableObjectDefiningTheRoutine) {
  const std::string object = support::read_file(std::string(BUILD_DIR) + "/HLSDAC.OBJ");
  // The file type is at offsets 16 and 17 of an ELF header, so 18 bytes must be there before
  // object[16] is read.
  ASSERT_GE(object.size(), 18u);
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // the E would become part of \x7f.
  EXPECT_EQ(object.substr(0, 4),
            "\x7f"
            "ELF");
  EXPECT_EQ(object[16], 1) << "not a relocatable object";  // e_type ET_REL, little-endian
  // The error output of nm is dropped; if nm fails, the listing lacks the symbol and the last
  // check reports it.
  FILE* symbols = popen(("nm " + std::string(BUILD_DIR) + "/HLSDAC.OBJ 2>/dev/null").c_str(), "r");
  ASSERT_NE(symbols, nullptr);
  std::string listing;
  char line[512];
  while (std::fgets(line, sizeof line, symbols)) listing += line;
  pclose(symbols);
  // T marks a global symbol in the code section. The blank before and the newline after keep a
  // longer name that merely contains hlsdac from matching.
  EXPECT_NE(listing.find(" T hlsdac\n"), std::string::npos) << listing;
}

}  // namespace
