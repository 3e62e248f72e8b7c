// 8.3 names and wildcard patterns as DOS parses and matches them.
#include "pc/dos_names.h"

#include <cstring>

#include "pc/dos_case.h"

namespace pc {
namespace {

constexpr size_t name_chars = 8, extension_chars = 3;
constexpr const char* allowed_punctuation = "!#$%&'()-@^_`{}~";

// Fills fields [first, first + count) from `part`; `pattern` lets '?' and
// '*' stand. False for a character that cannot stand there, or a name part
// that is too long (a pattern's is cut instead).
bool fill_field(const std::string& part, bool pattern, DosNameFields& fields, size_t first, size_t count) {
  if (!pattern && part.size() > count) return false;
  size_t at = 0;
  for (char c : part) {
    if (at == count) break;
    if (pattern && c == '*') {
      while (at < count) fields[first + at++] = '?';
      break;
    }
    if (!(pattern && c == '?') && !is_dos_name_char(static_cast<unsigned char>(c))) return false;
    fields[first + at++] = dos_upper(c);
  }
  return true;
}

bool to_fields(const std::string& text, bool pattern, DosNameFields& fields) {
  fields.fill(' ');
  const size_t dot = text.find('.');
  const std::string name = text.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  if (extension.find('.') != std::string::npos) return false;
  if (name.empty() && !(pattern && !extension.empty())) return false;
  return fill_field(name, pattern, fields, 0, name_chars) &&
         fill_field(extension, pattern, fields, name_chars, extension_chars);
}

}  // namespace

bool is_dos_name_char(unsigned char c) {
  return c >= 128 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr(allowed_punctuation, c) != nullptr);
}

bool dos_name_fields(const std::string& name, DosNameFields& fields) {
  return to_fields(name, false, fields);
}

bool dos_pattern_fields(const std::string& pattern, DosNameFields& fields) {
  return to_fields(pattern, true, fields);
}

bool dos_fields_match(const DosNameFields& pattern, const DosNameFields& name) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

std::string dos_name_text(const DosNameFields& fields) {
  // Each part ends at its first blank, as DOS cuts a name made from a
  // pattern.
  std::string name(fields.begin(), fields.begin() + name_chars);
  std::string extension(fields.begin() + name_chars, fields.end());
  name = name.substr(0, name.find(' '));
  extension = extension.substr(0, extension.find(' '));
  return extension.empty() ? name : name + "." + extension;
}

DosNameFields dos_apply_pattern(const DosNameFields& pattern, const DosNameFields& name) {
  DosNameFields result = pattern;
  for (size_t i = 0; i < result.size(); ++i)
    if (result[i] == '?') result[i] = name[i];
  return result;
}

bool has_wildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

}  // namespace pc
