// The console calls of the DOS C library. Standard input and output of the
// emulated DOS are the C library's own `stdin` and `stdout` while a program
// runs, so printf and scanf work as they do under DOS.
#pragma once

// Unechoed character input (DOS function 08h): waits for a key. An extended
// key arrives as 0 followed by its scan code. Ctrl-C ends the program.
int getch(void);
// Nonzero when a key is waiting.
int kbhit(void);
