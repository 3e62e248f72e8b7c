// Running a DOS program on the PC in the web page: the machine options the
// page hands over (the key script, the drives, the trace), the web host,
// and the exit status.
#pragma once

namespace host {

// Parses the machine options, resets the PC with them, runs `program` with
// the web host and returns the exit status (2 for a bad option or key
// script, shown on the page, before the program starts).
int run_web_program(int argc, char** argv, int (*program)(void));

}  // namespace host
