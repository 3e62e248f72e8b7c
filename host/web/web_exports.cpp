// The calls the page makes into the module: keys and the disk button for
// the running program, samples for its audio output, and the PC's picture
// as a shot has it (for screenPNG).
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "host/web/web_host.h"
#include "pc/machine.h"
#include "pc/screen_render.h"

namespace {

// What web_key_down tells the page.
enum KeyAnswer { key_not_taken = 0, key_taken = 1, key_full_screen = 2 };
// The modifier bits the page hands over.
enum ModifierBit { ctrl_bit = 1, alt_bit = 2, shift_bit = 4, meta_bit = 8 };

std::vector<int16_t> sound_buffer;

struct Screen {
  pc::Picture picture;
  std::vector<uint8_t> rgba;
} screen;

}  // namespace

extern "C" {

// A key pressed on the page (its `key` name, the modifier bits, whether it
// repeats): whether the PC took it (the page then keeps it from the browser)
// or it asks for full screen.
EMSCRIPTEN_KEEPALIVE int web_key_down(const char* key, int modifiers, int repeat) {
  host::WebHost* web = host::running_web_host();
  const host::PageModifiers mods{(modifiers & ctrl_bit) != 0, (modifiers & alt_bit) != 0,
                                 (modifiers & shift_bit) != 0, (modifiers & meta_bit) != 0};
  const host::PageKey k =
      web ? web->key_down(key ? key : "", mods, repeat != 0) : host::translate_page_key(key ? key : "", mods);
  if (k.kind == host::PageKey::Kind::toggle_full_screen) return key_full_screen;
  return k.kind == host::PageKey::Kind::none ? key_not_taken : key_taken;
}

// The page's next-disk button (drive B's with `second_drive`).
EMSCRIPTEN_KEEPALIVE void web_next_disk(int second_drive) {
  if (host::WebHost* web = host::running_web_host()) web->next_disk_button(second_drive != 0);
}

// The speaker's next `n` samples (16-bit, 44,100 a second), silence when no
// program runs; the buffer stays valid until the next call.
EMSCRIPTEN_KEEPALIVE int16_t* web_sound_fill(int n) {
  sound_buffer.assign(static_cast<size_t>(n > 0 ? n : 0), 0);
  if (host::WebHost* web = host::running_web_host())
    web->fill_sound(sound_buffer.data(), sound_buffer.size());
  return sound_buffer.data();
}

// Renders the PC's picture as a shot has it (no cursor) as RGBA; its size
// from web_screen_width and web_screen_height.
EMSCRIPTEN_KEEPALIVE uint8_t* web_screen() {
  pc::render_screen(pc::machine(), screen.picture);
  host::rgba_of(screen.picture, screen.rgba);
  return screen.rgba.data();
}

EMSCRIPTEN_KEEPALIVE int web_screen_width() { return screen.picture.width; }
EMSCRIPTEN_KEEPALIVE int web_screen_height() { return screen.picture.height; }

}  // extern "C"
