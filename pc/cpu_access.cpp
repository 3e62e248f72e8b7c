// What a DOS C compiler's library offers for reaching the machine: software
// interrupts with register blocks, far addresses, port I/O, the A000h video
// segment and exit. Each interrupt and each port access costs the processor
// its cycles, so that a program polling a port or a clock sees time pass.
#include <cstdio>

#include "pc/dos_process.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/video_memory.h"

int int86(int intno, const REGS* in, REGS* out) {
  SREGS seg{};
  return int86x(intno, in, out, &seg);
}

int int86x(int intno, const REGS* in, REGS* out, SREGS* seg) {
  REGS regs = *in;
  SREGS sregs = seg ? *seg : SREGS{};
  regs.x.cflag = 0;
  pc::Machine& m = pc::machine();
  m.interrupt(intno, regs, sregs);
  *out = regs;
  if (seg) *seg = sregs;
  m.cpu.charge(pc::cpu::interrupt_cycles);
  return out->x.ax;
}

void far_address(const void* p, uint16_t* segment, uint16_t* offset) {
  pc::machine().far_address(p, segment, offset);
}

int inp(unsigned port) {
  pc::Machine& m = pc::machine();
  const int value = m.port_in(static_cast<uint16_t>(port));
  m.cpu.charge(pc::cpu::port_cycles);
  return value;
}

int outp(unsigned port, int value) {
  pc::Machine& m = pc::machine();
  m.port_out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
  m.cpu.charge(pc::cpu::port_cycles);
  return value;
}

unsigned inpw(unsigned port) {
  unsigned low = static_cast<unsigned>(inp(port));
  return low | static_cast<unsigned>(inp(port + 1)) << 8;
}

unsigned outpw(unsigned port, unsigned value) {
  // A word written to a port pair: the low byte to the port (an index
  // register), the high byte to the next (its data register).
  outp(port, static_cast<int>(value & 0xFF));
  outp(port + 1, static_cast<int>((value >> 8) & 0xFF));
  return value;
}

VideoSegment video_segment() { return VideoSegment(pc::machine().vga); }

void dos_exit(int status) {
  std::fflush(stdout);
  throw pc::ProgramExit{status};
}
