// The catalogue walked as the copying walks it, written down as a list.
#include "install/catalogue_listing.h"

#include <cstdio>

#include "install/catalogue.h"

std::vector<CatalogueEntry> catalogue_entries(void) {
  std::vector<CatalogueEntry> entries;
  int frame = 0;
  for (int16_t disk = 0; disk < disk_count; ++disk) {
    const InstallDisk& d = install_disks[disk];
    for (int16_t g = d.first_group; g < d.first_group + d.group_count; ++g) {
      const InstallGroup& group = install_groups[g];
      std::string directory;
      for (int16_t c = 0; c < group.component_count; ++c)
        directory += std::string(directory_names[group_paths[g][c]]) + "\\";
      for (int16_t f = 0; f < group.file_count; ++f) {
        if (g >= first_frame_group) {
          char name[32];
          std::snprintf(name, sizeof name, "SHOT_%.3d%s", frame++, frame_extension);
          entries.push_back({disk, directory + name, false});
        } else {
          entries.push_back({disk, directory + file_names[group.first_file + f], false});
        }
      }
      for (int16_t n = 0; n < group.directory_count; ++n)
        entries.push_back({disk, directory + directory_names[group.first_directory + n] + "\\", true});
    }
  }
  return entries;
}
