// preview: a frame file drawn by the frame module on a fresh PC, with the
// colours of a record in place of the frame's own for the registers the
// record names, written as a PNG of the screen as the display shows it.
#include <string>
#include <vector>

#include "apps/frame_files/frame_drawing.h"
#include "apps/tinta_palette/commands.h"
#include "apps/tinta_palette/library_access.h"
#include "apps/tinta_palette/refusal.h"
#include "colour/palette_access.h"
#include "host/output_target.h"
#include "host/png_writer.h"
#include "pc/screen_render.h"

namespace tinta_palette {

int run_preview(const Arguments& args) {
  if (args.output.empty()) throw Refusal{"-o OUT.png is missing: the picture to write"};
  // "-" is standard output, as for export; the host writes there where the
  // stream stands.
  const bool to_stdout = args.output == "-";
  const std::string target = to_stdout ? "/dev/stdout" : args.output;
  std::string error;
  if (!to_stdout && !host::output_allowed(args.output, error)) throw Refusal{error};
  const std::string& path = args.files[0];
  const std::string& frame = args.files[1];
  for (const std::string& input : {path, frame}) {
    if (!to_stdout && host::same_file(args.output, input)) {
      throw Refusal{"-o " + args.output + " is the same file as " + input +
                    ", which the picture would replace"};
    }
  }
  const std::vector<Record> records = read_records(path);
  if (records.empty()) throw Refusal{path + " holds no records"};
  const size_t chosen = choose_record_from(records, args, 0);
  // The record's colours as TINTA shows them, from hlsdac in mode 18 ...
  const std::vector<ShownRegister> colours = shown_colours(records[chosen], chosen + 1);

  // ... put over the frame, in whichever of its modes it is drawn.
  if (!frames::draw_frame_file(frame, error)) throw Refusal{error};
  for (const ShownRegister& c : colours) set_dac_register(c.reg, c.r, c.g, c.b);
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  if (!host::write_png(target, picture.width, picture.height, picture.rgb, error)) throw Refusal{error};
  return 0;
}

}  // namespace tinta_palette
