// Screen shots: the picture as the display shows it now, as an RGB PNG.
#include "host/host_base.h"
#include "host/png_writer.h"
#include "pc/machine.h"

#if __has_include("pc/screen_render.h")
#include "pc/screen_render.h"
#define HOST_HAVE_SCREEN_RENDER 1
#endif

namespace host {

bool HostBase::write_shot(const std::string& path, std::string& error) {
#ifdef HOST_HAVE_SCREEN_RENDER
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  if (!write_png(path, picture.width, picture.height, picture.rgb, error)) {
    error = "shot: " + error;
    return false;
  }
  return true;
#else
  error = "shot: cannot write " + path + ": no screen renderer built in";
  return false;
#endif
}

}  // namespace host
