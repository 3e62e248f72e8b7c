// Screen shots: the picture as the display shows it now, as an RGB PNG.
#include "host/shot.h"

#include "host/png_writer.h"
#include "pc/machine.h"
#include "pc/screen_render.h"

namespace host {

bool write_shot(const std::string& path, std::string& error) {
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  if (!write_png(path, picture.width, picture.height, picture.rgb, error)) {
    error = "shot: " + error;
    return false;
  }
  return true;
}

}  // namespace host
