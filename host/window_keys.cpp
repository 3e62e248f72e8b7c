// Key translation for the window: SDL scan codes and text to PC key codes.
#include "host/window_keys.h"

#include "pc/code_page_437.h"
#include "pc/key_codes.h"

namespace host {

namespace {

WindowKey character(uint8_t code) { return {WindowKey::Kind::character, code}; }
WindowKey extended(uint8_t scan) { return {WindowKey::Kind::extended, scan}; }

// Scan codes of the keys that DOS hands over as 0 and a scan code.
WindowKey extended_of(SDL_Scancode scancode, bool num_lock) {
  switch (scancode) {
    case SDL_SCANCODE_UP:
      return extended(scan::up);
    case SDL_SCANCODE_DOWN:
      return extended(scan::down);
    case SDL_SCANCODE_LEFT:
      return extended(scan::left);
    case SDL_SCANCODE_RIGHT:
      return extended(scan::right);
    case SDL_SCANCODE_HOME:
      return extended(scan::home);
    case SDL_SCANCODE_END:
      return extended(scan::end);
    case SDL_SCANCODE_PAGEUP:
      return extended(scan::page_up);
    case SDL_SCANCODE_PAGEDOWN:
      return extended(scan::page_down);
    case SDL_SCANCODE_INSERT:
      return extended(scan::insert);
    case SDL_SCANCODE_DELETE:
      return extended(scan::del);
    case SDL_SCANCODE_F11:
      return extended(scan::f11);
    case SDL_SCANCODE_F12:
      return extended(scan::f12);
    default:
      break;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
    return extended(static_cast<uint8_t>(scan::f1 + (scancode - SDL_SCANCODE_F1)));
  if (!num_lock) {
    // The keypad's cursor keys: with Num Lock on they type digits instead.
    switch (scancode) {
      case SDL_SCANCODE_KP_8:
        return extended(scan::up);
      case SDL_SCANCODE_KP_2:
        return extended(scan::down);
      case SDL_SCANCODE_KP_4:
        return extended(scan::left);
      case SDL_SCANCODE_KP_6:
        return extended(scan::right);
      case SDL_SCANCODE_KP_7:
        return extended(scan::home);
      case SDL_SCANCODE_KP_1:
        return extended(scan::end);
      case SDL_SCANCODE_KP_9:
        return extended(scan::page_up);
      case SDL_SCANCODE_KP_3:
        return extended(scan::page_down);
      case SDL_SCANCODE_KP_0:
        return extended(scan::insert);
      case SDL_SCANCODE_KP_PERIOD:
        return extended(scan::del);
      default:
        break;
    }
  }
  return {};
}

}  // namespace

WindowKey translate_key_down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && alt) return {WindowKey::Kind::toggle_full_screen, 0};
  if (enter) return character(key::enter);
  // Ctrl+F4 (with Shift: drive B) changes the floppy disk.
  if (scancode == SDL_SCANCODE_F4 && ctrl && !alt)
    return {WindowKey::Kind::next_disk, static_cast<uint8_t>((mod & KMOD_SHIFT) ? 1 : 0)};
  // Ctrl+F5 captures the picture, Ctrl+F6 starts and stops a recording.
  if (scancode == SDL_SCANCODE_F5 && ctrl && !alt) return {WindowKey::Kind::capture_picture, 0};
  if (scancode == SDL_SCANCODE_F6 && ctrl && !alt) return {WindowKey::Kind::capture_recording, 0};
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return character(key::escape);
    case SDL_SCANCODE_BACKSPACE:
      return character(key::backspace);
    case SDL_SCANCODE_TAB:
      return character(key::tab);
    default:
      break;
  }
  const WindowKey ext = extended_of(scancode, (mod & KMOD_NUM) != 0);
  if (ext.kind != WindowKey::Kind::none) return ext;
  // Ctrl+letter by the letter the layout puts on the key, not its position.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z)
    return character(static_cast<uint8_t>(sym - SDLK_a + 1));
  return {};
}

std::vector<uint8_t> text_input_codes(std::string_view utf8) {
  std::vector<uint8_t> codes;
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t cp = 0;
    if (!pc::next_utf8_code_point(utf8, at, cp)) {
      ++at;  // a stray continuation byte, an invalid or overlong form
      continue;
    }
    const int code = pc::cp437_of_code_point(cp);
    if (code >= 0) codes.push_back(static_cast<uint8_t>(code));
  }
  return codes;
}

bool text_blocked_by(Uint16 mod) { return (mod & KMOD_CTRL) && !(mod & KMOD_ALT); }

}  // namespace host
