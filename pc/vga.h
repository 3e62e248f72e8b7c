// The VGA: four 64 KiB planes, the sequencer's map mask, the graphics
// controller (set/reset, function select, read map, mode, bit mask), 32-bit
// latches, the attribute controller's sixteen palette registers and the
// 256-entry DAC. Reached through port_in/port_out and the CPU memory window.
#pragma once
#include <array>
#include <cstdint>

#include "pc/observer.h"
#include "pc/vga_registers.h"

namespace pc {

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 6-bit intensities 0 to 63
};

class Vga {
 public:
  static constexpr uint32_t plane_bytes = 65536;

  void reset();
  // Palette and DAC writes are reported to these observers.
  void attach(Observers* observers) { observers_ = observers; }

  // Ports 3C0h to 3CFh and 3DAh's side effect on the attribute flip-flop.
  uint8_t port_in(uint16_t port);
  void port_out(uint16_t port, uint8_t value);

  // CPU access to the memory window: a read loads the latches, a write goes
  // through the logic unit, bit mask and map mask.
  uint8_t cpu_read(uint16_t offset);
  // Equivalent to `count` cpu_read calls at consecutive offsets, the bytes
  // they return stored from `to` on.
  void cpu_read_run(uint16_t offset, uint8_t* to, uint32_t count);
  void cpu_write(uint16_t offset, uint8_t value) {
    // Write mode 0 without rotation, replacing every pixel: the CPU byte
    // in each plane but those set/reset fills, whatever the latches hold.
    if (simple_write_ && latch_at_ < 0) {
      const uint32_t data = (value * 0x01010101u & data_kept32_) | data_set32_;
      store(offset, data, map_mask32_);
      bump();
      return;
    }
    write_in_full(offset, value);
  }
  // Equivalent to `count` cpu_write calls at consecutive offsets.
  void cpu_fill(uint16_t offset, uint8_t value, uint32_t count);
  // Equivalent to cpu_write of from[0], from[1], ... at consecutive offsets.
  void cpu_copy(uint16_t offset, const uint8_t* from, uint32_t count);
  // Equivalent to a cpu_read and a cpu_write of each byte in turn (from
  // `from`, or `value` each time) at consecutive offsets.
  void cpu_copy_after_reads(uint16_t offset, const uint8_t* from, uint32_t count) {
    if (short_runs_ && count - 1 < short_run && count <= plane_bytes - offset) {
      short_run_after_reads<false>(offset, from, 0, count);
      return;
    }
    copy_after_reads_in_bulk(offset, from, count);
  }
  void cpu_fill_after_reads(uint16_t offset, uint8_t value, uint32_t count) {
    if (short_runs_ && count - 1 < short_run && count <= plane_bytes - offset) {
      short_run_after_reads<true>(offset, nullptr, value, count);
      return;
    }
    fill_after_reads_in_bulk(offset, value, count);
  }

  // Direct views for the display and for tests (no side effects).
  // Byte `offset` of the four planes: plane p in bits 8p to 8p+7.
  uint32_t planes_at(uint16_t offset) const {
    return planes_[0][offset] | uint32_t(planes_[1][offset]) << 8 | uint32_t(planes_[2][offset]) << 16 |
           uint32_t(planes_[3][offset]) << 24;
  }
  uint8_t plane_byte(int plane, uint16_t offset) const { return planes_[plane & 3][offset]; }
  // All of plane `plane`, byte `offset` at index `offset`.
  const uint8_t* plane(int plane) const { return planes_[plane & 3].data(); }
  void set_planes_at(uint16_t offset, uint32_t packed) {
    settle_latches();
    store(offset, packed, 0xFFFFFFFFu);
    bump();
  }
  uint8_t palette(int index) const { return attribute_regs_[index & 15]; }
  Rgb6 dac(int index) const { return dac_[index & 255]; }
  uint32_t latches() const { return latch_value(); }
  uint8_t map_mask() const { return map_mask_; }
  uint8_t bit_mask() const { return bit_mask_; }
  uint8_t function_select() const { return function_select_; }
  uint8_t read_map() const { return read_map_; }
  uint8_t graphics_mode() const { return graphics_mode_; }
  uint8_t attribute_reg(int index) const { return attribute_regs_[index % vga::attr_register_count]; }
  uint8_t pel_mask() const { return pel_mask_; }
  bool chain4() const { return chain4_; }

  // The DAC register that pixels of colour value `value` (0-15) show, through
  // the palette register, the attribute controller's colour select and the
  // pel mask, as the display hardware forms it.
  uint8_t dac_index_of(int value) const;
  // The colour that pixels of colour value `value` show on the screen.
  Rgb6 colour_of(int value) const { return dac_[dac_index_of(value)]; }

  // While false, palette and DAC writes are not reported (the BIOS loading a
  // mode's defaults); the writes themselves still happen.
  void set_reporting(bool on) { reporting_ = on; }

  // Counts every change of memory, palette or DAC, so a display can tell
  // whether there is anything new to present.
  uint64_t change_count() const { return changes_; }

