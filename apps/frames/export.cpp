// Exporting: the play's frames drawn one after another by the frame
// display module, each screen rendered as the monitor shows it and handed
// to the animation writer at the moment the play would show it.
#include "apps/frames/export.h"

#include "apps/frames/on_pc.h"
#include "frame/frame_display.h"
#include "host/monitor_aspect.h"
#include "pc/machine.h"

namespace frames {

bool export_animation(const ExportRequest& request, std::string& error) {
  pc::machine().reset();
  frame_display_reset();
  Play play;
  const int lines = frame::lines_of_mode[session.layouts[0].mode_record];
  auto writer = host::open_animation(request.path, request.format, frame::picture_width,
                                     host::monitor_height(lines), request.loops, error);
  if (!writer) return false;
  // Picture k shows from k / fps seconds on, to the millisecond.
  const auto start_ms = [&](size_t k) {
    return (uint64_t(k) * 1000 + uint64_t(request.fps) / 2) / request.fps;
  };
  pc::Picture screen;
  for (size_t k = 0; k < play.frames(); ++k) {
    play.show(k);
    pc::render_screen(pc::machine(), screen);
    if (!writer->add(host::monitor_picture(screen), start_ms(k), error)) return false;
  }
  return writer->finish(start_ms(play.frames()), error);
}

}  // namespace frames
