// The terminal's raw mode for the terminal host, and its settings put back
// on every way the program can end: the host's shutdown, exit, and every
// signal that can be caught (the signal then does what it did before).
// A stop signal puts the settings back before stopping, and raw mode is
// taken again when the program continues.
#pragma once

namespace host {

// Takes the terminal on standard input into raw mode: keys one by one,
// unechoed, Ctrl-C, Ctrl-S and Ctrl-Z as keys. False where standard input
// is not a terminal (nothing changes then).
bool enter_raw_mode();

// Whether the user's locale (LC_ALL, else LC_CTYPE, else LANG) names UTF-8,
// the character set the terminal then sends and shows; the PC's code page
// 437 is translated to and from it.
bool locale_is_utf8();

// Puts the settings found by enter_raw_mode back and removes its signal
// handlers; nothing when the terminal is not raw.
void leave_raw_mode();

}  // namespace host
