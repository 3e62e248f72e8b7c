// The frame encoder: a sixteen-colour picture becomes a full frame with a
// palette and four run-length-coded planes, or, from the picture before it,
// a delta frame of the changed bytes; each plane in the shortest form the
// control bytes allow.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "apps/frames/picture.h"

namespace frames {

using Plane = std::vector<uint8_t>;

// The mode record of a picture's size (640x350: 0, 640x480: 1), or -1.
int mode_record_of(int width, int height);

// The four planes of the picture: plane p holds bit p of every pixel's
// colour, eight pixels a byte, the leftmost in bit 7.
std::array<Plane, frame::planes> split_planes(const Picture16& picture);

// A full-frame plane in the fewest bytes: runs of 1 to 127 equal bytes and
// literal sequences of 1 to 127 or 256 bytes, chosen over the whole plane.
void encode_full_plane(const uint8_t* plane, uint32_t size, std::vector<uint8_t>& out);
// A delta plane of the XOR of two planes in the fewest bytes: skips in the
// short or long form, changes as runs or literal sequences, and the end of
// the plane reached inside a skip or by a change.
void encode_delta_plane(const uint8_t* changes, uint32_t size, std::vector<uint8_t>& out);

// Frame files. A full frame: header words 640 and the line count, tags
// 0x100 (mode record), 0x101 = 4, 0x102 = 0, 0x103 = 0, 0x104 (planes),
// 0x105 (palette), the palette, then planes 0 to 3. A delta frame: the same
// header words, tags 0x100, 0x101 = 4, 0x102 = 0, 0x103 = 1 and 0x104, the
// offset of the delta frame that follows (a tag count of 0, then the
// delta planes). The picture's size must be one a mode record gives.
std::vector<uint8_t> encode_full_frame(const Picture16& picture);
std::vector<uint8_t> encode_delta_frame(const Picture16& previous, const Picture16& next);

}  // namespace frames
