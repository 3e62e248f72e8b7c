// Where the tools' output files go: the regular file a path names, reached
// through symbolic links so that a link stays a link, and never a device,
// a named pipe or a directory, which a whole-file write would replace.
#pragma once
#include <string>

namespace frames {

// The path to write in place of `path`: `path` itself when nothing is
// there yet or it is a regular file, the file a link leads to when it is a
// link to one. False with a message naming `path` in `error` when `path`
// names anything else or a link that leads nowhere.
bool output_target(const std::string& path, std::string& target, std::string& error);

// Whether `a` and `b` name one existing file (through links).
bool same_file(const std::string& a, const std::string& b);

}  // namespace frames
