// Key translation for the web page: browser key names and characters to PC
// key codes, as the window translates its keys.
#include "host/web_keys.h"

#include "pc/code_page_437.h"
#include "pc/key_codes.h"

namespace host {
namespace {

PageKey character(uint8_t code) { return {PageKey::Kind::character, code}; }
PageKey extended(uint8_t scan) { return {PageKey::Kind::extended, scan}; }

struct NamedKey {
  std::string_view name;
  PageKey key;
};

// The browser's names of the keys that are not characters. The keypad's
// keys with Num Lock off come under the same names.
constexpr NamedKey named_keys[] = {
    {"Enter", {PageKey::Kind::character, key::enter}},
    {"Escape", {PageKey::Kind::character, key::escape}},
    {"Esc", {PageKey::Kind::character, key::escape}},
    {"Backspace", {PageKey::Kind::character, key::backspace}},
    {"Tab", {PageKey::Kind::character, key::tab}},
    {"ArrowUp", {PageKey::Kind::extended, scan::up}},
    {"ArrowDown", {PageKey::Kind::extended, scan::down}},
    {"ArrowLeft", {PageKey::Kind::extended, scan::left}},
    {"ArrowRight", {PageKey::Kind::extended, scan::right}},
    {"Up", {PageKey::Kind::extended, scan::up}},
    {"Down", {PageKey::Kind::extended, scan::down}},
    {"Left", {PageKey::Kind::extended, scan::left}},
    {"Right", {PageKey::Kind::extended, scan::right}},
    {"Home", {PageKey::Kind::extended, scan::home}},
    {"End", {PageKey::Kind::extended, scan::end}},
    {"PageUp", {PageKey::Kind::extended, scan::page_up}},
    {"PageDown", {PageKey::Kind::extended, scan::page_down}},
    {"Insert", {PageKey::Kind::extended, scan::insert}},
    {"Delete", {PageKey::Kind::extended, scan::del}},
    {"Del", {PageKey::Kind::extended, scan::del}},
    {"F11", {PageKey::Kind::extended, scan::f11}},
    {"F12", {PageKey::Kind::extended, scan::f12}},
};

// F1 to F10, or 0 for any other name.
int function_key_number(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 10 && name[1] != '0' ? n : 0;
}

// The one code point of `key`, or false when it is not exactly one.
bool single_code_point(std::string_view key, char32_t& cp) {
  size_t at = 0;
  return pc::next_utf8_code_point(key, at, cp) && at == key.size();
}

}  // namespace

PageKey translate_page_key(std::string_view key, PageModifiers mods) {
  // The system key's combinations belong to the browser and the desktop.
  if (mods.meta) return {};
  if (key == "Enter" && mods.alt) return {PageKey::Kind::toggle_full_screen, 0};
  // Ctrl+F4 (with Shift: drive B) changes the floppy disk.
  const int function = function_key_number(key);
  if (function == 4 && mods.ctrl && !mods.alt)
    return {PageKey::Kind::next_disk, static_cast<uint8_t>(mods.shift ? 1 : 0)};
  if (function > 0) return extended(static_cast<uint8_t>(scan::f1 + function - 1));
  for (const NamedKey& named : named_keys)
    if (key == named.name) return named.key;
  char32_t cp = 0;
  if (!single_code_point(key, cp)) return {};
  // Ctrl+letter by the letter the layout puts on the key. Ctrl with Alt is
  // AltGr on some keyboards and types the character it gives.
  if (mods.ctrl && !mods.alt) {
    if (cp >= 'a' && cp <= 'z') return character(static_cast<uint8_t>(cp - 'a' + 1));
    if (cp >= 'A' && cp <= 'Z') return character(static_cast<uint8_t>(cp - 'A' + 1));
    return {};
  }
  const int code = pc::cp437_of_code_point(cp);
  if (code < 0) return {};
  return character(static_cast<uint8_t>(code));
}

}  // namespace host
