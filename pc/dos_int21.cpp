// DOS (interrupt 21h): the system time, the version, and program end.
#include <cstdio>

#include "pc/dos_process.h"
#include "pc/machine.h"

namespace pc {

void Machine::dos_call(REGS& regs, SREGS& /*sregs*/) {
  switch (regs.h.ah) {
    case 0x2C: {  // get system time: CH hours, CL minutes, DH seconds, DL hundredths
      reads_change_at(clock.next_tick_ns());
      TimeOfDay t = clock.time_of_day();
      regs.h.ch = t.hours;
      regs.h.cl = t.minutes;
      regs.h.dh = t.seconds;
      regs.h.dl = t.hundredths;
      break;
    }
    case 0x30:  // version: 3.30
      regs.h.al = 3;
      regs.h.ah = 30;
      regs.x.bx = 0;
      regs.x.cx = 0;
      break;
    case 0x4C:  // end the program with status AL
      std::fflush(stdout);
      throw ProgramExit{regs.h.al};
    default:
      regs.h.al = 0;  // not supported
      break;
  }
}

}  // namespace pc
