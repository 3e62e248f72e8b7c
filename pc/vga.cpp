// The VGA model: the planes, latches and logic unit behind the CPU window,
// and the sequencer, graphics controller, attribute controller and DAC ports.
#include "pc/vga.h"

#include <algorithm>
#include <cstring>

#include "pc/vga_registers.h"

namespace pc {

namespace {

// One byte repeated in all four planes.
constexpr uint32_t spread(uint8_t byte) { return byte * 0x01010101u; }

// Bits 0-3 of `planes` turned into whole plane bytes: bit p set gives 0xFF
// in plane p.
constexpr uint32_t expand_planes(uint8_t planes) {
  uint32_t out = 0;
  for (int p = 0; p < 4; ++p)
    if (planes & (1 << p)) out |= 0xFFu << (8 * p);
  return out;
}

constexpr uint8_t rotate_right(uint8_t v, int count) {
  count &= 7;
  return count ? static_cast<uint8_t>((v >> count) | (v << (8 - count))) : v;
}

constexpr uint8_t byte_of(uint32_t packed, int plane) { return static_cast<uint8_t>(packed >> (8 * plane)); }

// Calls f(address, index, n) for the pieces of `count` bytes from `offset`
// on that lie between two ends of the window: address the piece's first,
// index the number of bytes before it.
template <typename F>
void each_piece(uint16_t offset, uint32_t count, F f) {
  uint32_t address = offset, index = 0;
  while (count > 0) {
    const uint32_t n = std::min(count, Vga::plane_bytes - address);
    f(address, index, n);
    index += n;
    count -= n;
    address = 0;
  }
}

// What a plain write makes of plane byte `old` and CPU byte `in` after a
// read of `old` loaded the latch: the logic function under the bit mask.
template <int function>
constexpr uint8_t after_read(uint8_t in, uint8_t old, uint8_t bit_mask) {
  if constexpr (function == 0) return static_cast<uint8_t>((in & bit_mask) | (old & ~bit_mask));
  if constexpr (function == 1) return static_cast<uint8_t>((in | ~bit_mask) & old);
  if constexpr (function == 2) return static_cast<uint8_t>((in & bit_mask) | old);
  return static_cast<uint8_t>((in & bit_mask) ^ old);
}

// Plain writes after reads into `n` bytes of one plane: from[i], or
// `value` each time. Sixteen bytes at a time, so that the compiler can
// make each step a few vector operations.
template <int function, bool constant>
void merge_after_reads(uint8_t* to, const uint8_t* from, uint8_t value, uint8_t bit_mask, uint32_t n) {
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint8_t in[16], old[16];
    if constexpr (constant) {
      std::memset(in, value, sizeof in);
    } else {
      std::memcpy(in, from + i, sizeof in);
    }
    std::memcpy(old, to + i, sizeof old);
    for (int k = 0; k < 16; ++k) old[k] = after_read<function>(in[k], old[k], bit_mask);
    std::memcpy(to + i, old, sizeof old);
  }
  for (; i < n; ++i) to[i] = after_read<function>(constant ? value : from[i], to[i], bit_mask);
}

template <bool constant>
void merge_after_reads(int function, uint8_t* to, const uint8_t* from, uint8_t value, uint8_t bit_mask,
                       uint32_t n) {
  switch (function) {
    case 0:
      merge_after_reads<0, constant>(to, from, value, bit_mask, n);
      break;
    case 1:
      merge_after_reads<1, constant>(to, from, value, bit_mask, n);
      break;
    case 2:
      merge_after_reads<2, constant>(to, from, value, bit_mask, n);
      break;
    default:
      merge_after_reads<3, constant>(to, from, value, bit_mask, n);
      break;
  }
}

// Plain writes without reads into `n` bytes of one plane: each latch byte
// is the same for all, so every byte becomes (in & keep) ^ flip.
void put_without_reads(uint8_t* to, const uint8_t* from, uint8_t keep, uint8_t flip, uint32_t n) {
  if (keep == 0xFF && flip == 0) {
    std::memcpy(to, from, n);
    return;
  }
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint8_t in[16];
    std::memcpy(in, from + i, sizeof in);
    for (int k = 0; k < 16; ++k) in[k] = static_cast<uint8_t>((in[k] & keep) ^ flip);
    std::memcpy(to + i, in, sizeof in);
  }
  for (; i < n; ++i) to[i] = static_cast<uint8_t>((from[i] & keep) ^ flip);
}

}  // namespace

