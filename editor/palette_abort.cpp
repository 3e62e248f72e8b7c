// The end of the program after a refused hlsdac call, shared by the key loop
// and the load command.
#include "editor/palette_abort.h"

#include <cstdio>

#include "editor/shared_state.h"
#include "machine/machine_services.h"
#include "pc/dos_process.h"

void palette_abort(int16_t code) {
  set_video_mode(saved_video_mode);
  std::printf("hlsdac error # %d\n", code);
  dos_exit(0);
}
