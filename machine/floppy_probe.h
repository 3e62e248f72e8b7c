// The floppy drive probe through the disk BIOS.
#pragma once
#include <cstdint>

// -1 when floppy drive A or B did not answer; 0 otherwise.
int16_t drive_not_ready(char letter);