void Vga::reset() {
  for (auto& plane : planes_) plane.fill(0);
  latches_ = 0;
  latch_at_ = -1;
  sequencer_index_ = 0;
  sequencer_regs_ = {0x03, 0x00, 0x0F, 0x00, 0x02};
  map_mask_ = 0x0F;
  chain4_ = false;
  graphics_index_ = 0;
  set_reset_ = enable_set_reset_ = colour_compare_ = 0;
  data_rotate_ = function_select_ = read_map_ = 0;
  graphics_mode_ = misc_ = 0;
  colour_dont_care_ = 0x0F;
  bit_mask_ = 0xFF;
  attribute_flip_flop_data_ = false;
  attribute_index_ = 0;
  attribute_regs_.fill(0);
  dac_.fill(Rgb6{});
  dac_write_index_ = dac_read_index_ = dac_component_ = 0;
  dac_pending_ = Rgb6{};
  dac_reading_ = false;
  pel_mask_ = 0xFF;
  reporting_ = true;
  recompute_masks();
  bump();
}

void Vga::recompute_masks() {
  map_mask32_ = expand_planes(map_mask_ & 0x0F);
  bit_mask32_ = spread(bit_mask_);
  enable_set_reset32_ = expand_planes(enable_set_reset_ & 0x0F);
  set_reset32_ = expand_planes(set_reset_ & 0x0F);
  plain_ = !chain4_ && (graphics_mode_ & vga::gc_mode_write_mode) == 0 && data_rotate_ == 0 &&
           (enable_set_reset_ & map_mask_ & 0x0F) == 0;
  simple_write_ = !chain4_ && (graphics_mode_ & vga::gc_mode_write_mode) == 0 && data_rotate_ == 0 &&
                  function_select_ == 0 && bit_mask_ == vga::all_pixels;
  data_kept32_ = ~enable_set_reset32_;
  data_set32_ = set_reset32_ & enable_set_reset32_;
  one_plane_ = -1;
  if (plain_ && bit_mask_ == vga::all_pixels) {
    for (int p = 0; p < 4; ++p)
      if (map_mask_ == (1 << p)) one_plane_ = p;
  }
  short_runs_ = one_plane_ >= 0;
}

uint8_t Vga::port_in(uint16_t port) {
  switch (port) {
    case vga::attribute_port:
      return static_cast<uint8_t>(attribute_index_);
    case vga::attribute_read_port:
      return attribute_regs_[(attribute_index_ & 0x1F) % vga::attr_register_count];
    case vga::sequencer_index_port:
      return sequencer_index_;
    case vga::sequencer_data_port:
      return sequencer_index_ < sequencer_regs_.size() ? sequencer_regs_[sequencer_index_] : 0xFF;
    case vga::pel_mask_port:
      return pel_mask_;
    case vga::dac_read_index_port:
      return dac_reading_ ? 0x03 : 0x00;
    case vga::dac_write_index_port:
      return dac_write_index_;
    case vga::dac_data_port:
      return dac_data_read();
    case vga::graphics_index_port:
      return graphics_index_;
    case vga::graphics_data_port:
      switch (graphics_index_) {
        case vga::gc_set_reset:
          return set_reset_;
        case vga::gc_enable_set_reset:
          return enable_set_reset_;
        case vga::gc_colour_compare:
          return colour_compare_;
        case vga::gc_data_rotate:
          return static_cast<uint8_t>(data_rotate_ | (function_select_ << 3));
        case vga::gc_read_map:
          return read_map_;
        case vga::gc_mode:
          return graphics_mode_;
        case vga::gc_misc:
          return misc_;
        case vga::gc_colour_dont_care:
          return colour_dont_care_;
        case vga::gc_bit_mask:
          return bit_mask_;
        default:
          return 0xFF;
      }
    case vga::input_status_1_port:
      // Reading input status 1 puts the attribute controller back to
      // expecting an index; the status bits come from the machine's timeline.
      attribute_flip_flop_data_ = false;
      return 0;
    default:
      return 0xFF;
  }
}

