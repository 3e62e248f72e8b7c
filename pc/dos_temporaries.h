// The temporary files that writes in progress keep beside their targets.
// They are registered process-wide, where a signal handler can reach them
// without allocating, so that the process's end or a stopping signal
// removes them and the targets stay as they were.
#pragma once
#include <string>

namespace pc {

// Registers `path`; returns the slot to release, or -1 when there is no
// room (the temporary is then removed only by its stream).
int register_temporary(const std::string& path);
void release_temporary(int slot);

}  // namespace pc
