// The disk prompts and the walk over the catalogue's groups: each group's
// directory made current, its files copied through the command interpreter
// with their console output in the scratch file, its directories created.
#include "install/copying.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/tones.h"
#include "console/typed_input.h"
#include "install/catalogue.h"
#include "install/install_state.h"
#include "machine/floppy_probe.h"
#include "pc/dos_file_handle.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"

namespace {

constexpr int16_t disk_prompts = 3;
const char disk_prompt[] = "Insert disk #%2d in drive '%s' (press any key to cont)\n";
const char copy_command[] = "copy %s > %s";

// Room for the target path, the longest group path, the longest name and
// the separators, with a margin.
constexpr size_t work_path_size = 128;
// How much of a file and its copy are compared at a time.
constexpr size_t copy_compare_bytes = 32768;

struct GroupPaths {
  char source_directory[work_path_size];
  char target_directory[work_path_size];
};

// Appends `text` to the 0-terminated `path` of `size` bytes.
void append(char* path, size_t size, const char* text) {
  const size_t used = std::strlen(path);
  std::snprintf(path + used, size - used, "%s", text);
}

void build_group_paths(int16_t group, GroupPaths& paths) {
  char directory[work_path_size];
  group_directory(group, directory, sizeof directory);
  std::snprintf(paths.source_directory, work_path_size, "%s:\\", install_state.source_drive);
  append(paths.source_directory, work_path_size, directory);
  std::snprintf(paths.target_directory, work_path_size, "%s", install_state.target_path);
  add_backslash(paths.target_directory);
  append(paths.target_directory, work_path_size, directory);
}

// Up to three prompts for the disk; true once its check file is there.
bool ask_for_disk(int16_t disk) {
  for (int16_t prompt = 1;; ++prompt) {
    std::snprintf(install_state.line_buffer, install_line_size, disk_prompt, disk + 1,
                  install_state.source_drive);
    show_message(message::given, tone_prompt, install_state.line_buffer);
    wait_for_key();
    if (find_check_file(disk_check_files[disk])) return true;
    show_message(message::wrong_disk, 0, nullptr);
    if (prompt == disk_prompts) {
      show_message(message::disk_unreadable, 0, nullptr);
      return false;
    }
  }
}

// The files that are on the disk but did not arrive in the target (a full
// disk, a read-only file in the way): the copying goes on, but the run
// cannot end as a complete installation. The first one is named at the end,
// with the words its copy command left in the scratch file.
constexpr size_t words_size = 80;
struct NotTaken {
  int16_t count = 0;
  // The directory, the name and the words, each as long as it can be.
  char first[3 * work_path_size + words_size] = {};
};
NotTaken not_taken;

// The count line COPY ends with; a first line that is one says it copied.
const char copied_words[] = "file(s) copied";
// When the scratch file has no reason: the copy said it copied, but what
// arrived is not what the disk holds.
const char no_words[] = "the copy does not match the file on the disk";
const char too_long[] = "the copy command would be too long";
const char not_copied_format[] = "%s%s%s not copied: %s\n";
const char more_not_copied_format[] = "%d more file(s) not copied\n";

// The first line of the scratch file, into `words` (`size` bytes): what
// the last copy command said went wrong; `no_words` when it said it copied.
void copy_words(char* words, size_t size) {
  std::snprintf(words, size, "%s", no_words);
  DosFile scratch(dos_fopen(install_state.scratch_path, "rt"));
  char line[words_size];
  if (!scratch || !std::fgets(line, sizeof line, scratch.get())) return;
  line[std::strcspn(line, "\r\n")] = 0;
  if (line[0] != 0 && !std::strstr(line, copied_words)) std::snprintf(words, size, "%s", line);
}

// `name` in the current directory did not arrive; `reason` null: the copy
// command's words say why.
void note_not_taken(const char* name, const char* reason) {
  if (not_taken.count++ > 0) return;
  char words[words_size];
  if (reason)
    std::snprintf(words, sizeof words, "%s", reason);
  else
    copy_words(words, sizeof words);
  char directory[work_path_size];
  if (!dos_getcwd(directory, sizeof directory)) directory[0] = 0;
  const size_t length = std::strlen(directory);
  const char* separator = length > 0 && directory[length - 1] != '\\' ? "\\" : "";
  std::snprintf(not_taken.first, sizeof not_taken.first, not_copied_format, directory, separator, name,
                words);
}

// Whether the file `name` in the current directory holds what `source_file`
// holds. A source that does not open is no file of the disk: it leaves a
// gap and counts as copied.
bool copy_arrived(const char* source_file, const char* name) {
  DosFile source(dos_fopen(source_file, "rb"));
  if (!source) return true;
  DosFile copy(dos_fopen(name, "rb"));
  if (!copy) return false;
  std::vector<char> a(copy_compare_bytes), b(copy_compare_bytes);
  for (;;) {
    const size_t n = std::fread(a.data(), 1, a.size(), source.get());
    if (std::fread(b.data(), 1, b.size(), copy.get()) != n || std::memcmp(a.data(), b.data(), n) != 0)
      return false;
    if (n < a.size()) return !std::ferror(source.get()) && !std::ferror(copy.get());
  }
}

// Copies one file of disk `disk`, `name` in `source_directory`, into the
// current directory; false when the disk has been taken out of the drive
// or another disk put in, which a missing file alone does not mean.
bool copy_one(int16_t disk, const char* source_directory, const char* name) {
  char source_file[work_path_size];
  std::snprintf(source_file, sizeof source_file, "%s", source_directory);
  append(source_file, sizeof source_file, name);
  // A command cut short by the line's size would copy something else: such
  // a file is not taken. (The catalogue's longest names leave room.)
  const int length = std::snprintf(install_state.line_buffer, install_line_size, copy_command, source_file,
                                   install_state.scratch_path);
  if (length < 0 || static_cast<size_t>(length) >= install_line_size) {
    note_not_taken(name, too_long);
    return true;
  }
  dos_system(install_state.line_buffer);
  if (drive_not_ready(install_state.source_drive[0]) || !find_check_file(disk_check_files[disk]))
    return false;
  if (!copy_arrived(source_file, name)) note_not_taken(name, nullptr);
  return true;
}

// Copies group `group`'s files from disk `disk` and creates its
// directories. 0, or 1 with the failure's message shown.
int16_t copy_group(int16_t disk, int16_t group) {
  const InstallGroup& g = install_groups[group];
  GroupPaths paths;
  build_group_paths(group, paths);

  // The final backslash goes, except the root's: "C:" alone would name the
  // drive's current directory, wherever the last group left it.
  char* target = paths.target_directory;
  const size_t end = std::strlen(target) - 1;
  const bool root = end == 2;
  if (!root) target[end] = '\0';
  if (dos_chdir(target) != 0) {
    show_message(message::path_not_found, 0, nullptr);
    return 1;
  }

  const bool frames = group >= first_frame_group;
  char name[work_path_size];
  for (int16_t i = 0; i < g.file_count; ++i) {
    if (frames)
      std::snprintf(name, sizeof name, "%s%s", file_names[g.first_file], frame_extension);
    else
      std::snprintf(name, sizeof name, "%s", file_names[g.first_file + i]);
    const bool disk_there = copy_one(disk, paths.source_directory, name);
    if (frames) next_frame_name(file_names[g.first_file], frame_number_position);
    if (!disk_there) {
      show_message(message::disk_unreadable, 0, nullptr);
      return 1;
    }
  }

  if (!root) target[end] = '\\';
  char new_directory[work_path_size];
  for (int16_t d = 0; d < g.directory_count; ++d) {
    std::snprintf(new_directory, sizeof new_directory, "%s%s", target,
                  directory_names[g.first_directory + d]);
    errno = 0;
    if (dos_mkdir(new_directory) != 0 && errno != EACCES) {
      show_message(message::cannot_create, 0, nullptr);
      return 1;
    }
  }
  return 0;
}

// Both disks, or up to the sample frames of a partial installation: 0, or
// 1 with the failure's message shown.
int16_t copy_every_disk(void) {
  for (int16_t disk = 0; disk < disk_count; ++disk) {
    reset_screen();
    if (!ask_for_disk(disk)) return 1;
    const InstallDisk& d = install_disks[disk];
    for (int16_t group = d.first_group; group < d.first_group + d.group_count; ++group) {
      if (group >= first_frame_group && install_state.partial) return 0;
      if (copy_group(disk, group) != 0) return 1;
    }
  }
  return 0;
}

}  // namespace

bool find_check_file(const char* path) { return static_cast<bool>(DosFile(dos_fopen(path, "rb"))); }

void next_frame_name(char* name, int16_t position) {
  // Three digits hold the numbers up to 999; the field never grows.
  const int number = (std::atoi(name + position) + 1) % 1000;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%.3d", number);
  std::memcpy(name + position, digits, 3);
}

int16_t copy_disks(void) {
  not_taken = NotTaken{};
  const int16_t result = copy_every_disk();
  if (not_taken.count > 0) {
    show_message(message::given, tone_refusal, not_taken.first);
    if (not_taken.count > 1) {
      std::snprintf(install_state.line_buffer, install_line_size, more_not_copied_format,
                    not_taken.count - 1);
      show_message(message::given, 0, install_state.line_buffer);
    }
  }
  return result != 0 || not_taken.count > 0 ? 1 : 0;
}
