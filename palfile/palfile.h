// The load and save commands of palette library files.
#pragma once

// Both take the current file name (the default offered) and the returned
// file name buffer (file_name_size bytes), which they set to the file used.
void load_palette(const char* current_name, char* returned_name);
void save_palette(const char* current_name, char* returned_name);
