// The save command: writes registers 1 to 14 as one record into a new file,
// over a whole file, at the end of a file, or in place of one record of a
// file. The DOS layer writes beside the file and puts the result in its
// place only when it is complete, so a failed save leaves the file as it
// was; the command then says so with message 7. A record is replaced only
// in the file as it was read: when another program has written it since,
// nothing is written and message 7 says so. What follows an end-of-file
// byte, which the text read never sees, is kept byte for byte.
#include <cstdio>
#include <cstring>

#include "console/keys.h"
#include "console/tones.h"
#include "editor/overlays.h"
#include "editor/shared_state.h"
#include "editor/text_entry.h"
#include "palfile/commands.h"
#include "palfile/library.h"
#include "palfile/library_write.h"
#include "palfile/palfile.h"
#include "palfile/record_list.h"
#include "pc/dos_files.h"
#include "pc/dos_memory.h"
#include "pc/graph.h"

namespace {

// The state of one save.
struct SaveJob {
  FILE* out = nullptr;
  int16_t replace = 0;
  int16_t chosen = 0;
  uint16_t start = 0, end = 0;
  char descriptor[34] = {};
  bool keep_old_descriptor = false;
  // The file's bytes from its first end-of-file byte on (replace only).
  unsigned char* tail = nullptr;
  size_t tail_length = 0;
};

// Steps 2 to 4: which file, and what to do with it. Returns false when the
// command ends here (its messages already answered).
bool choose_target(SaveJob& job, const char* current_name, char* returned_name) {
  for (;;) {
    if (!ask_file_name(current_name)) return false;
    job.chosen = 0;
    const int16_t found = examine_library(library_path);
    if (found == library_absent) {
      job.out = dos_fopen(library_path, "wt");
      if (!job.out) {
        show_and_wait(message::cannot_write);
        return false;
      }
      return true;
    }
    // A file that is there but can not be read is not written over.
    if (found == message::cannot_write) {
      show_and_wait(message::cannot_write);
      return false;
    }
    if (found != 0) {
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
    int16_t refusal = 0;
    job.out = open_for_append(library_path, &refusal);
    if (!job.out) show_and_wait(refusal);
    return job.out != nullptr;
  }

  job.replace = -1;
  int16_t refusal = read_library_file(library_path);
  if (refusal == 0) {
    refusal = read_hidden_tail(library_path, &job.tail, &job.tail_length);
    if (refusal != 0) free_library();
  }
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
  // The new contents take the file's place only if it is still the file
  // that was read.
  dos_replace_only_unchanged(job.out, &library_stamp);
  return true;
}

// Step 5: the new record's name.
void ask_descriptor(SaveJob& job) {
  for (;;) {
    if (job.replace) {
      std::snprintf(line_buffer, sizeof line_buffer,
                    "Enter palette descriptor (" ENTER_GLYPH " %s): ", record_names[job.chosen]);
    } else {
      std::snprintf(line_buffer, sizeof line_buffer, "Enter palette descriptor (32 chars max): ");
    }
    message_window(message::show, message::caller_text);
    message_window(message::show, message::caller_prompt);
    int16_t length = enter_text();
    if (length != 0) {
      if (!descriptor_allowed(line_buffer)) {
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
void write_file(const SaveJob& job) {
  FILE* out = job.out;
  if (job.replace) {
    std::fwrite(library_text, 1, job.start, out);
  }
  if (job.keep_old_descriptor) {
    // The record's own descriptor, whole, as the file held it.
    const uint16_t from = static_cast<uint16_t>(job.start + 20);
    uint16_t to = from;
    while (library_text[to] != '\n' && library_text[to] != end_of_data) ++to;
    write_record(out, reinterpret_cast<const char*>(library_text + from), to - from, palette_table, 1, 14);
  } else {
    write_record(out, job.descriptor, std::strlen(job.descriptor), palette_table, 1, 14);
  }
  if (job.replace) {
    // What follows the record, up to the end-of-data byte.
    const unsigned char* rest = library_text + job.end;
    const void* end = std::memchr(rest, end_of_data, static_cast<size_t>(library_length + 1 - job.end));
    if (end) std::fwrite(rest, 1, static_cast<size_t>(static_cast<const unsigned char*>(end) - rest), out);
    // A stream that can not write the tail as it was gets a stamp no file
    // has: its close fails and the file stays whole.
    static const DosFileStamp no_file;
    if (!write_hidden_tail(out, job.tail, job.tail_length)) dos_replace_only_unchanged(out, &no_file);
  }
}

}  // namespace

void save_palette(const char* current_name, char* returned_name) {
  SaveJob job;
  gr_settextcolor(15);
  message_window(message::open, 0);
  if (choose_target(job, current_name, returned_name)) {
    ask_descriptor(job);
    write_file(job);
    free_library();
    // Closing completes the file; when that fails the old file is still
    // there, whole, and the user is told.
    if (std::fclose(job.out) == EOF) show_and_wait(message::cannot_write);
  }
  free_library();
  dos_free(job.tail);
  message_window(message::close, 0);
}
