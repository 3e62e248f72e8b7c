// Screen shots: the picture as the display shows it now.
#pragma once
#include <string>

namespace host {

// Writes the picture as it is now (render_screen) to `path` as an RGB PNG;
// on failure returns false with a message in `error`.
bool write_shot(const std::string& path, std::string& error);

}  // namespace host