void Vga::port_out(uint16_t port, uint8_t value) {
  switch (port) {
    case vga::attribute_port:
      attribute_write(value);
      break;
    case vga::sequencer_index_port:
      sequencer_index_ = value & 0x07;
      break;
    case vga::sequencer_data_port:
      if (sequencer_index_ >= sequencer_regs_.size()) break;
      sequencer_regs_[sequencer_index_] = value;
      if (sequencer_index_ == vga::seq_map_mask) {
        map_mask_ = value & 0x0F;
        recompute_masks();
      } else if (sequencer_index_ == vga::seq_memory_mode) {
        chain4_ = (value & vga::seq_memory_mode_chain4) != 0;
        recompute_masks();
      }
      break;
    case vga::pel_mask_port:
      if (pel_mask_ != value) bump();
      pel_mask_ = value;
      break;
    case vga::dac_read_index_port:
      dac_read_index_ = value;
      dac_component_ = 0;
      dac_reading_ = true;
      break;
    case vga::dac_write_index_port:
      dac_write_index_ = value;
      dac_component_ = 0;
      dac_reading_ = false;
      break;
    case vga::dac_data_port:
      dac_data_write(value);
      break;
    case vga::graphics_index_port:
      graphics_index_ = value & 0x0F;
      break;
    case vga::graphics_data_port:
      graphics_write(graphics_index_, value);
      break;
    default:
      break;
  }
}

void Vga::graphics_write(uint8_t index, uint8_t value) {
  switch (index) {
    case vga::gc_set_reset:
      set_reset_ = value & 0x0F;
      break;
    case vga::gc_enable_set_reset:
      enable_set_reset_ = value & 0x0F;
      break;
    case vga::gc_colour_compare:
      colour_compare_ = value & 0x0F;
      break;
    case vga::gc_data_rotate:
      data_rotate_ = value & 0x07;
      function_select_ = (value >> 3) & 0x03;
      break;
    case vga::gc_read_map:
      read_map_ = value & 0x03;
      break;
    case vga::gc_mode:
      graphics_mode_ = value;
      break;
    case vga::gc_misc:
      misc_ = value;
      break;
    case vga::gc_colour_dont_care:
      colour_dont_care_ = value & 0x0F;
      break;
    case vga::gc_bit_mask:
      bit_mask_ = value;
      break;
    default:
      return;
  }
  recompute_masks();
}

void Vga::attribute_write(uint8_t value) {
  if (!attribute_flip_flop_data_) {
    attribute_index_ = value & 0x3F;  // with the palette address source bit
    attribute_flip_flop_data_ = true;
    return;
  }
  attribute_flip_flop_data_ = false;
  int index = attribute_index_ & 0x1F;
  if (index >= static_cast<int>(attribute_regs_.size())) return;
  uint8_t stored = index < vga::attr_palette_count ? (value & 0x3F) : value;
  attribute_regs_[index] = stored;
  bump();
  if (index < vga::attr_palette_count && reporting_ && observers_)
    observers_->each([&](MachineObserver& o) { o.palette_written(index, stored); });
}

void Vga::dac_data_write(uint8_t value) {
  uint8_t v = value & 0x3F;
  switch (dac_component_) {
    case 0:
      dac_pending_.r = v;
      break;
    case 1:
      dac_pending_.g = v;
      break;
    default:
      dac_pending_.b = v;
      break;
  }
  if (++dac_component_ < 3) return;
  dac_component_ = 0;
  int index = dac_write_index_++;
  dac_[index] = dac_pending_;
  bump();
  if (reporting_ && observers_) {
    Rgb6 c = dac_pending_;
    observers_->each([&](MachineObserver& o) { o.dac_written(index, c.r, c.g, c.b); });
  }
}

