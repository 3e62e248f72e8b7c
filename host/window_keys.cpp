// Key translation for the window: SDL scan codes and text to PC key codes.
#include "host/window_keys.h"

#include <array>
#include <utility>

#include "pc/key_codes.h"

namespace host {

namespace {

WindowKey character(uint8_t code) { return {WindowKey::Kind::character, code}; }
WindowKey extended(uint8_t scan) { return {WindowKey::Kind::extended, scan}; }

// Scan codes of the keys that DOS hands over as 0 and a scan code.
WindowKey extended_of(SDL_Scancode scancode, bool num_lock) {
  switch (scancode) {
    case SDL_SCANCODE_UP: return extended(scan::up);
    case SDL_SCANCODE_DOWN: return extended(scan::down);
    case SDL_SCANCODE_LEFT: return extended(scan::left);
    case SDL_SCANCODE_RIGHT: return extended(scan::right);
    case SDL_SCANCODE_HOME: return extended(scan::home);
    case SDL_SCANCODE_END: return extended(scan::end);
    case SDL_SCANCODE_PAGEUP: return extended(scan::page_up);
    case SDL_SCANCODE_PAGEDOWN: return extended(scan::page_down);
    case SDL_SCANCODE_INSERT: return extended(scan::insert);
    case SDL_SCANCODE_DELETE: return extended(scan::del);
    case SDL_SCANCODE_F11: return extended(scan::f11);
    case SDL_SCANCODE_F12: return extended(scan::f12);
    default: break;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
    return extended(static_cast<uint8_t>(scan::f1 + (scancode - SDL_SCANCODE_F1)));
  if (!num_lock) {
    // The keypad's cursor keys: with Num Lock on they type digits instead.
    switch (scancode) {
      case SDL_SCANCODE_KP_8: return extended(scan::up);
      case SDL_SCANCODE_KP_2: return extended(scan::down);
      case SDL_SCANCODE_KP_4: return extended(scan::left);
      case SDL_SCANCODE_KP_6: return extended(scan::right);
      case SDL_SCANCODE_KP_7: return extended(scan::home);
      case SDL_SCANCODE_KP_1: return extended(scan::end);
      case SDL_SCANCODE_KP_9: return extended(scan::page_up);
      case SDL_SCANCODE_KP_3: return extended(scan::page_down);
      case SDL_SCANCODE_KP_0: return extended(scan::insert);
      case SDL_SCANCODE_KP_PERIOD: return extended(scan::del);
      default: break;
    }
  }
  return {};
}

// Latin-1 (U+00A0 to U+00FF) in code page 437; 0 where it has no glyph.
constexpr std::array<uint8_t, 96> latin1_to_cp437 = {
    // A0   ¡     ¢     £     ¤     ¥     ¦     §     ¨     ©     ª     «     ¬     SHY   ®     ¯
    0xFF, 0xAD, 0x9B, 0x9C, 0x00, 0x9D, 0x00, 0x00, 0x00, 0x00, 0xA6, 0xAE, 0xAA, 0x00, 0x00, 0x00,
    // °    ±     ²     ³     ´     µ     ¶     ·     ¸     ¹     º     »     ¼     ½     ¾     ¿
    0xF8, 0xF1, 0xFD, 0x00, 0x00, 0xE6, 0x00, 0xFA, 0x00, 0x00, 0xA7, 0xAF, 0xAC, 0xAB, 0x00, 0xA8,
    // À    Á     Â     Ã     Ä     Å     Æ     Ç     È     É     Ê     Ë     Ì     Í     Î     Ï
    0x00, 0x00, 0x00, 0x00, 0x8E, 0x8F, 0x92, 0x80, 0x00, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // Ð    Ñ     Ò     Ó     Ô     Õ     Ö     ×     Ø     Ù     Ú     Û     Ü     Ý     Þ     ß
    0x00, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x99, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9A, 0x00, 0x00, 0xE1,
    // à    á     â     ã     ä     å     æ     ç     è     é     ê     ë     ì     í     î     ï
    0x85, 0xA0, 0x83, 0x00, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    // ð    ñ     ò     ó     ô     õ     ö     ÷     ø     ù     ú     û     ü     ý     þ     ÿ
    0x00, 0xA4, 0x95, 0xA2, 0x93, 0x00, 0x94, 0xF6, 0x00, 0x97, 0xA3, 0x96, 0x81, 0x00, 0x00, 0x98,
};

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
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return character(key::escape);
    case SDL_SCANCODE_BACKSPACE: return character(key::backspace);
    case SDL_SCANCODE_TAB: return character(key::tab);
    default: break;
  }
  const WindowKey ext = extended_of(scancode, (mod & KMOD_NUM) != 0);
  if (ext.kind != WindowKey::Kind::none) return ext;
  // Ctrl+letter by the letter the layout puts on the key, not its position.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z)
    return character(static_cast<uint8_t>(sym - SDLK_a + 1));
  return {};
}

uint8_t cp437_of(uint32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<uint8_t>(code_point);
  if (code_point >= 0xA0 && code_point <= 0xFF) return latin1_to_cp437[code_point - 0xA0];
  return 0;
}

std::vector<uint8_t> text_input_codes(std::string_view utf8) {
  std::vector<uint8_t> codes;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    int length = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      cp = lead & 0x07;
    } else {
      ++i;  // a stray continuation byte or an invalid lead byte
      continue;
    }
    if (i + length > utf8.size()) break;
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto b = static_cast<uint8_t>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) {
        valid = false;
        length = k;  // resume at the byte that broke the sequence
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    i += length;
    // Overlong forms would smuggle in characters under another spelling.
    constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || cp < smallest[length]) continue;
    if (const uint8_t code = cp437_of(cp)) codes.push_back(code);
  }
  return codes;
}

bool text_blocked_by(Uint16 mod) { return (mod & KMOD_CTRL) && !(mod & KMOD_ALT); }

}  // namespace host
