// Frame files (.SNP): one frame's bytes, nothing else. Reading one never
// blocks on a pipe or device and never takes more memory than a frame can
// need.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/far_pointer.h"

namespace frames {

// The largest frame file read. Our own frames are at most about 160 KB;
// the format allows more (no-operation control bytes, long tag lists), so
// the bound leaves room for hand-made ones.
constexpr uint64_t largest_frame_file = 16u << 20;

struct FrameFile {
  std::string path;
  std::vector<uint8_t> bytes;
  // The frame as the module is handed it: exactly the file's bytes.
  FarPtr far() const { return far_pointer(bytes.data(), bytes.size()); }
};

// Reads the whole of a regular file of at most `limit` bytes. On failure
// returns false with a message naming the file in `error`.
bool read_bytes(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, std::string& error);

bool read_frame_file(const std::string& path, FrameFile& file, std::string& error);

// Writes `bytes` to `path` as one whole file (written beside it, then
// renamed into place; through a link, to the file it leads to), or leaves
// `path` as it was and returns false. A device or a named pipe gets the
// bytes straight; a directory is refused.
bool write_frame_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace frames
