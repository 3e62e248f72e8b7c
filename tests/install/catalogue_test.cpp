// The install catalogue: walked in order it creates every directory before
// a group enters it, its frame groups come last, each disk's check file is
// on that disk, and it yields exactly the product's tree.
#include "install/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "install/catalogue_listing.h"
#include "install/copying.h"

namespace {

std::string group_directory(int16_t g) {
  std::string path;
  for (int16_t c = 0; c < install_groups[g].component_count; ++c)
    path += std::string(directory_names[group_paths[g][c]]) + "\\";
  return path;
}

// The groups in walking order: disk 1's, then disk 2's.
std::vector<int16_t> walking_order() {
  std::vector<int16_t> order;
  for (const InstallDisk& d : install_disks)
    for (int16_t g = d.first_group; g < d.first_group + d.group_count; ++g) order.push_back(g);
  return order;
}

// The tree a complete walk makes (directories end in a backslash), the
// files it takes from each disk, and everything in walking order as
// "disk:path".
struct Walk {
  std::set<std::string> tree;
  std::vector<std::set<std::string>> from_disk;
  std::vector<std::string> order;
  bool entered_before_created = false;
};

Walk walk_catalogue() {
  reset_catalogue();
  Walk w;
  w.from_disk.resize(disk_count);
  std::set<std::string> made = {""};
  for (int16_t disk = 0; disk < disk_count; ++disk) {
    const InstallDisk& d = install_disks[disk];
    for (int16_t g = d.first_group; g < d.first_group + d.group_count; ++g) {
      const InstallGroup& group = install_groups[g];
      const std::string dir = group_directory(g);
      if (!made.count(dir)) w.entered_before_created = true;
      for (int16_t f = 0; f < group.file_count; ++f) {
        std::string name;
        if (g >= first_frame_group) {
          name = std::string(file_names[group.first_file]) + frame_extension;
          next_frame_name(file_names[group.first_file], frame_number_position);
        } else {
          name = file_names[group.first_file + f];
        }
        w.tree.insert(dir + name);
        w.from_disk[disk].insert(dir + name);
        w.order.push_back(std::to_string(disk) + ":" + dir + name);
      }
      for (int16_t n = 0; n < group.directory_count; ++n) {
        const std::string made_dir = dir + directory_names[group.first_directory + n] + "\\";
        made.insert(made_dir);
        w.tree.insert(made_dir);
        w.order.push_back(std::to_string(disk) + ":" + made_dir);
      }
    }
  }
  return w;
}

TEST(Catalogue, WalkCreatesEveryDirectoryBeforeAGroupEntersIt) {
  EXPECT_FALSE(walk_catalogue().entered_before_created);
}

TEST(Catalogue, CompleteWalkGivesTheProductsTree) {
  std::set<std::string> want = {"RV.EXE",
                                "RQ.EXE",
                                "SNAPPER.COM",
                                "RZ.EXE",
                                "TINTA.EXE",
                                "BESTHUES",
                                "LINKABLE\\",
                                "LINKABLE\\C\\",
                                "LINKABLE\\FTN\\",
                                "LINKABLE\\QBASIC\\",
                                "LINKABLE\\PASCAL\\",
                                "SAMPLE\\",
                                "LINKABLE\\PASCAL\\LDSNAP.OBJ"};
  for (const char* model : {"SMALL", "COMPACT", "LARGE"}) {
    const std::string dir = std::string("LINKABLE\\C\\") + model + "\\";
    want.insert(dir);
    want.insert(dir + "LDSNAP.OBJ");
    want.insert(dir + "HLSDAC.OBJ");
  }
  for (const char* lang : {"FTN", "QBASIC"})
    for (const char* obj : {"LDSNAP.OBJ", "HLSDAC.OBJ", "VBIOSX.OBJ"})
      want.insert(std::string("LINKABLE\\") + lang + "\\" + obj);
  for (int n = 0; n <= 26; ++n) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "SAMPLE\\SHOT_%03d.SNP", n);
    want.insert(frame);
  }
  EXPECT_EQ(walk_catalogue().tree, want);
  // The one frame name served both disks and ends past the last frame.
  EXPECT_STREQ(file_names[sample_frame_entry], "SHOT_027");
  reset_catalogue();
}

// The listing the disk-making tool and the installer's tests work from is
// the walk itself: the same entries, disks and order.
TEST(Catalogue, ListingFollowsTheWalk) {
  std::vector<std::string> listed;
  for (const CatalogueEntry& e : catalogue_entries()) {
    EXPECT_EQ(e.directory, e.path.back() == '\\') << e.path;
    listed.push_back(std::to_string(e.disk) + ":" + e.path);
  }
  EXPECT_EQ(listed, walk_catalogue().order);
  reset_catalogue();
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

TEST(Catalogue, EachCheckFileIsOnItsDisk) {
  const Walk w = walk_catalogue();
  for (int16_t disk = 0; disk < disk_count; ++disk) {
    const std::string check = disk_check_files[disk];
    ASSERT_EQ(check.rfind("A:\\", 0), 0u) << check;
    EXPECT_TRUE(w.from_disk[disk].count(check.substr(3))) << check;
  }
  // Disk 2's check file is the first frame it supplies.
  EXPECT_EQ(*w.from_disk[1].begin(), "SAMPLE\\SHOT_006.SNP");
  reset_catalogue();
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
