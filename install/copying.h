// Copying the distribution: each disk asked for and recognised in turn,
// then its groups walked, one copy command per file.
#pragma once
#include <cstdint>

// Copies both disks' groups into the target path (a partial installation
// stops at the sample frames). 0 on success; non-zero on failure, with its
// message shown, and also when a file that is on a disk did not arrive in
// the target although the copying went on past it: the first such file is
// then named on the screen with its copy command's words (its line in the
// scratch file) and the others are counted.
int16_t copy_disks(void);
// Whether `path` opens for reading.
bool find_check_file(const char* path);
// Adds 1 to the number at `position` of `name`, written back in three digits.
void next_frame_name(char* name, int16_t position);
