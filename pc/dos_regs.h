// Register blocks and software-interrupt calls as a DOS C compiler offers
// them: the system's code reaches the BIOS and DOS only through these.
#pragma once
#include <cstdint>

struct WORDREGS {
  uint16_t ax, bx, cx, dx, si, di, cflag;
};
struct BYTEREGS {
  uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
// The 8-bit halves overlay the 16-bit registers (little-endian, as on x86).
union REGS {
  WORDREGS x;
  BYTEREGS h;
};
struct SREGS {
  uint16_t es, cs, ss, ds;
};

// Raises software interrupt `intno` with the registers of `in`; the
// registers after the call land in `out` (which may be `in`). Returns AX.
int int86(int intno, const REGS* in, REGS* out);
// The same with segment registers; ES travels in and out through `seg`.
int int86x(int intno, const REGS* in, REGS* out, SREGS* seg);

// Gives the segment:offset address under which the BIOS and DOS of the
// emulated PC see the program's data at `p` (for ES:DX style arguments).
void far_address(const void* p, uint16_t* segment, uint16_t* offset);
