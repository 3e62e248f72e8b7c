// Fuzzes the save command (key W) over a library file of the fuzzer's own:
// the input is a two-byte length (low byte first), that many bytes of the
// file PAL, and then the keys of the command (the name, the two questions,
// the record list, the descriptor; 0xE0 and a scan code an extended key).
// The file is laid out afresh for every input on a scratch drive C, the
// current name offered is PAL, and the editor's screen is in mode 18.
// Afterwards every file on the drive is either PAL as it was or a library
// whose text a reader checks as well-formed, and no temporary is left.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/display_metrics.h"
#include "console/tones.h"
#include "editor/overlays.h"
#include "editor/shared_state.h"
#include "fuzz/fuzz_support.h"
#include "palfile/library.h"
#include "palfile/palfile.h"
#include "pc/dos_stdio.h"
#include "pc/graph.h"
#include "pc/machine.h"

namespace {

int16_t no_sound(uint16_t, uint32_t) { return 1; }
void no_pause(uint32_t) {}

// The file as a text-mode reader sees it: CR LF as LF, up to the first
// end-of-file byte 0x1A.
std::string text_of(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Scratch drive;
  static bool quiet = (fuzz::silence_standard_output(), true);
  (void)quiet;
  if (size < 2) return 0;
  size_t length = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
  length = std::min(length, size - 2);
  const std::string library(reinterpret_cast<const char*>(data + 2), length);
  fuzz::empty_directory(drive.root());
  fuzz::write_file(drive / "PAL", library);

  pc::MachineOptions options;
  options.drives = {{'C', drive.root().string()}};
  pc::Machine& m = pc::machine();
  m.reset(options);
  fuzz::ByteKeys keys(data + 2 + length, size - 2 - length);
  m.host = &keys;
  tone_sound = no_sound;
  tone_pause = no_pause;
  pc::install_dos_streams();
  gr_setvideomode(18);
  display_type = 1;
  for (int r = 0; r < 16; ++r) palette_table[r] = {r / 16.0f, 0.5f, 0.25f + r / 64.0f};
  char returned[file_name_size] = {};
  try {
    save_palette("PAL", returned);
  } catch (const pc::ProgramExit&) {
    // The keys ran out: the command was left where it stood.
  }
  // As the editor's end would: overlays down, files closed, memory freed.
  message_window(message::close, 0);
  m.dos.end_program();
  pc::restore_host_streams();
  m.host = nullptr;
  m.reset();
  free_library();

  for (const auto& entry : fuzz::fs::directory_iterator(drive.root())) {
    const std::string name = entry.path().filename().string();
    fuzz::check(name.find(".~rs-") == std::string::npos, "a temporary was left beside the file");
    fuzz::check(entry.is_regular_file(), "something other than a file was made");
    const std::string bytes = fuzz::read_file(entry.path());
    if (name == "PAL" && bytes == library) continue;
    const std::string text = text_of(bytes);
    fuzz::check(library_well_formed(reinterpret_cast<const unsigned char*>(text.data()), text.size()),
                "a save left a file that is not a well-formed library");
  }
  return 0;
}
