// Far pointers as programs hand them to one another on this PC: the address
// of a byte of program memory together with how many bytes of its block
// follow from there, as a segment with a limit. A routine that reads through
// one checks every read against that end, whatever the bytes it reads say
// about where things are. The size is 32 bits wide, so a block may be larger
// than one 64 KiB segment and be read across it, as through a huge pointer.
#pragma once
#include <cstddef>
#include <cstdint>

struct FarPtr {
  const uint8_t* address = nullptr;
  uint32_t size = 0;  // bytes that may be read from `address` on
};

// The far pointer to the `size` bytes at `address` (at most 4 GiB - 1).
inline FarPtr far_pointer(const void* address, size_t size) {
  constexpr size_t most = 0xFFFFFFFFu;
  return FarPtr{static_cast<const uint8_t*>(address), static_cast<uint32_t>(size < most ? size : most)};
}

// `p` moved on by `offset` bytes: null when that lies past its block's end
// (a pointer to the end itself is valid and has no bytes to read).
inline FarPtr far_offset(FarPtr p, uint32_t offset) {
  if (!p.address || offset > p.size) return FarPtr{};
  return FarPtr{p.address + offset, p.size - offset};
}

inline bool is_null(FarPtr p) { return p.address == nullptr; }
