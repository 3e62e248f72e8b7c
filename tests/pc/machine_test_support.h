// Small helpers the PC tests share: register-block calls, a recording
// observer and a host that counts what it is told.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/observer.h"

namespace pc_test {

inline REGS regs_of(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  REGS r{};
  r.x.ax = ax;
  r.x.bx = bx;
  r.x.cx = cx;
  r.x.dx = dx;
  return r;
}

inline REGS call(int intno, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  REGS r = regs_of(ax, bx, cx, dx);
  int86(intno, &r, &r);
  return r;
}

// The BIOS, DOS and the ports reached directly, without the processor's
// cost for an interrupt, an IN or an OUT, so that PC time moves only as a
// test says.
namespace uncharged {

inline REGS call(int intno, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  REGS r = regs_of(ax, bx, cx, dx);
  SREGS s{};
  pc::machine().interrupt(intno, r, s);
  return r;
}
inline int inp(unsigned port) { return pc::machine().port_in(static_cast<uint16_t>(port)); }
inline void outp(unsigned port, int value) {
  pc::machine().port_out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
}

}  // namespace uncharged

inline uint8_t current_mode() { return call(0x10, 0x0F00).h.al; }

struct Event {
  std::string kind;
  int a = 0, b = 0, c = 0, d = 0;
  uint64_t t0 = 0, t1 = 0;
};

class RecordingObserver : public pc::MachineObserver {
 public:
  void mode_set(int mode) override { events.push_back({"mode", mode}); }
  void palette_written(int reg, int value) override { events.push_back({"palette", reg, value}); }
  void dac_written(int reg, int r, int g, int b) override { events.push_back({"dac", reg, r, g, b}); }
  void speaker_opened(uint16_t divisor, uint64_t open_us) override {
    events.push_back({"open", divisor, 0, 0, 0, open_us});
  }
  void speaker_closed(uint16_t divisor, uint64_t open_us, uint64_t close_us) override {
    events.push_back({"close", divisor, 0, 0, 0, open_us, close_us});
  }
  std::vector<Event> of(const std::string& kind) const {
    std::vector<Event> out;
    for (const Event& e : events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  std::vector<Event> events;
};

class CountingHost : public pc::HostLink {
 public:
  void wait_for_input(int timeout_ms) override { waits.push_back(timeout_ms); }
  void video_mode_set(int mode) override { modes.push_back(mode); }
  void cursor_set(int row, int col) override { cursors.push_back({row, col}); }
  std::vector<int> waits, modes;
  std::vector<std::pair<int, int>> cursors;
};

}  // namespace pc_test
