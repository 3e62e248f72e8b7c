// A small JSON reader for palette files: the whole of JSON (objects,
// arrays, strings, numbers, true, false, null), nested at most 64 deep.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tinta_palette {

struct JsonMember;

struct JsonValue {
  enum class Type { null, boolean, number, string, array, object };
  Type type = Type::null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;     // array
  std::vector<JsonMember> members;  // object, in order

  // The member `key` of an object; null when there is none.
  const JsonValue* member(const std::string& key) const;
};

// A member of an object: a record of its own rather than a pair, which a
// value of a type not yet complete may not hold.
struct JsonMember {
  std::string key;
  JsonValue value;
};

// Parses `text` whole; false with the line of the fault and what is wrong.
// A document of more than `most_values` values (members and items
// counted, each a JsonValue in memory) is refused where the next one
// begins, so its memory stays bounded whatever the text holds.
bool parse_json(const std::string& text, JsonValue& value, int& error_line, std::string& error,
                size_t most_values = SIZE_MAX);

}  // namespace tinta_palette
