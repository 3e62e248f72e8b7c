// The tool's whole files on the host: an input is read without being caught
// by what is not a file (named pipes, devices and directories are refused
// without waiting, a file beyond its bound before it is read), and an
// output is written whole or not at all.
#pragma once
#include <cstddef>
#include <string>

namespace tinta_palette {

// The bytes of `path`; a Refusal when it is no readable regular file of at
// most `limit` bytes.
std::string read_input_file(const std::string& path, size_t limit);

// Writes `bytes` to `path` whole (beside it, then renamed into place;
// through a link, to the file it leads to; straight into a device or a
// named pipe), or to standard output when `path` is "-"; a Refusal when
// that fails or `path` is a directory.
void write_output(const std::string& path, const std::string& bytes);

}  // namespace tinta_palette
