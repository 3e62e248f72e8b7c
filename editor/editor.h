// The editor program: start-up, the key loop and its two ends.
#pragma once
#include <cstdint>

// The program's entry; returns only through an exit.
int tinta_main(void);
void reset_palette(void);
void show_banner(void);
