// The installer's program-wide state, its numbered messages and the small
// screen and keyboard steps every part of it uses.
#pragma once
#include <cstddef>
#include <cstdint>

// The longest drive or path entry the line editor takes.
constexpr int16_t max_entry_chars = 64;
// The line buffer holds an entry, a prompt, a message or a copy command:
// "copy ", the longest source file (34 characters), " > " and the scratch
// path behind a 64-character target path (70) still fit with room to spare.
constexpr size_t install_line_size = 160;
// A target path of 64 characters, a backslash and the scratch name.
constexpr size_t scratch_path_size = max_entry_chars + 8;
constexpr const char* scratch_name = "RVTMP";

struct InstallState {
  int16_t start_video_mode = 0;
  bool partial = false;
  bool errors = false;
  char source_drive[2] = {};
  char target_path[max_entry_chars + 1] = {};
  char scratch_path[scratch_path_size] = {};
  char line_buffer[install_line_size] = {};
  int16_t key = 0;
};

extern InstallState install_state;

struct InstallMessage {
  int16_t tone;
  const char* text;
};

constexpr int16_t install_message_count = 11;
extern const InstallMessage install_messages[install_message_count];

// The numbers of install_messages.
namespace message {
constexpr int16_t invalid_path = 0;
constexpr int16_t invalid_drive = 1;
constexpr int16_t drive_not_responding = 2;
constexpr int16_t path_not_found = 3;
constexpr int16_t disk_unreadable = 4;
constexpr int16_t cannot_create = 5;
constexpr int16_t create_question = 6;
constexpr int16_t wrong_disk = 7;
constexpr int16_t invalid_entry = 8;
constexpr int16_t illegal_drive = 9;
constexpr int16_t no_install_drive = 10;
// Not a table entry: the text and tone are given.
constexpr int16_t given = -1;
// No message at all, where a message number may stand: nothing is shown.
constexpr int16_t none = -2;
}  // namespace message

// Shows message `number` of the table (text and tone from the table), or
// for a negative number `text` followed by `tone` (0: none). The text goes
// through the line buffer to standard output as it stands.
void show_message(int16_t number, int16_t tone, const char* text);
// Sets the start video mode again: a cleared screen, the cursor top left.
void reset_screen(void);
// Waits until a key is waiting, then reads it (both codes of an extended
// key) and drops it.
void wait_for_key(void);
// Back to the state a fresh program starts with.
void reset_install_state(void);