 private:
  void bump() { ++changes_; }
  void recompute_masks();
  void graphics_write(uint8_t index, uint8_t value);
  void attribute_write(uint8_t value);
  void dac_data_write(uint8_t value);
  uint8_t dac_data_read();
  // The four plane bytes a CPU byte turns into before the map mask applies.
  uint32_t combine(uint8_t value, uint32_t latch) const;
  uint32_t alu(uint32_t data, uint32_t mask32, uint32_t latch) const;
  // The bytes of `packed` written into the planes that `planes` (whole
  // plane bytes, as map_mask32_) selects, at `address`.
  void store(uint32_t address, uint32_t packed, uint32_t planes) {
    for (int p = 0; p < 4; ++p)
      if (planes >> (8 * p) & 0xFF) planes_[p][address] = static_cast<uint8_t>(packed >> (8 * p));
  }
  // `count` CPU writes at consecutive offsets, byte_at(i) the i-th; with
  // `read_first` each is preceded by a CPU read of the byte it goes to.
  // One byte at a time, exactly as cpu_read and cpu_write do it.
  template <typename ByteAt>
  void write_run(uint16_t offset, uint32_t count, bool read_first, ByteAt byte_at);
  void write_in_full(uint16_t offset, uint8_t value);
  void copy_after_reads_in_bulk(uint16_t offset, const uint8_t* from, uint32_t count);
  void fill_after_reads_in_bulk(uint16_t offset, uint8_t value, uint32_t count);
  // Runs of up to short_run bytes in one plane (see one_plane_), as the
  // XOR-delta frames write them, go without a call.
  static constexpr uint32_t short_run = 32;
  template <bool constant>
  void short_run_after_reads(uint16_t offset, const uint8_t* from, uint8_t value, uint32_t count) {
    const int plane = one_plane_;
    const uint8_t function = function_select_;
    uint8_t* to = planes_[plane].data() + offset;
    // The last read loads the latches with the last byte's planes; only
    // its byte of this plane changes, and it is kept until the latches are
    // needed (see latch_at_).
    latch_at_ = offset + count - 1;
    latch_plane_ = plane;
    latch_byte_ = to[count - 1];
    auto in = [&](uint32_t i) { return constant ? value : from[i]; };
    if (function == 3) {
      for (uint32_t i = 0; i < count; ++i) to[i] ^= in(i);
    } else if (function == 0) {
      for (uint32_t i = 0; i < count; ++i) to[i] = in(i);
    } else if (function == 1) {
      for (uint32_t i = 0; i < count; ++i) to[i] &= in(i);
    } else {
      for (uint32_t i = 0; i < count; ++i) to[i] |= in(i);
    }
    bump();
  }
  // The latches as the last read left them.
  uint32_t latch_value() const {
    if (latch_at_ < 0) return latches_;
    const uint32_t at = static_cast<uint32_t>(latch_at_), shift = 8 * latch_plane_;
    return (planes_at(static_cast<uint16_t>(at)) & ~(0xFFu << shift)) | uint32_t(latch_byte_) << shift;
  }
  // Makes latches_ hold the latches, before anything else reads or writes
  // video memory.
  void settle_latches() {
    if (latch_at_ < 0) return;
    latches_ = latch_value();
    latch_at_ = -1;
  }
  // The same for plain writes (see plain_), a plane at a time: from[i], or
  // `value` each time when `from` is null (only with `read_first`).
  void plain_run(uint16_t offset, uint32_t count, bool read_first, const uint8_t* from, uint8_t value);

  // The four planes side by side, each a plain array of bytes: a write to
  // one plane, the frame decoder's, is a run of bytes in one array.
  std::array<std::array<uint8_t, plane_bytes>, 4> planes_{};
  uint32_t latches_ = 0;
  // While latch_at_ is not -1, the latches are the four planes at that
  // address but for plane latch_plane_, whose byte is latch_byte_: a short
  // run left them so, and nothing has written video memory since.
  int32_t latch_at_ = -1;
  int latch_plane_ = 0;
  uint8_t latch_byte_ = 0;

  uint8_t sequencer_index_ = 0;
  uint8_t map_mask_ = 0x0F;
  std::array<uint8_t, 5> sequencer_regs_{};  // 0-4; 2 mirrors map_mask_
  bool chain4_ = false;                      // memory mode bit 3: linear 256-colour addressing
  uint8_t graphics_index_ = 0;
  uint8_t set_reset_ = 0, enable_set_reset_ = 0, colour_compare_ = 0;
  uint8_t data_rotate_ = 0, function_select_ = 0, read_map_ = 0;
  uint8_t graphics_mode_ = 0, misc_ = 0, colour_dont_care_ = 0x0F;
  uint8_t bit_mask_ = 0xFF;
  // Derived when the registers are written: 32-bit forms of the masks.
  uint32_t map_mask32_ = 0xFFFFFFFF, bit_mask32_ = 0xFFFFFFFF;
  uint32_t set_reset32_ = 0, enable_set_reset32_ = 0;
  // Writes that are plain: not chained, write mode 0, no rotation and no
  // set/reset on an enabled plane, so that plane p gets the logic function
  // of the CPU byte and its latch byte under the bit mask alone.
  bool plain_ = false;
  // Writes in write mode 0 without rotation, replacing with every pixel of
  // the bit mask, unchained: their planes are the CPU byte where
  // data_kept32_ has it, else set/reset's data_set32_.
  bool simple_write_ = false;
  uint32_t data_kept32_ = 0xFFFFFFFF, data_set32_ = 0;
  // The plane that plain writes reach when the map mask enables exactly one
  // and the bit mask all eight pixels; -1 otherwise.
  int one_plane_ = -1;
  bool short_runs_ = false;  // one_plane_ is a plane

  bool attribute_flip_flop_data_ = false;
  uint8_t attribute_index_ = 0;
  std::array<uint8_t, vga::attr_register_count> attribute_regs_{};  // 0-15 palette, 16-20 control

  std::array<Rgb6, 256> dac_{};
  uint8_t dac_write_index_ = 0, dac_read_index_ = 0, dac_component_ = 0;
  Rgb6 dac_pending_{};
  bool dac_reading_ = false;
  uint8_t pel_mask_ = 0xFF;

  uint64_t changes_ = 0;
  Observers* observers_ = nullptr;
  bool reporting_ = true;
};

}  // namespace pc
