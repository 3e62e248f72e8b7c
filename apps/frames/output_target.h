// Where the tools' output files go: through a symbolic link to the regular
// file it leads to, so that the link stays a link, and never into a
// directory. A pipe or a device (itself or behind a link) is left to the
// host's output, which writes straight into it.
#pragma once
#include <string>

namespace frames {

// The path to write in place of `path`: the file a link leads to when it
// is a link to a regular file, else `path` itself. False with a message
// naming `path` in `error` when `path` is a directory or a link to one, or
// a link that leads nowhere.
bool output_target(const std::string& path, std::string& target, std::string& error);

// Whether `a` and `b` name one existing file (through links).
bool same_file(const std::string& a, const std::string& b);

}  // namespace frames
