// The file name prompt and the waiting messages that the load and save
// commands share.
#include "palfile/commands.h"

#include <cstdio>
#include <cstring>

#include "console/keys.h"
#include "editor/overlays.h"
#include "editor/shared_state.h"
#include "editor/text_entry.h"
#include "palfile/library.h"

// Cuts the name to file_name_size - 1 characters and always terminates it. memmove lets the two
// buffers overlap or be the same one.
void copy_file_name(char* destination, const char* source) {
  size_t n = strnlen(source, file_name_size - 1);
  std::memmove(destination, source, n);
  destination[n] = 0;
}

// current_name must not point into line_buffer, which the prompt overwrites before the name is
// copied.
bool ask_file_name(const char* current_name) {
  std::snprintf(line_buffer, sizeof line_buffer,
                current_name[0] ? "Enter name of pal file [%s] (" ENTER_GLYPH " to accept): "
                                : "Enter name of pal file [%s] (" ENTER_GLYPH " to return): ",
                current_name);
  message_window(message::show, message::caller_text);
  message_window(message::show, message::caller_prompt);
  if (enter_text() != 0) {
    // The name ends at the first blank.
    char* blank = std::strchr(line_buffer, ' ');
    if (blank) *blank = 0;
    copy_file_name(library_path, line_buffer);
    return true;
  }
  // With nothing typed and no current name, library_path keeps its old content.
  if (!current_name[0]) return false;
  copy_file_name(library_path, current_name);
  return true;
}

// The key code is read only to end the wait and is then dropped.
void show_and_wait(int16_t number) {
  message_window(message::show, number);
  int16_t code;
  read_key(&code);
}
