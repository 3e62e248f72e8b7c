// What the tools refuse as an output path before they write there. The
// host's output does the rest: through a link it replaces the file the link
// leads to, and a pipe or a device gets the bytes straight.
#pragma once
#include <string>

namespace host {

// False with a message naming `path` in `error` when `path` is a directory
// or a link to one, or a link that leads nowhere.
bool output_allowed(const std::string& path, std::string& error);

// Whether `a` and `b` name one existing file (through links).
bool same_file(const std::string& a, const std::string& b);

}  // namespace host
