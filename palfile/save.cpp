// The save command: writes registers 1 to 14 as one record into a new file,
// over a whole file, at the end of a file, or in place of one record of a
// file. The DOS layer writes beside the file and puts the result in its
// place only when it is complete, so a failed save leaves the file as it
// was; the command then says so with message 7.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/keys.h"
#include "console/tones.h"
#include "editor/overlays.h"
#include "editor/shared_state.h"
#include "editor/text_entry.h"
#include "palfile/commands.h"
#include "palfile/library.h"
#include "palfile/palfile.h"
#include "palfile/record_list.h"
#include "palfile/register_line.h"
#include "pc/dos_files.h"
#include "pc/graph.h"

namespace {

constexpr long append_limit = 65000;
constexpr long record_allowance = 1000;
constexpr int16_t longest_descriptor = 32;

// The state of one save.
struct SaveJob {
  FILE* out = nullptr;
  int16_t replace = 0;
  int16_t chosen = 0;
  uint16_t start = 0, end = 0;
  char descriptor[34] = {};
  bool keep_old_descriptor = false;
};

// Characters that would break the line structure of the file.
bool descriptor_acceptable(const char* text) {
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c == '\n' || *c == '\r' || *c == end_of_data) return false;
  }
  return true;
}

// Reads the rest of library_file through the structure check.
bool open_file_well_formed() {
  std::fseek(library_file, 0, SEEK_SET);
  LibraryCheck check;
  int c;
  while (!check.faulty && (c = std::fgetc(library_file)) != EOF) check.feed(static_cast<unsigned char>(c));
  return check.well_formed();
}

// Steps 2 to 4: which file, and what to do with it. Returns false when the
// command ends here (its messages already answered).
bool choose_target(SaveJob& job, const char* current_name, char* returned_name) {
  for (;;) {
    if (!ask_file_name(current_name)) return false;
    job.chosen = 0;
    library_file = dos_fopen(library_path, "rt");
    if (!library_file) {
      // Only a file that is not there is a new file; one that is there but
      // can not be read is not written over.
      if (errno == ENOENT) job.out = dos_fopen(library_path, "wt");
      if (!job.out) {
        show_and_wait(message::cannot_write);
        return false;
      }
      return true;
    }
    bool usable = is_palette_file() && open_file_well_formed();
    std::fclose(library_file);
    library_file = nullptr;
    if (!usable) {
      show_and_wait(message::not_palette_file);
      continue;
    }
    copy_file_name(returned_name, library_path);
    break;
  }

  message_window(message::show, message::replace_or_modify_file);
  if (ask_choice('0', '1')) {
    job.out = dos_fopen(library_path, "wt");
    if (!job.out) show_and_wait(message::cannot_write);
    return job.out != nullptr;
  }
  message_window(message::show, message::append_or_replace_record);
  if (ask_choice('0', '1')) {
    job.out = dos_fopen(library_path, "at");
    if (!job.out) {
      show_and_wait(message::cannot_write);
      return false;
    }
    if (dos_filelength(job.out) + record_allowance > append_limit) {
      show_and_wait(message::file_too_large);
      std::fclose(job.out);  // nothing was written: the file stays as it was
      job.out = nullptr;
      return false;
    }
    return true;
  }

  job.replace = -1;
  const int16_t refusal = read_library_file(library_path);
  if (refusal != 0) {
    show_and_wait(refusal);
    return false;
  }
  int16_t count = 0;
  scan_records(&count);
  choose_record(0, library_path, count, &job.chosen);
  scan_pos = 0;
  for (int16_t i = 0; i < job.chosen; ++i) skip_record();
  job.start = scan_pos;
  skip_record();
  job.end = scan_pos;
  job.out = dos_fopen(library_path, "wt");
  if (!job.out) {
    free_library();
    show_and_wait(message::cannot_write);
    return false;
  }
  return true;
}

// Step 5: the new record's name.
void ask_descriptor(SaveJob& job) {
  for (;;) {
    if (job.replace) {
      std::snprintf(line_buffer, sizeof line_buffer, "Enter palette descriptor (" ENTER_GLYPH " %s): ",
                    record_names[job.chosen]);
    } else {
      std::snprintf(line_buffer, sizeof line_buffer, "Enter palette descriptor (32 chars max): ");
    }
    message_window(message::show, message::caller_text);
    message_window(message::show, message::caller_prompt);
    int16_t length = enter_text();
    if (length != 0) {
      if (length > longest_descriptor || !descriptor_acceptable(line_buffer)) {
        show_and_wait(message::bad_descriptor);
        continue;
      }
      std::memcpy(job.descriptor, line_buffer, static_cast<size_t>(length));
      job.descriptor[length] = 0;
      return;
    }
    if (job.replace) {
      job.keep_old_descriptor = true;
      return;
    }
    play_tone(tone_refusal);
  }
}

// Step 6: the file's new contents.
void write_record(const SaveJob& job) {
  FILE* out = job.out;
  if (job.replace) {
    for (uint16_t i = 0; i < job.start; ++i) std::fprintf(out, "%c", library_text[i]);
  }
  if (job.keep_old_descriptor) {
    // The record's own descriptor, whole, as the file held it.
    std::fprintf(out, "Palette descriptor: ");
    uint16_t i = static_cast<uint16_t>(job.start + 20);
    while (library_text[i] != '\n' && library_text[i] != end_of_data) std::fprintf(out, "%c", library_text[i++]);
    std::fprintf(out, "\n");
  } else {
    std::fprintf(out, "Palette descriptor: %s\n", job.descriptor);
  }
  std::fprintf(out, " Register      Hue        Bright        Sat\n");
  std::fprintf(out, "============================================\n");
  for (int16_t r = 1; r <= 14; ++r) write_register_line(out, r, palette_table[r]);
  std::fprintf(out, "end\n");
  if (job.replace) {
    for (uint16_t i = job.end; library_text[i] != end_of_data; ++i) std::fprintf(out, "%c", library_text[i]);
  }
}

}  // namespace

void save_palette(const char* current_name, char* returned_name) {
  SaveJob job;
  gr_settextcolor(15);
  message_window(message::open, 0);
  if (choose_target(job, current_name, returned_name)) {
    ask_descriptor(job);
    write_record(job);
    free_library();
    // Closing completes the file; when that fails the old file is still
    // there, whole, and the user is told.
    if (std::fclose(job.out) == EOF) show_and_wait(message::cannot_write);
  }
  free_library();
  message_window(message::close, 0);
}
