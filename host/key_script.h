// Key scripts: keys typed in order as if at the keyboard, with names in
// angle brackets for special keys and for the host's own directives
// (pauses, screen shots, disk changes, and captures started and stopped).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ScriptStep {
  enum class Kind { key, extended_key, wait, shot, disk, capture };
  Kind kind = Kind::key;
  // Character code (key), scan code (extended_key), the floppy drive whose
  // next disk goes in (disk: 0 A, 1 B), or whether a recording starts
  // (capture: 1) or stops (0).
  int code = 0;
  int wait_ms = 0;   // wait: milliseconds of real time with no key
  std::string file;  // shot: the PNG to write
  bool operator==(const ScriptStep&) const = default;
};

using KeyScript = std::vector<ScriptStep>;

// Parses `text` and appends its steps to `script`. Line feeds and carriage
// returns are ignored. On an unknown or malformed name returns false with a
// message in `error` (naming the offending text) and leaves `script` as it
// was.
bool parse_key_script(const std::string& text, KeyScript& script, std::string& error);

// The largest key script file that is read: 16 MiB.
constexpr size_t max_script_bytes = size_t{16} << 20;

// Reads the script file at `path` (a named pipe to its end) and appends its
// steps (as parse_key_script); a directory, a file larger than
// max_script_bytes or a device that never ends gets a message in `error`.
bool load_key_script(const std::string& path, KeyScript& script, std::string& error);

}  // namespace host
