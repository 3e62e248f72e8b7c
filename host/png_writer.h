// Writing RGB and indexed pictures as PNG files (libpng), and reading them back for
// tests; files are written beside their target and renamed into place.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// `rgb`: width x height pixels, row by row, each 0x00RRGGBB. Returns false
// with a message in `error` when the file cannot be written; the target is
// then left as it was.
bool write_png(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb,
               std::string& error);

// An indexed PNG: `palette` holds 1 to 256 colours 0x00RRGGBB, `pixels`
// width x height indexes into it (an index past its end is written as 0).
bool write_indexed_png(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
                       const std::vector<uint8_t>& pixels, std::string& error);

// Reads an 8-bit RGB or RGBA PNG into 0x00RRGGBB pixels.
bool read_png(const std::string& path, int& width, int& height, std::vector<uint32_t>& rgb,
              std::string& error);

}  // namespace host
