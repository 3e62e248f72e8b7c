// The drive and path entries: a prompt, the line editor on a default, and
// for the path the check that may switch drives and create the directory.
#include "install/drive_path.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/keys.h"
#include "console/tones.h"
#include "console/typed_input.h"
#include "install/install_state.h"
#include "install/line_editor.h"
#include "machine/floppy_probe.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"

namespace {

// getcwd's room in the check: DOS's 64-character path with "C:\" before it,
// and a margin, so a reading never fails for a path the installer made.
constexpr int directory_size = 128;

const char drive_explanation[] =
    "The default drive to install Reelsmith from is 'A'.  You can choose\n"
    "either 'A' or 'B'.\n\n";
const char drive_prompt[] = "Enter a drive\n?_";
const char default_drive[] = "A";

const char path_explanation[] =
    "Reelsmith requires a directory for its files.  C:\\RV is the default, but\n"
    "you may enter any path you like.  INSTALL can create the last directory in\n"
    "the path if all directories up to the last exist.\n\n";
const char path_prompt[] = "Enter path for Reelsmith\n?_";
const char default_path[] = "C:\\RV";

// Characters the command interpreter reads as redirection, pipe or argument
// separators.
const char command_characters[] = "<>|,;=";

// The message of each state of the check.
constexpr int16_t state_messages[] = {message::none,          message::invalid_path,
                                      message::invalid_drive, message::drive_not_responding,
                                      message::none,          message::path_not_found};

// The directory created for the question, while it waits for the answer.
char* pending_directory = nullptr;

// Ctrl-C at the question ends the program: the directory the user has not
// agreed to goes first.
void remove_pending_directory(void) {
  if (pending_directory) dos_rmdir(pending_directory);
  pending_directory = nullptr;
}

// Runs "X:" through the command interpreter.
void change_drive(const char* drive_part) {
  char command[3] = {drive_part[0], drive_part[1], '\0'};
  dos_system(command);
}

// Shows `explanation` and `prompt`, then edits `default_text` in the line
// buffer; ends with the line feed the editor does not write.
int16_t enter_text(const char* explanation, const char* prompt, const char* default_text) {
  reset_screen();
  std::fputs(explanation, stdout);
  std::snprintf(install_state.line_buffer, install_line_size, "%s", prompt);
  show_message(message::given, tone_prompt, install_state.line_buffer);
  std::snprintf(install_state.line_buffer, install_line_size, "%s", default_text);
  const int16_t length = edit_line();
  std::fputs("\n", stdout);
  return length;
}

// The creation question for a directory that was missing and has just
// been made: Y keeps it, N removes it again.
int16_t ask_to_keep(char* directory) {
  show_message(message::create_question, 0, nullptr);
  pending_directory = directory;
  dos_set_break_handler(remove_pending_directory);
  const int16_t keep = ask_choice('Y', 'N');
  dos_set_break_handler(nullptr);
  pending_directory = nullptr;
  if (keep) return path_state::accepted;
  dos_rmdir(directory);
  return path_state::declined;
}

// The name exists: a directory is accepted as it is, a file is not, nor
// anything else that cannot be entered (a link that leads nowhere or out
// of the drive), as the copying could not enter it either.
int16_t check_existing(const char* path) {
  char here[directory_size];
  const bool read_here = dos_getcwd(here, sizeof here) != nullptr;
  if (dos_chdir(path) != 0) return path_state::not_directory;
  if (read_here) dos_chdir(here);
  return path_state::accepted;
}

}  // namespace

int16_t ask_drive(void) {
  const int16_t length = enter_text(drive_explanation, drive_prompt, default_drive);
  if (length != 1) return 1;
  upcase_string(install_state.line_buffer);
  const char letter = install_state.line_buffer[0];
  install_state.source_drive[0] = letter;
  install_state.source_drive[1] = '\0';
  return letter == 'A' || letter == 'B' ? 0 : 1;
}

int16_t ask_path(void) {
  enter_text(path_explanation, path_prompt, default_path);
  // The editor takes at most an entry's length.
  std::memcpy(install_state.target_path, install_state.line_buffer, max_entry_chars);
  install_state.target_path[max_entry_chars] = '\0';
  return check_target_path(install_state.target_path);
}

int16_t check_target_path(const char* path) {
  char work[max_entry_chars + 1];
  std::snprintf(work, sizeof work, "%s", path);
  const char drive_part[3] = {work[0], work[0] ? work[1] : '\0', '\0'};

  int16_t state = path_state::accepted;
  if (!std::isalpha(static_cast<unsigned char>(work[0])) || work[1] != ':') {
    state = path_state::invalid_drive;
  } else if (std::strpbrk(work, command_characters)) {
    state = path_state::invalid_path;
  } else if (work[2] != '\\' && work[2] != '/') {
    // "C:RV" and "C:" alone would be read from the drive's current
    // directory by the check, but from the root or from each group's
    // directory by the copying.
    state = path_state::invalid_path;
  } else if (work[std::strlen(work) - 1] == '/') {
    // The names built on the path add a backslash to one that does not end
    // in one: "C:\RV/\RVTMP" would hold an empty name.
    state = path_state::invalid_path;
  } else if (upcase_char(work[0]) == install_state.source_drive[0]) {
    // The distribution disk itself is no place to install to.
    state = path_state::invalid_drive;
  }

  if (state == path_state::accepted) {
    char user_directory[directory_size] = "";
    if (!dos_getcwd(user_directory, sizeof user_directory)) user_directory[0] = '\0';
    bool switched = false;
    if (std::strncmp(drive_part, user_directory, 2) != 0) {
      if (drive_not_ready(work[0])) {
        state = path_state::not_responding;
      } else {
        switched = true;
        change_drive(drive_part);
      }
    }
    if (state == path_state::accepted) {
      errno = 0;
      if (dos_mkdir(work) == 0)
        state = ask_to_keep(work);
      else if (errno == ENOENT || errno == EINVAL)  // EINVAL: characters no DOS name has
        state = path_state::invalid_path;
      else if (errno == EACCES)
        state = check_existing(work);
      // Any other failure leaves the path to the copying.
    }
    if (state != path_state::accepted && switched && user_directory[0]) change_drive(user_directory);
  }

  if (state_messages[state] >= 0) show_message(state_messages[state], 0, nullptr);
  return state;
}
