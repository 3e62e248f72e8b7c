// The distribution disks: exactly the catalogue's files and directories,
// our own files where the catalogue names them, stand-ins that say what
// they stand for, sample frames from the frame tool when given, and the
// colour module linked into one relocatable object.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "install/catalogue_listing.h"
#include "tests/install/install_support.h"
#include "tests/support/child_process.h"

namespace {

const std::string dist_disks = std::string(BUILD_DIR) + "/tools/dist_disks";

class Dist : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = install_test::make_scratch_dir();
    support::write_file(dir_ + "/tinta", "our tinta program");
    support::write_file(dir_ + "/hlsdac.o", "our colour module");
    support::write_file(dir_ + "/besthues", "Palette descriptor: ours\r\n");
  }
  void TearDown() override { install_test::remove_tree(dir_); }

  support::RunResult make(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--out",    dir_ + "/dist",     "--tinta",    dir_ + "/tinta",
                                     "--hlsdac", dir_ + "/hlsdac.o", "--besthues", dir_ + "/besthues"};
    args.insert(args.end(), more.begin(), more.end());
    return support::run_program(dist_disks, args, dir_);
  }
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
    if (e.disk != disk || e.directory) continue;
    std::string path;
    for (char c : e.path) {
      if (c == '\\') {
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

std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

TEST_F(Dist, DisksHoldExactlyTheCatalogue) {
  const support::RunResult r = make();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(as_set(install_test::tree_of(dir_ + "/dist/DISK1")), catalogue_tree(0));
  EXPECT_EQ(as_set(install_test::tree_of(dir_ + "/dist/DISK2")), catalogue_tree(1));
  EXPECT_TRUE(catalogue_tree(1).count("SAMPLE/SHOT_006.SNP"));
  EXPECT_TRUE(catalogue_tree(0).count("RV.EXE"));
}

TEST_F(Dist, OurFilesWhereTheCatalogueNamesThemAndStandInsElsewhere) {
  ASSERT_EQ(make().status, 0);
  EXPECT_EQ(support::read_file(disk_file(0, "TINTA.EXE")), "our tinta program");
  EXPECT_EQ(support::read_file(disk_file(0, "BESTHUES")), "Palette descriptor: ours\r\n");
  for (const char* dir : {"C\\SMALL", "C\\COMPACT", "C\\LARGE", "FTN", "QBASIC"})
    EXPECT_EQ(support::read_file(disk_file(0, std::string("LINKABLE\\") + dir + "\\HLSDAC.OBJ")),
              "our colour module")
        << dir;
  EXPECT_EQ(support::read_file(disk_file(0, "RV.EXE")),
            "This file stands in for RV.EXE,\r\none of Reelsmith's programs, which this "
            "distribution does not carry.\r\n");
  EXPECT_NE(support::read_file(disk_file(0, "LINKABLE\\FTN\\VBIOSX.OBJ")).find("object module"),
            std::string::npos);
  EXPECT_NE(support::read_file(disk_file(1, "SAMPLE\\SHOT_026.SNP")).find("SAMPLE\\SHOT_026.SNP"),
            std::string::npos);
}

TEST_F(Dist, FramesComeFromTheFrameToolWhenGiven) {
  mkdir((dir_ + "/frames").c_str(), 0755);
  for (int n = 0; n <= 26; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frames/SHOT_%03d.SNP", n);
    support::write_file(dir_ + name, "frame " + std::to_string(n));
  }
  ASSERT_EQ(make({"--frames", dir_ + "/frames"}).status, 0);
  EXPECT_EQ(support::read_file(disk_file(0, "SAMPLE\\SHOT_005.SNP")), "frame 5");
  EXPECT_EQ(support::read_file(disk_file(1, "SAMPLE\\SHOT_006.SNP")), "frame 6");
  EXPECT_EQ(support::read_file(disk_file(1, "SAMPLE\\SHOT_026.SNP")), "frame 26");
  // A frame the tool did not make is an error, not a silent stand-in.
  std::remove((dir_ + "/frames/SHOT_013.SNP").c_str());
  const support::RunResult r = make({"--frames", dir_ + "/frames"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("SHOT_013.SNP"), std::string::npos) << r.err;
}

TEST_F(Dist, SecondRunLeavesNothingElseOnTheDisks) {
  ASSERT_EQ(make().status, 0);
  support::write_file(disk_file(0, "STALE.TXT"), "left over");
  mkdir((dir_ + "/dist/DISK2/OLD").c_str(), 0755);
  ASSERT_EQ(make().status, 0);
  EXPECT_EQ(as_set(install_test::tree_of(dir_ + "/dist/DISK1")), catalogue_tree(0));
  EXPECT_EQ(as_set(install_test::tree_of(dir_ + "/dist/DISK2")), catalogue_tree(1));
}

TEST_F(Dist, MissingInputsAndBadArgumentsAreReported) {
  std::remove((dir_ + "/tinta").c_str());
  const support::RunResult missing = make();
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("/tinta is not there"), std::string::npos) << missing.err;
  const support::RunResult bad = support::run_program(dist_disks, {"--out"}, dir_);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("usage: dist_disks"), std::string::npos) << bad.err;
}

TEST(HlsdacObject, IsOneRelocatableObjectDefiningTheRoutine) {
  const std::string object = support::read_file(std::string(BUILD_DIR) + "/HLSDAC.OBJ");
  ASSERT_GE(object.size(), 18u);
  EXPECT_EQ(object.substr(0, 4),
            "\x7f"
            "ELF");
  EXPECT_EQ(object[16], 1) << "not a relocatable object";  // e_type ET_REL, little-endian
  FILE* symbols = popen(("nm " + std::string(BUILD_DIR) + "/HLSDAC.OBJ 2>/dev/null").c_str(), "r");
  ASSERT_NE(symbols, nullptr);
  std::string listing;
  char line[512];
  while (std::fgets(line, sizeof line, symbols)) listing += line;
  pclose(symbols);
  EXPECT_NE(listing.find(" T hlsdac\n"), std::string::npos) << listing;
}

}  // namespace
