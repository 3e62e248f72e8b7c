// Window keys: which PC key codes the window's key presses and text give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/window_keys.h"
#include "pc/code_page_437.h"
#include "pc/key_codes.h"

namespace {

using host::WindowKey;
using Kind = host::WindowKey::Kind;

// Feeds tables of window input to the host's translation functions and compares the PC codes that
// come back. Key presses go through translate_key_down, which yields a kind and a code; typed
// characters go through text_input_codes, which turns UTF-8 into code page 437 bytes.
// text_blocked_by connects the two routes by holding text back while Ctrl is down without AltGr.
// The tests share no changing state, so a new key or text case is just one more table row.
struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  // The scancode is the key's position and sym is what the layout puts there. They differ in the
  // AZERTY row, where position A carries q and the expected code is 17, Q being the 17th letter.
  SDL_Keycode sym;
  Uint16 mod;
  // What the code means follows from the kind: a scan code for extended, a character code for
  // character, 0 or 1 for the drive with next_disk. An empty {} expects the kind and code of a
  // value-initialised WindowKey.
  WindowKey expected;
};

const KeyCase key_cases[] = {
    {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, {Kind::extended, scan::up}},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, {Kind::extended, scan::down}},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, {Kind::extended, scan::left}},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, {Kind::extended, scan::right}},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, {Kind::extended, scan::home}},
    {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, {Kind::extended, scan::end}},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, {Kind::extended, scan::page_up}},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, {Kind::extended, scan::page_down}},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, {Kind::extended, scan::insert}},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, {Kind::extended, scan::del}},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, {Kind::extended, scan::f1}},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, {Kind::extended, scan::f5}},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, {Kind::extended, scan::f10}},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, {Kind::extended, scan::f11}},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, {Kind::extended, scan::f12}},
    // Held modifiers do not change an extended key.
    {"Shift+Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT, {Kind::extended, scan::up}},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, {Kind::character, key::enter}},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, {Kind::character, key::enter}},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, {Kind::character, key::escape}},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, {Kind::character, key::backspace}},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, {Kind::character, key::tab}},
    {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, {Kind::character, 1}},
    {"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, {Kind::character, key::ctrl_c}},
    {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL, {Kind::character, key::ctrl_z}},
    // The letter the layout shows counts: Ctrl with the key that types Q on
    // a French keyboard (the A position) is Ctrl-Q.
    {"Ctrl+Q on AZERTY", SDL_SCANCODE_A, SDLK_q, KMOD_LCTRL, {Kind::character, 17}},
    {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, {Kind::toggle_full_screen, 0}},
    {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, {Kind::toggle_full_screen, 0}},
    // Ctrl+F4 changes the floppy disk (with Shift: drive B's); F4 alone and
    // Alt+F4 are keys as ever.
    {"Ctrl+F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL, {Kind::next_disk, 0}},
    {"Ctrl+Shift+F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_RCTRL | KMOD_LSHIFT, {Kind::next_disk, 1}},
    {"Ctrl+F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL, {Kind::capture_picture, 0}},
    {"Ctrl+F6", SDL_SCANCODE_F6, SDLK_F6, KMOD_RCTRL, {Kind::capture_recording, 0}},
    {"F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE, {Kind::extended, scan::f4}},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, {Kind::extended, scan::f5}},
    {"Shift+F6", SDL_SCANCODE_F6, SDLK_F6, KMOD_LSHIFT, {Kind::extended, scan::f6}},
    {"Ctrl+Alt+F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL | KMOD_LALT, {Kind::extended, scan::f4}},
    // Keys that type text give nothing here (their text comes separately),
    // nor do modifiers alone or Ctrl with AltGr.
    {"letter", SDL_SCANCODE_Q, SDLK_q, KMOD_NONE, {}},
    {"Shift+letter", SDL_SCANCODE_Q, SDLK_q, KMOD_LSHIFT, {}},
    {"digit", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, {}},
    {"Ctrl+digit", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, {}},
    {"Ctrl+Alt+letter", SDL_SCANCODE_E, SDLK_e, KMOD_LCTRL | KMOD_RALT, {}},
    {"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, {}},
    // The keypad: cursor keys without Num Lock, digits (as text) with it.
    {"keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, {Kind::extended, scan::up}},
    {"keypad 3", SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NONE, {Kind::extended, scan::page_down}},
    {"keypad .", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, {Kind::extended, scan::del}},
    {"keypad 8, Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, {}},
};

TEST(WindowKeys, KeyPressesGiveThePcKeys) {
  for (const KeyCase& c : key_cases) {
    // EXPECT does not leave the loop, so several rows can fail in one run and the name tells them
    // apart.
    SCOPED_TRACE(c.name);
    const WindowKey k = host::translate_key_down(c.scancode, c.sym, c.mod);
    EXPECT_EQ(static_cast<int>(k.kind), static_cast<int>(c.expected.kind));
    EXPECT_EQ(k.code, c.expected.code);
  }
}

struct TextCase {
  const char* name;
  std::string utf8;
  std::vector<uint8_t> codes;
};

// Some literals are split because a hex escape takes in every hex digit that follows, so an a, b
// or c right after one would become part of it. The overlong rows spell characters in too many
// bytes: C1 81 would decode to 0x41 (A) and E0 83 A9 to 0xE9. Both must give nothing, yet the b
// behind them must come through. U+263A has glyph 1 in code page 437, which as a key would read as
// Ctrl+A, so it is dropped too.
const TextCase text_cases[] = {
    {"ASCII as is", "aZ 9~!", {'a', 'Z', ' ', '9', '~', '!'}},
    {"Latin-1 letters", "\xC3\xA9\xC3\xBC\xC3\x84\xC3\xB1\xC3\x9F", {0x82, 0x81, 0x8E, 0xA4, 0xE1}},
    {"Latin-1 signs", "\xC2\xA3\xC2\xB0\xC2\xBD\xC2\xBF\xC2\xA0", {0x9C, 0xF8, 0xAB, 0xA8, 0xFF}},
    {"Greek and box drawing", "\xCE\xB1\xE2\x96\x91\xE2\x95\x94", {0xE0, 0xB0, 0xC9}},
    {"no glyph in code page 437",
     "a\xC3\x80"
     "b\xC2\xA9"
     "c",
     {'a', 'b', 'c'}},
    {"euro sign and emoji", "\xE2\x82\xAC\xF0\x9F\x98\x80x", {'x'}},
    {"control characters and their glyphs",
     "\x7F\x01\xE2\x98\xBA"
     "a",
     {'a'}},
    {"stray continuation byte",
     "\x80"
     "a",
     {'a'}},
    {"sequence cut short",
     "\xC3"
     "a",
     {'a'}},
    {"sequence cut off at the end", "a\xC3", {'a'}},
    {"overlong form of a letter",
     "\xC1\x81"
     "b",
     {'b'}},
    {"overlong form of a Latin-1 letter",
     "\xE0\x83\xA9"
     "b",
     {'b'}},
};

TEST(WindowKeys, TextGivesCodePage437Characters) {
  for (const TextCase& c : text_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::text_input_codes(c.utf8), c.codes);
  }
}

TEST(WindowKeys, Latin1MapsToDistinctCharactersOfTheUpperHalf) {
  // Each Latin-1 character that has a glyph lands on its own code in the
  // upper half (the lower control positions would read as control keys).
  std::vector<int> seen(256, 0);
  int mapped = 0;
  for (uint32_t cp = 0xA0; cp <= 0xFF; ++cp) {
    const int code = pc::cp437_of_code_point(cp);
    if (code < 0) continue;
    ++mapped;
    // The section and paragraph signs sit at 0x15 and 0x14 in code page 437, so the lookup has to
    // return a negative value for them to get past this check.
    EXPECT_GE(code, 0x80) << "U+" << std::hex << cp;
    // The post-increment compares the count before this visit: the first character on a code sees
    // 0, a second one sees 1 and fails.
    EXPECT_EQ(seen[code]++, 0) << "U+" << std::hex << cp << " shares code " << int(code);
  }
  // Guards against an empty pass: a lookup that was negative for all 96 characters would skip
  // every check in the loop.
  EXPECT_GT(mapped, 50);
}

TEST(WindowKeys, CtrlBlocksTextButAltGrDoesNot) {
  EXPECT_FALSE(host::text_blocked_by(KMOD_NONE));
  EXPECT_FALSE(host::text_blocked_by(KMOD_LSHIFT));
  // Ctrl with a letter already arrives as a character from translate_key_down, so its text would
  // make a second key of one press.
  EXPECT_TRUE(host::text_blocked_by(KMOD_LCTRL));
  EXPECT_TRUE(host::text_blocked_by(KMOD_RCTRL | KMOD_LSHIFT));
  // AltGr can be reported as left Ctrl plus right Alt. The Ctrl+Alt+letter row above gives no key
  // for these modifiers, so the character can only arrive as text.
  EXPECT_FALSE(host::text_blocked_by(KMOD_LCTRL | KMOD_RALT));
}

}  // namespace
