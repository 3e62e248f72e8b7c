// The command panel and the message window with its numbered messages.
#pragma once
#include <cstddef>
#include <cstdint>

#include "palfile/messages.h"

void command_panel(int16_t mode);
void message_window(int16_t mode, int16_t number);
// Neither overlay up, nothing saved under one: as the program starts. (A
// run that Ctrl-C ended left them up, their images given back by DOS.)
void reset_overlays(void);

// Where the overlays get the memory for the image under them (std::malloc
// unless a test points it elsewhere). When it gives none, the overlay is
// drawn anyway and its area is cleared with colour 0 when it goes.
extern void* (*overlay_malloc)(size_t size);
