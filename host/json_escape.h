// The backslash escapes of JSON strings, read the one way for every reader
// of JSON text the tools and the tests have.
#pragma once
#include <cstddef>
#include <string>

namespace host {

// Reads the escape whose backslash stands just before `text[at]` and moves
// `at` past it. Gives the character it stands for as a code point: \" \\ \/
// \b \f \n \r \t as their characters, \uXXXX as its four hex digits (a
// lone half of a surrogate pair as U+FFFD). Returns null, or for an escape
// that is unknown or cut short by the end of the text what is wrong with
// it, as a phrase.
const char* read_json_escape(const std::string& text, size_t& at, char32_t& code_point);

}  // namespace host
