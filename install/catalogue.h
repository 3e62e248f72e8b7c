// The install catalogue: the two distribution disks, how each one is
// recognised, and disk by disk the groups of files to copy, the directory
// each group lives in (the same below the disk's root and below the target
// path) and the directories it creates for the groups after it.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int16_t disk_count = 2;
constexpr int16_t group_count = 12;
constexpr int16_t directory_name_count = 9;
constexpr int16_t file_name_count = 10;
// Groups from this one on hold the sample frames; a partial installation
// stops at the first of them.
constexpr int16_t first_frame_group = 10;
// The deepest directory a group lives in, in components.
constexpr int16_t max_group_components = 5;

// The sample-frame name entry: "SHOT_" and a three-digit number, which the
// copying advances after each frame; ".SNP" is added for each copy.
constexpr int16_t sample_frame_entry = 9;
constexpr int16_t frame_number_position = 5;
constexpr const char* frame_extension = ".SNP";
// The sample-frame name entry as a fresh program has it.
constexpr const char* first_frame_name = "SHOT_000";

struct InstallDisk {
  int16_t group_count;
  int16_t first_group;
};

struct InstallGroup {
  int16_t component_count;
  int16_t file_count;
  int16_t first_file;
  int16_t directory_count;
  int16_t first_directory;
};

extern const InstallDisk install_disks[disk_count];
// The path of the file that recognises each disk; the installer puts the
// source drive letter into the first character.
extern char disk_check_files[disk_count][32];
extern const char* const directory_names[directory_name_count];
// Entry 9 (sample_frame_entry) is the changing sample-frame name.
extern char* const file_names[file_name_count];
extern const int16_t group_paths[group_count][max_group_components];
extern const InstallGroup install_groups[group_count];

// Writes the directory group `group` lives in, below the disk's root and
// below the target path, into `out` (`size` bytes): its components, each
// followed by a backslash ("LINKABLE\C\SMALL\"; "" for the root).
void group_directory(int16_t group, char* out, size_t size);

// Puts the two changing entries (check-file drive letters, frame number)
// back as a fresh program has them.
void reset_catalogue(void);
