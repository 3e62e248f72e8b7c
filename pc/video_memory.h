// The video memory segment at paragraph A000h. Every read and write goes
// through the VGA's latches and logic unit exactly as a CPU access would,
// and costs no more than the VGA's own work: the segment reaches the VGA
// directly, as a far pointer reaches memory.
#pragma once
#include <cstdint>

#include "pc/vga.h"

class VideoByte {
 public:
  VideoByte(pc::Vga& vga, uint16_t offset) : vga_(&vga), offset_(offset) {}
  // A read loads the four latches and returns the byte of the read map.
  operator uint8_t() const { return vga_->cpu_read(offset_); }
  // A write combines the byte with the latches through the logic unit.
  VideoByte& operator=(uint8_t value) {
    vga_->cpu_write(offset_, value);
    return *this;
  }
  // Copying one video byte to another reads the source (loading the
  // latches) and writes the result, as a byte move between two addresses
  // of the segment does; the same address read and written is no special
  // case to the VGA.
  VideoByte& operator=(const VideoByte& other) {  // NOLINT(bugprone-unhandled-self-assignment)
    return *this = static_cast<uint8_t>(other);
  }
  // Read-modify-write, as the x86 instructions with a memory operand do:
  // the read loads the latches, then the result is written.
  VideoByte& operator|=(uint8_t v) { return *this = static_cast<uint8_t>(*this | v); }
  VideoByte& operator&=(uint8_t v) { return *this = static_cast<uint8_t>(*this & v); }
  VideoByte& operator^=(uint8_t v) { return *this = static_cast<uint8_t>(*this ^ v); }

 private:
  pc::Vga* vga_;
  uint16_t offset_;
};

class VideoSegment {
 public:
  explicit VideoSegment(pc::Vga& vga) : vga_(&vga) {}
  VideoByte operator[](uint16_t offset) const { return VideoByte(*vga_, offset); }
  // Reads `count` bytes from `offset` on into `to`, as a string move from
  // video memory does: the same effect as that many single reads.
  void read(uint16_t offset, uint8_t* to, uint32_t count) const { vga_->cpu_read_run(offset, to, count); }
  // Writes `value` to `count` bytes from `offset` on: the same effect as
  // that many single writes, done in bulk.
  void fill(uint16_t offset, uint8_t value, uint32_t count) const { vga_->cpu_fill(offset, value, count); }
  // Writes the `count` bytes at `from` to consecutive bytes from `offset`
  // on, as a string move does: the same effect as that many single writes.
  void copy(uint16_t offset, const uint8_t* from, uint32_t count) const {
    vga_->cpu_copy(offset, from, count);
  }
  // The same, each byte written right after a read of the byte it goes to,
  // which loads the latches with it: the logic unit combines every byte
  // with the screen's. The same effect as that many reads and writes.
  void copy_after_reads(uint16_t offset, const uint8_t* from, uint32_t count) const {
    vga_->cpu_copy_after_reads(offset, from, count);
  }
  // `value` to `count` bytes, each written right after a read of it.
  void fill_after_reads(uint16_t offset, uint8_t value, uint32_t count) const {
    vga_->cpu_fill_after_reads(offset, value, count);
  }

 private:
  pc::Vga* vga_;
};

// The segment A000h.
VideoSegment video_segment();
