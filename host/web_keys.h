// How the web page's key presses become the bytes the PC's keyboard holds,
// with the window's mapping: extended keys by name, Enter, Esc, Backspace
// and Tab as their codes, Ctrl+letter as a control code, characters in code
// page 437, and Alt+Enter and Ctrl+F4 kept for the host itself. The page
// hands over a browser key event's `key` (the key's meaning under the
// user's layout: "ArrowUp", "a", "é") and its modifiers.
#pragma once
#include <cstdint>
#include <string_view>

namespace host {

struct PageKey {
  enum class Kind { none, character, extended, toggle_full_screen, next_disk };
  Kind kind = Kind::none;
  // Character code, scan code of an extended key, or for next_disk 1 when
  // Shift was held (drive B's key).
  uint8_t code = 0;
  bool operator==(const PageKey&) const = default;
};

struct PageModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
};

// A key press on the page: what it gives the PC, or what the host does with
// it. Keys the PC has no code for (a lone Shift, a dead key, a character
// outside code page 437, a key held with the system key) give none.
PageKey translate_page_key(std::string_view key, PageModifiers mods);

}  // namespace host