uint8_t Vga::dac_data_read() {
  const Rgb6& c = dac_[dac_read_index_];
  uint8_t v = dac_component_ == 0 ? c.r : dac_component_ == 1 ? c.g : c.b;
  if (++dac_component_ == 3) {
    dac_component_ = 0;
    ++dac_read_index_;
  }
  return v;
}

uint8_t Vga::dac_index_of(int value) const {
  uint8_t pal = attribute_regs_[value & 15];
  uint8_t mode = attribute_regs_[vga::attr_mode_control], select = attribute_regs_[vga::attr_colour_select];
  uint8_t index = (mode & vga::attr_mode_p54_select)
                      ? static_cast<uint8_t>((pal & 0x0F) | ((select & 0x03) << 4))
                      : static_cast<uint8_t>(pal & 0x3F);
  index = static_cast<uint8_t>(index | ((select & 0x0C) << 4));
  return index & pel_mask_;
}

uint8_t Vga::cpu_read(uint16_t offset) {
  latch_at_ = -1;
  if (chain4_) {
    latches_ = planes_at(offset >> 2);
    return byte_of(latches_, offset & 3);
  }
  latches_ = planes_at(offset);
  if (!(graphics_mode_ & vga::gc_mode_read_compare)) return byte_of(latches_, read_map_);
  // Read mode 1: a bit is set where every plane that matters equals the
  // colour compare value.
  uint32_t differ = (latches_ ^ expand_planes(colour_compare_)) & expand_planes(colour_dont_care_);
  uint8_t any = static_cast<uint8_t>(differ | differ >> 8 | differ >> 16 | differ >> 24);
  return static_cast<uint8_t>(~any);
}

void Vga::cpu_read_run(uint16_t offset, uint8_t* to, uint32_t count) {
  if (count == 0) return;
  if (chain4_ || (graphics_mode_ & vga::gc_mode_read_compare)) {
    for (uint32_t i = 0; i < count; ++i) to[i] = cpu_read(static_cast<uint16_t>(offset + i));
    return;
  }
  // Read mode 0: the read map's plane bytes; the latches end with the last
  // byte's planes.
  latch_at_ = -1;
  each_piece(offset, count, [&](uint32_t at, uint32_t index, uint32_t n) {
    std::memcpy(to + index, &planes_[read_map_][at], n);
  });
  latches_ = planes_at(static_cast<uint16_t>(offset + count - 1));
}

uint32_t Vga::alu(uint32_t data, uint32_t mask32, uint32_t latch) const {
  switch (function_select_) {
    case 0:
      return (data & mask32) | (latch & ~mask32);
    case 1:
      return (data | ~mask32) & latch;
    case 2:
      return (data & mask32) | latch;
    default:
      return (data & mask32) ^ latch;
  }
}

uint32_t Vga::combine(uint8_t value, uint32_t latch) const {
  switch (graphics_mode_ & vga::gc_mode_write_mode) {
    case 0: {
      uint32_t data = spread(rotate_right(value, data_rotate_));
      data = (data & ~enable_set_reset32_) | (set_reset32_ & enable_set_reset32_);
      return alu(data, bit_mask32_, latch);
    }
    case 1:
      return latch;
    case 2:
      return alu(expand_planes(value & 0x0F), bit_mask32_, latch);
    default: {
      uint8_t mask = rotate_right(value, data_rotate_) & bit_mask_;
      return alu(set_reset32_, spread(mask), latch);
    }
  }
}

void Vga::write_in_full(uint16_t offset, uint8_t value) {
  settle_latches();
  uint32_t address = offset, planes = map_mask32_;
  if (chain4_) {
    address = offset >> 2;
    planes &= 0xFFu << (8 * (offset & 3));
  }
  store(address, combine(value, latches_), planes);
  bump();
}

