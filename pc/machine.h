// The one emulated PC: every device, the BIOS and DOS state, the graphics
// library's state, and the port and interrupt dispatch that the DOS C
// library calls reach. Reset it to start from a clean PC (every test does);
// everything a reset clears is a member here.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/dos_regs.h"
#include "pc/floppy.h"
#include "pc/font.h"
#include "pc/graph_state.h"
#include "pc/host_link.h"
#include "pc/keyboard.h"
#include "pc/observer.h"
#include "pc/pit_speaker.h"
#include "pc/text_screen.h"
#include "pc/vga.h"

namespace pc {

enum class Adapter { vga, ega };

struct MachineOptions {
  Adapter adapter = Adapter::vga;
  // Floppy drives A and B: the disks of each, in the order they go in (the
  // first is in the drive at start). A disk is the host directory holding
  // its files, or "" for an empty formatted disk; none: the drive is empty.
  std::array<std::vector<std::string>, 2> floppy_disks;
  // Host directories mounted as DOS drives ('C' -> dir). Drive C defaults
  // to the directory the program was started in.
  std::map<char, std::string> drives;
  // The time of day at reset in ms since midnight; none: host local time.
  std::optional<uint32_t> start_ms_of_day;
  // The PSF font; empty: console-data's default.
  std::string font_path;
  // The processor's speed, a multiple of the reference machine (pc/cpu.h).
  double cpu_speed = cpu::default_speed;
};

// State the video BIOS keeps in its data area.
struct VideoBiosState {
  uint8_t mode = 3;  // without bit 7
  uint8_t columns = 80;
  uint8_t text_rows = 25;
  // 80h when the last mode set asked to keep the screen (bit 7 of AL), as
  // function 0Fh reports it back.
  uint8_t keep_memory_bit = 0;
  uint16_t cursor_shape = 0x0607;  // start and end scan lines (CH, CL)
};

class Machine {
 public:
  Machine();
  // Back to a clean PC in text mode 3 with `options`; detaches the host and
  // the observers. The font is loaded once and kept.
  void reset(const MachineOptions& options = {});
  const MachineOptions& options() const { return options_; }
  // Why the font could not be loaded at the last reset; empty when it was.
  const std::string& font_error() const { return font_error_; }

  // Port dispatch: one switch over every port the PC decodes.
  uint8_t port_in(uint16_t port);
  void port_out(uint16_t port, uint8_t value);

  // Software interrupts 10h (video BIOS), 13h (disk BIOS), 1Ah (BIOS time),
  // 21h (DOS).
  void interrupt(int number, REGS& regs, SREGS& sregs);

  // Segment:offset names for program memory handed to the BIOS.
  void far_address(const void* p, uint16_t* segment, uint16_t* offset);
  // Null for a segment that far_address never gave out.
  uint8_t* host_address(uint16_t segment, uint16_t offset);

  // Vertical retrace at the mode's refresh rate (60 Hz in mode 12h, else 70).
  bool in_vertical_retrace() const;
  // The PC time at which the retrace next begins or ends.
  uint64_t next_retrace_edge_ns() const;

  // What the program has read since it last asked whether a key waits:
  // the PC time at which the first of those answers would change (the
  // time of day at the next tick, the display status at the next retrace
  // edge, a timer's count at once), so that a program polling for keys
  // waits until then and not longer, and one that reads nothing else waits
  // for input alone. take_next_change starts the count again.
  static constexpr uint64_t no_change = UINT64_MAX;
  void reads_change_at(uint64_t ns) {
    if (ns < next_change_ns_) next_change_ns_ = ns;
  }
  uint64_t take_next_change() {
    const uint64_t ns = next_change_ns_;
    next_change_ns_ = no_change;
    return ns;
  }
  double refresh_hz() const;

  // Waits for host input: asks the host, or ends the program when there is
  // none and no key will ever come.
  void wait_for_input(int timeout_ms);

  HostLink* host = nullptr;
  Observers observers;

  Clock clock;
  Cpu cpu;
  Vga vga;
  PitSpeaker pit_speaker;
  Keyboard keyboard;
  TextScreen text;
  Floppies floppies;
  Font font;
  VideoBiosState video_bios;
  // The graphics library's drawing state.
  GraphState graph;
  // DOS: drives, open files, standard streams.
  Dos dos;

 private:
  void video_bios_call(REGS& regs, SREGS& sregs);
  void disk_bios_call(REGS& regs);
  void dos_call(REGS& regs, SREGS& sregs);
  void timer_bios_call(REGS& regs);
  // Function 00h of the video BIOS: false for a mode this adapter lacks.
  bool set_video_mode(uint8_t mode_byte);
  void palette_call(REGS& regs, SREGS& sregs);

  MachineOptions options_;
  std::string font_error_;
  std::string font_path_loaded_;
  std::map<const void*, uint16_t> far_segments_;
  std::map<uint16_t, uint8_t*> far_bases_;
  uint16_t next_far_segment_ = 0x1000;
  uint64_t next_change_ns_ = no_change;
};

namespace detail {
// The machine once it has started; null before its first use.
extern Machine* started_machine;
Machine& start_machine();
}  // namespace detail

// The machine the program runs on.
inline Machine& machine() {
  Machine* m = detail::started_machine;
  return m ? *m : detail::start_machine();
}

}  // namespace pc
