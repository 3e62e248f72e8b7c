// The source drive and target path entries, and the check of a target path
// with its six states.
#pragma once
#include <cstdint>

// The states of check_target_path.
namespace path_state {
constexpr int16_t accepted = 0;
constexpr int16_t invalid_path = 1;    // not valid, or a directory on the way is missing
constexpr int16_t invalid_drive = 2;   // no drive letter and colon, or the source drive itself
constexpr int16_t not_responding = 3;  // the floppy drive does not answer
constexpr int16_t declined = 4;        // missing, and the user did not want it created
constexpr int16_t not_directory = 5;   // the name exists but is no directory
}  // namespace path_state

// Asks for the source drive; 0 when A or B was entered and stored.
int16_t ask_drive(void);
// Asks for the target path and checks it; its state (0: accepted, stored).
int16_t ask_path(void);
// Checks `path`, creating its last directory when the user agrees; shows
// the state's message and returns the state. An accepted path on another
// drive leaves that drive current.
int16_t check_target_path(const char* path);
