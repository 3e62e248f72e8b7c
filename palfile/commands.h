// What the load and save commands share: the file name prompt and the
// messages that wait for a key.
#pragma once
#include <cstdint>

// The Enter-key glyph of the prompts and messages.
#define ENTER_GLYPH "\x11\xD9"

// Asks for the name of a library file, offering `current_name`, and leaves
// the name to use in library_path. Returns false when there is no name to
// use (nothing typed and no current name).
bool ask_file_name(const char* current_name);
// Shows message `number` in the message window and waits for any key.
void show_and_wait(int16_t number);
// Copies `source` into a file name buffer of file_name_size bytes.
void copy_file_name(char* destination, const char* source);
