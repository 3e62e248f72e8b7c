// The video memory segment at paragraph A000h. Every read and write goes
// through the VGA's latches and logic unit exactly as a CPU access would.
#pragma once
#include <cstdint>

class VideoByte {
 public:
  explicit VideoByte(uint16_t offset) : offset_(offset) {}
  // A read loads the four latches and returns the byte of the read map.
  operator uint8_t() const;
  // A write combines the byte with the latches through the logic unit.
  VideoByte& operator=(uint8_t value);
  VideoByte& operator=(const VideoByte& other) { return *this = static_cast<uint8_t>(other); }
  // Read-modify-write, as the x86 instructions with a memory operand do:
  // the read loads the latches, then the result is written.
  VideoByte& operator|=(uint8_t v) { return *this = static_cast<uint8_t>(*this | v); }
  VideoByte& operator&=(uint8_t v) { return *this = static_cast<uint8_t>(*this & v); }
  VideoByte& operator^=(uint8_t v) { return *this = static_cast<uint8_t>(*this ^ v); }

 private:
  uint16_t offset_;
};

class VideoSegment {
 public:
  VideoByte operator[](uint16_t offset) const { return VideoByte(offset); }
  // Writes `value` to `count` bytes from `offset` on: the same effect as
  // that many single writes, done in bulk.
  void fill(uint16_t offset, uint8_t value, uint32_t count) const;
  // Writes the `count` bytes at `from` to consecutive bytes from `offset`
  // on, as a string move does: the same effect as that many single writes.
  void copy(uint16_t offset, const uint8_t* from, uint32_t count) const;
  // The same, each byte written right after a read of the byte it goes to,
  // which loads the latches with it: the logic unit combines every byte
  // with the screen's. The same effect as that many reads and writes.
  void copy_after_reads(uint16_t offset, const uint8_t* from, uint32_t count) const;
  // `value` to `count` bytes, each written right after a read of it.
  void fill_after_reads(uint16_t offset, uint8_t value, uint32_t count) const;
};

// The segment A000h.
VideoSegment video_segment();
