// How the window turns SDL key and text events into the bytes the PC's
// keyboard holds: characters from text input (mapped to code page 437),
// extended keys from their scan codes, control keys and Ctrl+letter
// from key presses, and Alt+Enter, Ctrl+F4, Ctrl+F5 and Ctrl+F6 kept for
// the host itself.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

struct WindowKey {
  enum class Kind {
    none,
    character,
    extended,
    toggle_full_screen,
    next_disk,
    capture_picture,
    capture_recording
  };
  Kind kind = Kind::none;
  // Character code, scan code of an extended key, or for next_disk 1 when
  // Shift was held (drive B's key).
  uint8_t code = 0;
  bool operator==(const WindowKey&) const = default;
};

// A key press: the key it gives the PC, or what the window does with it.
// Keys that give text (letters, digits, punctuation) give none here: their
// characters come from text input.
WindowKey translate_key_down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod);

// The character codes of UTF-8 text input in code page 437, skipping
// characters the code page lacks, control characters and malformed
// sequences.
std::vector<uint8_t> text_input_codes(std::string_view utf8);

// Whether text input should be ignored while these modifiers are held:
// Ctrl+letter is taken from the key press, so its text (where a platform
// sends one) must not be typed as well. Ctrl with Alt is AltGr on some
// keyboards and types text.
bool text_blocked_by(Uint16 mod);

}  // namespace host
