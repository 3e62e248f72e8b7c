// Host paths resolved through every link, as realpath does, in a few system
// calls whatever the path's depth: the DOS drives' escape checks resolve a
// path for every name a program uses.
#pragma once
#include <string>

namespace pc {

// The absolute path, without links, "." or "..", that `path` names; empty
// when it names nothing (or cannot be reached), as realpath would fail.
std::string resolved_path(const std::string& path);

}  // namespace pc
