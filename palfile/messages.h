// The palette file commands' messages: the message window's modes and the
// numbers of its messages, which the library routines also return as their
// verdicts; named once for the commands, the editor's message window, the
// palette tool and the tests.
#pragma once
#include <cstdint>

namespace message {

// Modes of message_window.
constexpr int16_t open = 0;
constexpr int16_t show = 1;
constexpr int16_t close = 2;

// The caller's own text from line_buffer on the window's first row (with a
// prompt tone), and the "?_" prompt on the row below it.
constexpr int16_t caller_text = -1;
constexpr int16_t caller_prompt = -2;

// The fixed messages.
constexpr int16_t not_palette_file = 1;
constexpr int16_t replace_or_modify_file = 2;
constexpr int16_t append_or_replace_record = 3;
constexpr int16_t bad_descriptor = 4;
constexpr int16_t file_missing = 5;
constexpr int16_t file_too_large = 6;
constexpr int16_t cannot_write = 7;

}  // namespace message
