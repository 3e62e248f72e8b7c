// The machine: reset, the port and interrupt dispatch, far addresses for
// program memory, the vertical retrace timeline and waiting for input.
#include "pc/machine.h"

#include <cstdio>

#include "pc/dos_process.h"
#include "pc/interrupts.h"
#include "pc/timer_ports.h"
#include "pc/vga_registers.h"

namespace pc {

// A machine starts as a reset leaves it; nothing in a reset asks for the
// global machine, so the one below may be built by it.
Machine::Machine() { reset(); }

namespace detail {

Machine* started_machine = nullptr;

Machine& start_machine() {
  static Machine the_machine;
  started_machine = &the_machine;
  return the_machine;
}

}  // namespace detail

void Machine::reset(const MachineOptions& options) {
  options_ = options;
  // Files a program left open are closed before anything else goes.
  dos.reset(options.drives);
  dos.drives.attach(&floppies);
  host = nullptr;
  observers.clear();
  clock.reset(options.start_ms_of_day);
  cpu.reset(this, options.cpu_speed);
  vga.reset();
  vga.attach(&observers);
  pit_speaker.reset(&clock, &observers);
  keyboard.reset();
  text.clear();
  floppies.reset(&observers);
  for (int d = 0; d < 2; ++d) floppies.load(d, options.floppy_disks[d]);
  far_segments_.clear();
  far_bases_.clear();
  next_far_segment_ = 0x1000;
  video_bios = VideoBiosState{};
  next_change_ns_ = no_change;

  // The font is read once and kept, unless another one is asked for.
  const std::string font_path = options.font_path.empty() ? default_font_path : options.font_path;
  if (!font.loaded() || font_path != font_path_loaded_) {
    std::string error;
    if (font.load(font_path, error)) {
      font_path_loaded_ = font_path;
      font_error_.clear();
    } else {
      font_path_loaded_.clear();
      font_error_ = error.empty() ? "cannot read the font " + font_path : error;
    }
  }

  set_video_mode(video_bios::text_mode);
  graph = GraphState{};
}

uint8_t Machine::port_in(uint16_t port) {
  switch (port) {
    case timer::channel0_port:
      reads_change_at(clock.now_ns());  // the count runs on all the time
      return pit_speaker.port_in(port);
    case timer::channel2_port:
    case timer::speaker_port:
      return pit_speaker.port_in(port);
    case vga::input_status_1_port: {
      // Input status 1: vertical retrace, and display disabled during
      // horizontal or vertical blanking. Reading it also resets the
      // attribute controller's flip-flop.
      vga.port_in(port);
      reads_change_at(next_retrace_edge_ns());
      const uint64_t ns = clock.now_ns();
      constexpr uint64_t line_ns = 31778, line_blank_ns = 6356;
      const bool retrace = in_vertical_retrace();
      const bool blank = retrace || ns % line_ns < line_blank_ns;
      return static_cast<uint8_t>((retrace ? vga::status_vertical_retrace : 0) |
                                  (blank ? vga::status_display_disabled : 0));
    }
    default:
      if (port >= vga::attribute_port && port <= vga::graphics_data_port) return vga.port_in(port);
      return 0xFF;
  }
}

void Machine::port_out(uint16_t port, uint8_t value) {
  switch (port) {
    case timer::channel2_port:
    case timer::control_port:
    case timer::speaker_port:
      pit_speaker.port_out(port, value);
      break;
    default:
      if (port >= vga::attribute_port && port <= vga::graphics_data_port) vga.port_out(port, value);
      break;
  }
}

void Machine::interrupt(int number, REGS& regs, SREGS& sregs) {
  switch (number) {
    case interrupt::video_bios:
      video_bios_call(regs, sregs);
      break;
    case interrupt::disk_bios:
      disk_bios_call(regs);
      break;
    case interrupt::time_bios:
      timer_bios_call(regs);
      break;
    case interrupt::dos:
      dos_call(regs, sregs);
      break;
    default:
      break;
  }
}

void Machine::far_address(const void* p, uint16_t* segment, uint16_t* offset) {
  auto found = far_segments_.find(p);
  uint16_t seg;
  if (found != far_segments_.end()) {
    seg = found->second;
  } else {
    if (next_far_segment_ == 0) {
      // Every segment has been handed out: start the table again.
      far_segments_.clear();
      far_bases_.clear();
      next_far_segment_ = 0x1000;
    }
    seg = next_far_segment_++;
    far_segments_[p] = seg;
    far_bases_[seg] = static_cast<uint8_t*>(const_cast<void*>(p));
  }
  if (segment) *segment = seg;
  if (offset) *offset = 0;
}

uint8_t* Machine::host_address(uint16_t segment, uint16_t offset) {
  auto found = far_bases_.find(segment);
  return found == far_bases_.end() ? nullptr : found->second + offset;
}

double Machine::refresh_hz() const { return video_bios.mode == 0x12 ? 60.0 : 70.0; }

namespace {

// The retrace ends each frame of the mode's refresh rate.
constexpr uint64_t retrace_ns = 1400000;
uint64_t frame_ns_of(uint8_t mode) { return mode == 0x12 ? 16666667 : 14285714; }

}  // namespace

bool Machine::in_vertical_retrace() const {
  const uint64_t frame_ns = frame_ns_of(video_bios.mode);
  const uint64_t ns = clock.now_ns();
  return ns % frame_ns >= frame_ns - retrace_ns;
}

uint64_t Machine::next_retrace_edge_ns() const {
  const uint64_t frame_ns = frame_ns_of(video_bios.mode);
  const uint64_t ns = clock.now_ns(), frame_start = ns - ns % frame_ns;
  return in_vertical_retrace() ? frame_start + frame_ns : frame_start + frame_ns - retrace_ns;
}

void Machine::wait_for_input(int timeout_ms) {
  // Whatever ends the program from the host ends the PC.
  if (host) {
    try {
      host->wait_for_input(timeout_ms);
    } catch (const ProgramExit& e) {
      throw MachineStop{{e.status}};
    }
    return;
  }
  // Without a host no key will ever come.
  std::fputs("key script ended\n", stderr);
  throw MachineStop{{2}};
}

}  // namespace pc
