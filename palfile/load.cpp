// The load command: asks for a library file, checks it whole, lets the user
// pick a record and sets the registers that the record names.
#include <cstdio>
#include <cstring>

#include "colour/hlsdac.h"
#include "editor/overlays.h"
#include "editor/palette_abort.h"
#include "editor/shared_state.h"
#include "palfile/commands.h"
#include "palfile/library.h"
#include "palfile/palfile.h"
#include "palfile/record_list.h"
#include "palfile/register_line.h"
#include "pc/graph.h"

bool load_record(int16_t chosen) {
  scan_pos = 0;
  for (int16_t i = 0; i < chosen; ++i) skip_record();
  // Past the descriptor, header and rule lines.
  skip_record_head();
  // A record whose lines up to its "end" do not all load is refused
  // before any register changes.
  if (!load_lines_well_formed()) return false;
  while (next_line(line_buffer) == 0 && std::strcmp(line_buffer, "end") != 0) {
    int16_t r;
    RegisterHls value;
    parse_register_line(line_buffer, &r, &value.hue, &value.lightness, &value.saturation);
    palette_table[r] = value;
    int16_t code = hlsdac(value.lightness, value.hue, value.hue, value.saturation, 1, r, 1);
    if (code != 0) {
      free_library();
      palette_abort(code);
    }
  }
  return true;
}

void load_palette(const char* current_name, char* returned_name) {
  short text_colour = gr_settextcolor(15);
  message_window(message::open, 0);
  for (;;) {
    if (!ask_file_name(current_name)) break;
    const int16_t refusal = read_library_file(library_path);
    if (refusal != 0) {
      show_and_wait(refusal);
      continue;
    }

    int16_t count = 0, chosen = 0;
    scan_records(&count);
    choose_record(1, library_path, count, &chosen);
    if (!load_record(chosen)) {
      free_library();
      show_and_wait(message::not_palette_file);
      continue;
    }
    copy_file_name(returned_name, library_path);
    free_library();
    break;
  }
  message_window(message::close, 0);
  gr_settextcolor(text_colour);
}
