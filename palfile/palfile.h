// The load and save commands of palette library files.
#pragma once
#include <cstdint>

// Both take the current file name (the default offered) and the returned
// file name buffer (file_name_size bytes), which they set to the file used.
void load_palette(const char* current_name, char* returned_name);
void save_palette(const char* current_name, char* returned_name);

// The load command's last step: sets the registers that record `chosen`
// (counted from 0) of library_text names. False, with nothing changed, when
// the record's lines up to its "end" do not all load.
bool load_record(int16_t chosen);
