// The install catalogue: the copying walks it creating every directory
// before a group enters it and copying the listing's files in the
// listing's order, its frame groups come last, each disk's check file is
// on that disk, and it yields exactly the product's tree.
#include "install/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "install/catalogue_listing.h"
#include "install/copying.h"
#include "install/install_state.h"
#include "tests/install/install_support.h"

namespace {

// The groups in walking order: disk 1's, then disk 2's.
std::vector<int16_t> walking_order() {
  std::vector<int16_t> order;
  for (const InstallDisk& d : install_disks)
    for (int16_t g = d.first_group; g < d.first_group + d.group_count; ++g) order.push_back(g);
  return order;
}

// A DOS path of the listing as a path of the host's tree ('/' for '\\').
std::string host_path(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// The copying itself, copy_disks, from the two disks laid out with the
// listing's files into C:\RV, a disk change made when the program takes
// the key for the second disk's prompt.
class CatalogueCopy : public install_test::InstallPc {
 protected:
  int16_t copy(bool partial) {
    lay_out_disks();
    make_dir("C/RV");
    start({"DISK1", "DISK2"});
    reset_catalogue();
    std::snprintf(install_state.source_drive, sizeof install_state.source_drive, "A");
    std::snprintf(install_state.target_path, sizeof install_state.target_path, "C:\\RV");
    std::snprintf(install_state.scratch_path, sizeof install_state.scratch_path, "C:\\RV\\RVTMP");
    install_state.partial = partial;
    struct SecondDisk : pc::MachineObserver {
      int keys = 0;
      void key_taken(int, bool) override {
        if (++keys == 2) pc::machine().floppies.next_disk(0);
      }
    } second_disk;
    pc::machine().observers.attach(&second_disk);
    type("xx");
    const int16_t result = copy_disks();
    pc::machine().observers.detach(&second_disk);
    return result;
  }

  // The copy commands and the tree the listing stands for: every file in
  // order (a partial installation's without the frames), and every file
  // and directory below the target with the scratch file.
  static std::vector<std::string> listed_commands(bool partial) {
    std::vector<std::string> commands;
    for (const CatalogueEntry& e : catalogue_entries()) {
      if (e.directory || (partial && e.path.rfind("SAMPLE\\", 0) == 0)) continue;
      commands.push_back("copy A:\\" + e.path + " > C:\\RV\\RVTMP");
    }
    return commands;
  }
  static std::vector<std::string> listed_tree() {
    std::vector<std::string> tree = {"RVTMP"};
    for (const CatalogueEntry& e : catalogue_entries()) tree.push_back(host_path(e.path));
    std::sort(tree.begin(), tree.end());
    return tree;
  }
};

// Walked in order, the copying creates every directory before a group
// enters it (else it would stop with "Path not found"), runs one command
// per file of the listing in the listing's order, and leaves the listing's
// tree: the listing the disk-making tool and the tests work from is the
// copying's own walk.
TEST_F(CatalogueCopy, CopiesTheListingsFilesInItsOrder) {
  ASSERT_EQ(copy(false), 0) << finish();
  EXPECT_EQ(commands(), listed_commands(false));
  EXPECT_EQ(install_test::tree_of(path("C/RV")), listed_tree());
  // The one frame name served both disks and ends past the last frame.
  EXPECT_STREQ(file_names[sample_frame_entry], "SHOT_027");
  reset_catalogue();
}

TEST_F(CatalogueCopy, APartialInstallationStopsAtTheFrames) {
  ASSERT_EQ(copy(true), 0) << finish();
  EXPECT_EQ(commands(), listed_commands(true));
  reset_catalogue();
}

TEST_F(CatalogueCopy, ACompleteInstallationGivesTheProductsTree) {
  std::vector<std::string> want = {"RV.EXE",
                                   "RQ.EXE",
                                   "RVTMP",
                                   "SNAPPER.COM",
                                   "RZ.EXE",
                                   "TINTA.EXE",
                                   "BESTHUES",
                                   "LINKABLE/",
                                   "LINKABLE/C/",
                                   "LINKABLE/FTN/",
                                   "LINKABLE/QBASIC/",
                                   "LINKABLE/PASCAL/",
                                   "SAMPLE/",
                                   "LINKABLE/PASCAL/LDSNAP.OBJ"};
  for (const char* model : {"SMALL", "COMPACT", "LARGE"}) {
    const std::string dir = std::string("LINKABLE/C/") + model + "/";
    want.push_back(dir);
    want.push_back(dir + "LDSNAP.OBJ");
    want.push_back(dir + "HLSDAC.OBJ");
  }
  for (const char* lang : {"FTN", "QBASIC"})
    for (const char* obj : {"LDSNAP.OBJ", "HLSDAC.OBJ", "VBIOSX.OBJ"})
      want.push_back(std::string("LINKABLE/") + lang + "/" + obj);
  for (int n = 0; n <= 26; ++n) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "SAMPLE/SHOT_%03d.SNP", n);
    want.push_back(frame);
  }
  std::sort(want.begin(), want.end());
  ASSERT_EQ(copy(false), 0) << finish();
  EXPECT_EQ(install_test::tree_of(path("C/RV")), want);
  reset_catalogue();
}