void Vga::cpu_fill(uint16_t offset, uint8_t value, uint32_t count) {
  if (count == 0) return;
  settle_latches();
  if (chain4_) {
    for (uint32_t i = 0; i < count; ++i) cpu_write(static_cast<uint16_t>(offset + i), value);
    return;
  }
  // Writes do not load the latches, so every byte of the run combines the
  // same CPU byte with the same latches: one result, in each enabled plane.
  const uint32_t result = combine(value, latches_);
  for (int p = 0; p < 4; ++p) {
    if (!(map_mask_ & (1 << p))) continue;
    each_piece(offset, count, [&](uint32_t at, uint32_t, uint32_t n) {
      std::memset(&planes_[p][at], byte_of(result, p), n);
    });
  }
  bump();
}

template <typename ByteAt>
void Vga::write_run(uint16_t offset, uint32_t count, bool read_first, ByteAt byte_at) {
  if (count == 0) return;
  settle_latches();
  if (chain4_) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint16_t at = static_cast<uint16_t>(offset + i);
      if (read_first) cpu_read(at);
      cpu_write(at, byte_at(i));
    }
    return;
  }
  // Writes do not load the latches, reads load them with the cell read.
  const uint32_t planes = map_mask32_;
  uint32_t latch = latches_;
  uint16_t address = offset;
  for (uint32_t i = 0; i < count; ++i, ++address) {
    if (read_first) latch = planes_at(address);
    store(address, combine(byte_at(i), latch), planes);
  }
  latches_ = latch;
  bump();
}

void Vga::plain_run(uint16_t offset, uint32_t count, bool read_first, const uint8_t* from, uint8_t value) {
  if (count == 0) return;
  settle_latches();
  // The latches the last read leaves: the last byte's planes before its
  // write, which no other byte of a run within the window changes.
  const uint32_t latch = read_first ? planes_at(static_cast<uint16_t>(offset + count - 1)) : latches_;
  for (int p = 0; p < 4; ++p) {
    if (!(map_mask_ & (1 << p))) continue;
    uint8_t* plane = planes_[p].data();
    if (read_first) {
      each_piece(offset, count, [&](uint32_t at, uint32_t index, uint32_t n) {
        if (from) {
          merge_after_reads<false>(function_select_, plane + at, from + index, 0, bit_mask_, n);
        } else {
          merge_after_reads<true>(function_select_, plane + at, nullptr, value, bit_mask_, n);
        }
      });
      continue;
    }
    // Without reads the latch byte is the same for every byte: the logic
    // function comes down to (in & keep) ^ flip.
    const uint8_t l = byte_of(latches_, p), m = bit_mask_;
    uint8_t keep = m, flip = 0;
    switch (function_select_) {
      case 0:
        flip = static_cast<uint8_t>(l & ~m);
        break;
      case 1:
        keep = static_cast<uint8_t>(m & l);
        flip = static_cast<uint8_t>(l & ~m);
        break;
      case 2:
        keep = static_cast<uint8_t>(m & ~l);
        flip = l;
        break;
      default:
        flip = l;
        break;
    }
    each_piece(offset, count, [&](uint32_t at, uint32_t index, uint32_t n) {
      put_without_reads(plane + at, from + index, keep, flip, n);
    });
  }
  latches_ = latch;
  bump();
}

void Vga::cpu_copy(uint16_t offset, const uint8_t* from, uint32_t count) {
  if (plain_) {
    plain_run(offset, count, false, from, 0);
    return;
  }
  write_run(offset, count, false, [from](uint32_t i) { return from[i]; });
}

// A run longer than the window reads bytes that it wrote itself: those go
// one at a time.
void Vga::copy_after_reads_in_bulk(uint16_t offset, const uint8_t* from, uint32_t count) {
  if (plain_ && count <= plane_bytes) {
    plain_run(offset, count, true, from, 0);
    return;
  }
  write_run(offset, count, true, [from](uint32_t i) { return from[i]; });
}

void Vga::fill_after_reads_in_bulk(uint16_t offset, uint8_t value, uint32_t count) {
  if (plain_ && count <= plane_bytes) {
    plain_run(offset, count, true, nullptr, value);
    return;
  }
  write_run(offset, count, true, [value](uint32_t) { return value; });
}

}  // namespace pc
