// Web page keys: which PC key codes the browser's key names and characters
// give, as the window's keys give them.
#include "host/web_keys.h"

#include <gtest/gtest.h>

#include "pc/key_codes.h"

namespace {

using host::PageKey;
using host::PageModifiers;
using Kind = host::PageKey::Kind;

// The fields run Ctrl, Alt, Shift and the system key, as the constants below set them.
constexpr PageModifiers none{};
constexpr PageModifiers ctrl{true, false, false, false};
constexpr PageModifiers alt{false, true, false, false};
constexpr PageModifiers shift{false, false, true, false};
constexpr PageModifiers ctrl_shift{true, false, true, false};
// Browsers on Windows can report AltGr as Ctrl and Alt held together, so this pair must still let
// a character such as @ through instead of treating it as a Ctrl combination.
constexpr PageModifiers ctrl_alt{true, true, false, false};
constexpr PageModifiers meta{false, false, false, true};

// The key is what the browser reports: a key's name such as "ArrowUp", or the typed character in
// UTF-8. The name serves failure messages alone.
struct KeyCase {
  const char* name;
  const char* key;
  PageModifiers mods;
  PageKey expected;
};

// An expected {} is a value-initialized PageKey, the result for a key that gives nothing. Ctrl
// with a letter gives its place in the alphabet whatever its case, so a gives 1 and Z gives 26.
// For next_disk the code is the drive, 0 for A and 1 for B. Longer strings count only as known key
// names, which is why "ab" gives nothing while the two bytes of é, a single character, give 0x82.
const KeyCase key_cases[] = {
    {"Up", "ArrowUp", none, {Kind::extended, scan::up}},
    {"Down", "ArrowDown", none, {Kind::extended, scan::down}},
    {"Left", "ArrowLeft", none, {Kind::extended, scan::left}},
    {"Right", "ArrowRight", none, {Kind::extended, scan::right}},
    {"old Edge's Up", "Up", none, {Kind::extended, scan::up}},
    {"Home", "Home", none, {Kind::extended, scan::home}},
    {"End", "End", none, {Kind::extended, scan::end}},
    {"PgUp", "PageUp", none, {Kind::extended, scan::page_up}},
    {"PgDn", "PageDown", none, {Kind::extended, scan::page_down}},
    {"Insert", "Insert", none, {Kind::extended, scan::insert}},
    {"Delete", "Delete", none, {Kind::extended, scan::del}},
    {"F1", "F1", none, {Kind::extended, scan::f1}},
    {"F5", "F5", none, {Kind::extended, scan::f5}},
    {"F10", "F10", none, {Kind::extended, scan::f10}},
    {"F11", "F11", none, {Kind::extended, scan::f11}},
    {"F12", "F12", none, {Kind::extended, scan::f12}},
    {"F13 has no PC key", "F13", none, {}},
    {"F0 is no key", "F0", none, {}},
    {"F01 is no key", "F01", none, {}},
    // Held modifiers do not change an extended key.
    {"Shift+Up", "ArrowUp", shift, {Kind::extended, scan::up}},
    {"Enter", "Enter", none, {Kind::character, key::enter}},
    {"Esc", "Escape", none, {Kind::character, key::escape}},
    {"Backspace", "Backspace", none, {Kind::character, key::backspace}},
    {"Tab", "Tab", none, {Kind::character, key::tab}},
    {"Ctrl+A", "a", ctrl, {Kind::character, 1}},
    {"Ctrl+C", "c", ctrl, {Kind::character, key::ctrl_c}},
    {"Ctrl+Shift+Z", "Z", ctrl_shift, {Kind::character, key::ctrl_z}},
    // Ctrl with a key that gives no letter, and Ctrl with a letter outside
    // ASCII, give nothing.
    {"Ctrl+1", "1", ctrl, {}},
    {"Ctrl+é", "\xC3\xA9", ctrl, {}},
    {"Alt+Enter", "Enter", alt, {Kind::toggle_full_screen, 0}},
    // Ctrl+F4 changes the floppy disk (with Shift: drive B's); F4 alone and
    // Ctrl+Alt+F4 are keys as ever.
    {"Ctrl+F4", "F4", ctrl, {Kind::next_disk, 0}},
    {"Ctrl+Shift+F4", "F4", ctrl_shift, {Kind::next_disk, 1}},
    {"F4", "F4", none, {Kind::extended, scan::f4}},
    {"Ctrl+Alt+F4", "F4", ctrl_alt, {Kind::extended, scan::f4}},
    // Characters: the layout's, in code page 437.
    {"a", "a", none, {Kind::character, 'a'}},
    {"Shift+A", "A", shift, {Kind::character, 'A'}},
    {"space", " ", none, {Kind::character, ' '}},
    {"Alt+x types x", "x", alt, {Kind::character, 'x'}},
    {"é", "\xC3\xA9", none, {Kind::character, 0x82}},
    {"AltGr+@ (Ctrl and Alt held)", "@", ctrl_alt, {Kind::character, '@'}},
    {"a character the code page lacks", "\xE2\x82\xAC", none, {}},
    {"two characters", "ab", none, {}},
    {"malformed UTF-8", "\xC3", none, {}},
    {"a lone Shift", "Shift", shift, {}},
    {"a dead key", "Dead", none, {}},
    {"nothing at all", "", none, {}},
    {"the system key's combinations stay the desktop's", "a", meta, {}},
};

// The table runs as one test, and since the checks are EXPECTs, a failing row does not keep the
// later ones from running.
TEST(WebKeys, EachKeyGivesWhatTheWindowGives) {
  for (const KeyCase& c : key_cases) {
    // Adds the row's name to a failure, which would otherwise show just two differing numbers.
    SCOPED_TRACE(c.name);
    const PageKey got = host::translate_page_key(c.key, c.mods);
    EXPECT_EQ(got.kind, c.expected.kind);
    // Compared for the {} rows as well, so a key that gives nothing must also leave the code at
    // its default and not carry a leftover value.
    EXPECT_EQ(got.code, c.expected.code);
  }
}

}  // namespace
