// What a front end needs to know of a BIOS video mode.
#pragma once

namespace host {

// Whether BIOS video mode `mode` is a text mode (0 to 3, 7).
inline bool is_text_mode(int mode) { return mode <= 3 || mode == 7; }

}  // namespace host
