// The catalogue walked as the copying walks it, written down as a list.
#include "install/catalogue_listing.h"

#include <cstdio>

#include "install/catalogue.h"
#include "install/copying.h"

std::vector<CatalogueEntry> catalogue_entries(void) {
  std::vector<CatalogueEntry> entries;
  // The frames are named as the copying names them, from a name of its own
  // here so that the catalogue's changing entry stays as it is.
  char frame[16];
  std::snprintf(frame, sizeof frame, "%s", first_frame_name);
  for (int16_t disk = 0; disk < disk_count; ++disk) {
    const InstallDisk& d = install_disks[disk];
    for (int16_t g = d.first_group; g < d.first_group + d.group_count; ++g) {
      const InstallGroup& group = install_groups[g];
      char directory_text[128];
      group_directory(g, directory_text, sizeof directory_text);
      const std::string directory = directory_text;
      for (int16_t f = 0; f < group.file_count; ++f) {
        if (g >= first_frame_group) {
          entries.push_back({disk, directory + frame + frame_extension, false});
          next_frame_name(frame, frame_number_position);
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
