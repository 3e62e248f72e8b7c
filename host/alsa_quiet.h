// Keeps the ALSA sound library from writing its own error lines to standard
// error (eight of them when a machine has no sound device), for the rest of
// the run: the window reports a sound device that cannot be opened in one
// line of its own, and a terminal screen is not broken up by messages.
#pragma once

namespace host {

// Quiets ALSA from now on; again is harmless, and nothing happens where the
// library is not installed.
void quiet_alsa();

}  // namespace host
