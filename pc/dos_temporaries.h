// The temporary files that writes in progress keep beside their targets:
// their names, the removal of stale ones a stopped process left behind, and
// a process-wide registry, where a signal handler can reach them without
// allocating, so that the process's end or a stopping signal removes them
// and the targets stay as they were.
#pragma once
#include <string>

namespace pc {

// Once per process, before the first write: the handlers that remove
// registered temporaries at exit and on SIGINT, SIGTERM, SIGHUP and SIGQUIT
// (where nobody else handles them), and SIGXFSZ ignored, so that a write
// over the file-size limit is a write that fails rather than the end of
// the process.
void prepare_for_writes();

// The directory the temporaries of `target` (a host path) are made in: the
// target's own, where the finished one is renamed onto it.
std::string temporary_directory(const std::string& target);

// Creates a new temporary file for `target` (a host path) in the target's
// directory, named ".NAME.~rs-PID-XXXXXX" after the target's name NAME and
// this process's PID. Returns its descriptor and sets `path`, or -1 with
// errno set.
int create_temporary(const std::string& target, std::string& path);

// Removes the temporaries of `target` that a process which no longer runs
// left behind: only names of the pattern above, regular files of this
// user, last changed before this process started, whose PID is not alive.
// Each target is looked at once per process.
void remove_stale_temporaries(const std::string& target);

// Registers `path`; returns the slot to release, or -1 when there is no
// room (the temporary is then removed only by its stream).
int register_temporary(const std::string& path);
void release_temporary(int slot);

}  // namespace pc
