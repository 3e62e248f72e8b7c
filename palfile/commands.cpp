// Placeholder load and save commands: open and close the message window.
#include "editor/overlays.h"
#include "palfile/palfile.h"

void load_palette(const char*, char*) {
  message_window(0, 0);
  message_window(2, 0);
}

void save_palette(const char*, char*) {
  message_window(0, 0);
  message_window(2, 0);
}
