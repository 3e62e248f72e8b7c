// The editor's one fatal path: a refused hlsdac call ends the program.
#pragma once
#include <cstdint>

// Restores the start-up video mode, reports the refused hlsdac call and
// ends the program with status 0.
[[noreturn]] void palette_abort(int16_t code);
