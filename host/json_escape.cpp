// JSON string escapes.
#include "host/json_escape.h"

namespace host {
namespace {

// Decodes what follows the backslash of a JSON escape. One character picks the result, except that
// u gathers four hex digits through the digit helper, whose -1 marks a character that is none.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const char* read_json_escape(const std::string& text, size_t& at, char32_t& code_point) {
  if (at >= text.size()) return "a string that does not end";
  const char e = text[at++];
  switch (e) {
    case '"':
    case '\\':
    case '/':
      code_point = static_cast<unsigned char>(e);
      return nullptr;
    case 'b':
      code_point = '\b';
      return nullptr;
    case 'f':
      code_point = '\f';
      return nullptr;
    case 'n':
      code_point = '\n';
      return nullptr;
    case 'r':
      code_point = '\r';
      return nullptr;
    case 't':
      code_point = '\t';
      return nullptr;
    case 'u': {
      char32_t value = 0;
      for (int i = 0; i < 4; ++i) {
        // The end of the text also counts as -1, so a short escape and a bad digit fail alike.
        const int d = at < text.size() ? hex_digit(text[at]) : -1;
        if (d < 0) return "a \\u escape without four hex digits";
        value = value * 16 + static_cast<char32_t>(d);
        ++at;
      }
      code_point = value >= 0xD800 && value <= 0xDFFF ? 0xFFFD : value;
      return nullptr;
    }
    default:
      return "an unknown escape in a string";
  }
}

}  // namespace host
