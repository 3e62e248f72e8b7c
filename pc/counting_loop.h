// The empty counting loop of a DOS program, as its compiler makes it from
// `for (i = 0; i < passes; i++);`: what system code calls for a busy wait.
#pragma once
#include <cstdint>

// Runs `passes` passes of the loop on the machine's processor, each taking
// the processor's time for one pass (see pc/cpu.h).
void counting_loop(uint32_t passes);
