// Key scripts: keys typed in order as if at the keyboard, with names in
// angle brackets for special keys and for the host's own directives
// (pauses and screen shots).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ScriptStep {
  enum class Kind { key, extended_key, wait, shot };
  Kind kind = Kind::key;
  int code = 0;          // character code (key) or scan code (extended_key)
  int wait_ms = 0;       // wait: milliseconds of real time with no key
  std::string file;      // shot: the PNG to write
  bool operator==(const ScriptStep&) const = default;
};

using KeyScript = std::vector<ScriptStep>;

// Parses `text` and appends its steps to `script`. Line feeds and carriage
// returns are ignored. On an unknown or malformed name returns false with a
// message in `error` (naming the offending text) and leaves `script` as it
// was.
bool parse_key_script(const std::string& text, KeyScript& script, std::string& error);

// Reads the script file at `path` and appends its steps (as parse_key_script).
bool load_key_script(const std::string& path, KeyScript& script, std::string& error);

}  // namespace host
