// Screen shots in the web page: a key script's <shot NAME> keeps the
// picture as it is now on the page under NAME (window.reelsmith.shots), as
// a PNG of the PC's picture at its own size.
#include <cstdint>
#include <vector>

#include "host/shot.h"
#include "host/web/web_host.h"
#include "host/web/web_page.h"
#include "pc/machine.h"
#include "pc/screen_render.h"

namespace host {

bool write_shot(const std::string& path, std::string&) {
  pc::Picture picture;
  std::vector<uint8_t> rgba;
  pc::render_screen(pc::machine(), picture);
  rgba_of(picture, rgba);
  page_keep_shot(path, rgba.data(), picture.width, picture.height);
  return true;
}

}  // namespace host
