// The record selection list of the palette file commands.
#pragma once
#include <cstdint>

// Lays the list box over the screen above the open message window, lets the
// user move through record_names (count records) and stores the index of
// the record under the highlight through `chosen` when Enter is pressed.
// Mode 1 asks for a record to load, mode 0 for one to replace; `file_name`
// is shown after "File: ". There is no way out without choosing.
void choose_record(int16_t mode, const char* file_name, int16_t count, int16_t* chosen);
