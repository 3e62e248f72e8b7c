// The install catalogue's tables.
#include "install/catalogue.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* fresh_check_files[disk_count] = {"A:\\RV.EXE", "A:\\SAMPLE\\SHOT_006.SNP"};
char frame_name[16] = "SHOT_000";
char name_rv[] = "RV.EXE";
char name_rq[] = "RQ.EXE";
char name_ldsnap[] = "LDSNAP.OBJ";
char name_hlsdac[] = "HLSDAC.OBJ";
char name_vbiosx[] = "VBIOSX.OBJ";
char name_snapper[] = "SNAPPER.COM";
char name_rz[] = "RZ.EXE";
char name_tinta[] = "TINTA.EXE";
char name_besthues[] = "BESTHUES";

}  // namespace

const InstallDisk install_disks[disk_count] = {{11, 0}, {1, 11}};

char disk_check_files[disk_count][32] = {"A:\\RV.EXE", "A:\\SAMPLE\\SHOT_006.SNP"};

const char* const directory_names[directory_name_count] = {"LINKABLE", "C",       "FTN",   "QBASIC", "PASCAL",
                                                           "SMALL",    "COMPACT", "LARGE", "SAMPLE"};

char* const file_names[file_name_count] = {name_rv,      name_rq, name_ldsnap, name_hlsdac,   name_vbiosx,
                                           name_snapper, name_rz, name_tinta,  name_besthues, frame_name};

// Directory-name numbers leading from the root to each group's directory;
// only the first component_count entries of a row count.
const int16_t group_paths[group_count][max_group_components] = {
    {0, 0, 0, 0, 0},  // 0: the root
    {0, 0, 0, 0, 0},  // 1: LINKABLE
    {0, 1, 0, 0, 0},  // 2: LINKABLE\C
    {0, 1, 5, 0, 0},  // 3: LINKABLE\C\SMALL
    {0, 1, 6, 0, 0},  // 4: LINKABLE\C\COMPACT
    {0, 1, 7, 0, 0},  // 5: LINKABLE\C\LARGE
    {0, 2, 0, 0, 0},  // 6: LINKABLE\FTN
    {0, 3, 0, 0, 0},  // 7: LINKABLE\QBASIC
    {0, 4, 0, 0, 0},  // 8: LINKABLE\PASCAL
    {0, 0, 0, 0, 0},  // 9: the root
    {8, 0, 0, 0, 0},  // 10: SAMPLE
    {8, 0, 0, 0, 0},  // 11: SAMPLE
};

// Component count, file count, first file, directory count, first directory.
const InstallGroup install_groups[group_count] = {
    {0, 2, 0, 1, 0}, {1, 0, 0, 4, 1}, {2, 0, 0, 3, 5}, {3, 2, 2, 0, 0}, {3, 2, 2, 0, 0}, {3, 2, 2, 0, 0},
    {2, 3, 2, 0, 0}, {2, 3, 2, 0, 0}, {2, 1, 2, 0, 0}, {0, 4, 5, 1, 8}, {1, 6, 9, 0, 0}, {1, 21, 9, 0, 0},
};

void group_directory(int16_t group, char* out, size_t size) {
  size_t used = 0;
  out[0] = '\0';
  for (int16_t c = 0; c < install_groups[group].component_count && used < size; ++c) {
    const int n = std::snprintf(out + used, size - used, "%s\\", directory_names[group_paths[group][c]]);
    if (n < 0) break;
    used += static_cast<size_t>(n);
  }
}

void reset_catalogue(void) {
  for (int d = 0; d < disk_count; ++d) std::strcpy(disk_check_files[d], fresh_check_files[d]);
  std::strcpy(frame_name, first_frame_name);
}
