// Standard input and output of the emulated DOS as real C streams. While a
// program runs they stand in for the C library's `stdin` and `stdout`, so
// printf, scanf and getchar work as they do under DOS.
#pragma once

namespace pc {

// Standard input: the keyboard, one line at a time, typed with echo and
// DOS's line editing (Backspace, Esc to start over), delivered with its
// newline when Enter is pressed; a line with Ctrl-Z in it ends the input
// after the characters before the Ctrl-Z. Standard output: the host's standard output (fd 1), byte for
// byte and unbuffered, and the PC's text screen. Installing twice keeps
// the first installation.
void install_dos_streams();
// Puts the host's own streams back and closes the DOS ones.
void restore_host_streams();

}  // namespace pc
