// The editor program: start-up, the key loop and its two ends.
#pragma once
#include <cstdint>

// The program's entry; returns only through an exit.
int tinta_main(void);
void reset_palette(void);
void show_banner(void);
// Restores the start-up video mode, reports the refused hlsdac call and
// ends the program with status 0.
[[noreturn]] void palette_abort(int16_t code);
