// Reading a descriptor to its end with a bound on the bytes kept, so that a
// pipe is read whole while a device that never ends (/dev/zero) or a huge
// file is refused instead of filling memory.
#pragma once
#include <cstddef>
#include <string>

namespace host {

// Appends what `fd` holds up to its end to `bytes`, retrying reads a signal
// interrupted. Returns 0 when all was read; EFBIG, with no more than `limit`
// bytes appended, when there was more than that; else the errno of the read
// that failed. `fd` stays open.
int read_to_end(int fd, size_t limit, std::string& bytes);

}  // namespace host
