// Running a DOS program on the PC in the web page: the machine options the
// page hands over (the key script, the drives, the trace), the web host,
// and the exit status.
#pragma once

namespace host {

// How the page runs the PC: its time paced by the browser's clock, or (for
// recordings that repeat exactly) free-running as in a headless run, where
// a script's <wait> and the keyboard's waits only move PC time on.
struct WebRunOptions {
  bool paced = true;
};

// Parses the machine options, resets the PC with them, runs `program` with
// the web host and returns the exit status (2 for a bad option or key
// script, shown on the page, before the program starts).
int run_web_program(int argc, char** argv, int (*program)(void), WebRunOptions run = {});

}  // namespace host
