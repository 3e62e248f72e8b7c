// DOS file names in their 8.3 form: a name of up to eight characters and an
// extension of up to three, held as eleven blank-padded fields as DOS keeps
// them in a directory, and wildcard patterns matched field by field, '?'
// standing for any character (or none) and '*' for the rest of its field.
#pragma once
#include <array>
#include <string>

namespace pc {

using DosNameFields = std::array<char, 11>;

// Whether `c` may stand in a DOS name: letters, digits, the punctuation
// DOS allows and every byte from 128 up.
bool is_dos_name_char(unsigned char c);

// `name` ("README.TXT", any case) as fields in upper case; false when it
// is no 8.3 name (too long, characters DOS refuses, "." or "..").
bool dos_name_fields(const std::string& name, DosNameFields& fields);

// A pattern ("*.TXT", "SHOT_??6.*") as fields, as DOS reads one: each part
// cut to its length, '*' filling the rest of its field with '?'. False for
// a pattern with characters no name or wildcard has.
bool dos_pattern_fields(const std::string& pattern, DosNameFields& fields);

bool dos_fields_match(const DosNameFields& pattern, const DosNameFields& name);

// The fields as a name again: "README.TXT", "BESTHUES".
std::string dos_name_text(const DosNameFields& fields);

// REN's and COPY's new names: each '?' of `pattern` takes the character of
// `name` at its place.
DosNameFields dos_apply_pattern(const DosNameFields& pattern, const DosNameFields& name);

bool has_wildcards(const std::string& text);

}  // namespace pc