TEST(Catalogue, EachCheckFileIsOnItsDisk) {
  std::vector<std::set<std::string>> from_disk(disk_count);
  for (const CatalogueEntry& e : catalogue_entries())
    if (!e.directory) from_disk[e.disk].insert(e.path);
  for (int16_t disk = 0; disk < disk_count; ++disk) {
    const std::string check = disk_check_files[disk];
    ASSERT_EQ(check.rfind("A:\\", 0), 0u) << check;
    EXPECT_TRUE(from_disk[disk].count(check.substr(3))) << check;
  }
  // Disk 2's check file is the first frame it supplies.
  EXPECT_EQ(*from_disk[1].begin(), "SAMPLE\\SHOT_006.SNP");
}

TEST(Catalogue, DisksTakeConsecutiveGroupsAndFramesComeLast) {
  const std::vector<int16_t> order = walking_order();
  ASSERT_EQ(order.size(), static_cast<size_t>(group_count));
  for (int16_t i = 0; i < group_count; ++i) EXPECT_EQ(order[i], i);
  for (int16_t g = 0; g < group_count; ++g) {
    const bool frames = g >= first_frame_group;
    // Frame groups name the frame entry; the others name real files only.
    if (frames)
      EXPECT_EQ(install_groups[g].first_file, sample_frame_entry) << g;
    else
      EXPECT_LE(install_groups[g].first_file + install_groups[g].file_count, sample_frame_entry) << g;
    EXPECT_LE(install_groups[g].component_count, max_group_components) << g;
  }
}

TEST(Catalogue, ResetPutsTheChangingEntriesBack) {
  disk_check_files[0][0] = 'B';
  disk_check_files[1][0] = 'B';
  next_frame_name(file_names[sample_frame_entry], frame_number_position);
  reset_catalogue();
  EXPECT_STREQ(disk_check_files[0], "A:\\RV.EXE");
  EXPECT_STREQ(disk_check_files[1], "A:\\SAMPLE\\SHOT_006.SNP");
  EXPECT_STREQ(file_names[sample_frame_entry], "SHOT_000");
}

struct FrameStep {
  const char* before;
  const char* after;
};

class FrameNames : public ::testing::TestWithParam<FrameStep> {};

TEST_P(FrameNames, AdvanceByOneInThreeDigits) {
  char name[16];
  std::snprintf(name, sizeof name, "%s", GetParam().before);
  next_frame_name(name, frame_number_position);
  EXPECT_STREQ(name, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Steps, FrameNames,
                         ::testing::Values(FrameStep{"SHOT_000", "SHOT_001"},
                                           FrameStep{"SHOT_009", "SHOT_010"},
                                           FrameStep{"SHOT_026", "SHOT_027"},
                                           FrameStep{"SHOT_099", "SHOT_100"},
                                           // The field never grows past three digits.
                                           FrameStep{"SHOT_999", "SHOT_000"}),
                         [](const ::testing::TestParamInfo<FrameStep>& info) {
                           return std::string(info.param.before) + "_to_" + info.param.after;
                         });

}  // namespace
