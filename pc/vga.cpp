// The VGA model: the planes, latches and logic unit behind the CPU window,
// and the sequencer, graphics controller, attribute controller and DAC ports.
#include "pc/vga.h"

#include <algorithm>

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

}  // namespace

void Vga::reset() {
  memory_.fill(0);
  latches_ = 0;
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
  if (chain4_) {
    latches_ = memory_[offset >> 2];
    return static_cast<uint8_t>(latches_ >> (8 * (offset & 3)));
  }
  latches_ = memory_[offset];
  if (!(graphics_mode_ & vga::gc_mode_read_compare)) return static_cast<uint8_t>(latches_ >> (8 * read_map_));
  // Read mode 1: a bit is set where every plane that matters equals the
  // colour compare value.
  uint32_t differ = (latches_ ^ expand_planes(colour_compare_)) & expand_planes(colour_dont_care_);
  uint8_t any = static_cast<uint8_t>(differ | differ >> 8 | differ >> 16 | differ >> 24);
  return static_cast<uint8_t>(~any);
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

void Vga::cpu_write(uint16_t offset, uint8_t value) {
  uint32_t address = offset, planes = map_mask32_;
  if (chain4_) {
    address = offset >> 2;
    planes &= 0xFFu << (8 * (offset & 3));
  }
  uint32_t& cell = memory_[address];
  cell = (cell & ~planes) | (combine(value, latches_) & planes);
  bump();
}

void Vga::cpu_fill(uint16_t offset, uint8_t value, uint32_t count) {
  if (count == 0) return;
  if (chain4_) {
    for (uint32_t i = 0; i < count; ++i) cpu_write(static_cast<uint16_t>(offset + i), value);
    return;
  }
  // Writes do not load the latches, so every byte of the run combines the
  // same CPU byte with the same latches: one result, merged by the map mask.
  const uint32_t planes = map_mask32_, result = combine(value, latches_) & planes;
  uint32_t address = offset;
  while (count > 0) {
    uint32_t run = plane_bytes - address;
    if (run > count) run = count;
    uint32_t* cells = memory_.data() + address;
    if (planes == 0xFFFFFFFFu) {
      std::fill(cells, cells + run, result);
    } else {
      const uint32_t keep = ~planes;
      for (uint32_t i = 0; i < run; ++i) cells[i] = (cells[i] & keep) | result;
    }
    count -= run;
    address = 0;
  }
  bump();
}

template <typename ByteAt>
void Vga::write_run(uint16_t offset, uint32_t count, bool read_first, ByteAt byte_at) {
  if (count == 0) return;
  if (chain4_) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint16_t at = static_cast<uint16_t>(offset + i);
      if (read_first) cpu_read(at);
      cpu_write(at, byte_at(i));
    }
    return;
  }
  // Writes do not load the latches, reads load them with the cell read.
  const uint32_t planes = map_mask32_, keep = ~planes;
  uint32_t latch = latches_;
  uint16_t address = offset;
  for (uint32_t i = 0; i < count; ++i, ++address) {
    uint32_t& cell = memory_[address];
    if (read_first) latch = cell;
    cell = (cell & keep) | (combine(byte_at(i), latch) & planes);
  }
  latches_ = latch;
  bump();
}

void Vga::cpu_copy(uint16_t offset, const uint8_t* from, uint32_t count) {
  write_run(offset, count, false, [from](uint32_t i) { return from[i]; });
}

void Vga::cpu_copy_after_reads(uint16_t offset, const uint8_t* from, uint32_t count) {
  write_run(offset, count, true, [from](uint32_t i) { return from[i]; });
}

void Vga::cpu_fill_after_reads(uint16_t offset, uint8_t value, uint32_t count) {
  write_run(offset, count, true, [value](uint32_t) { return value; });
}

}  // namespace pc
