// The disk BIOS (interrupt 13h) as far as the floppy probe needs it: verify
// sectors answers from whether the drive holds a disk.
#include "pc/machine.h"

namespace pc {

namespace {
// How long an empty drive takes to time out: short, so runs stay quick.
constexpr int empty_drive_wait_ms = 3;
}  // namespace

void Machine::disk_bios_call(REGS& regs) {
  const uint8_t function = regs.h.ah, drive = regs.h.dl;
  if (function == 0x04 && drive <= 1) {
    regs.x.cflag = 1;
    regs.h.al = 0;
    if (floppies.drive(drive).has_disk) {
      // The disk turns; sector 0 does not exist on a diskette.
      regs.h.ah = 0x04;
    } else {
      cpu.stall_ns(uint64_t{empty_drive_wait_ms} * 1000000);
      regs.h.ah = 0x80;  // time-out: the drive never became ready
    }
    return;
  }
  regs.h.ah = 0x01;  // invalid function or drive
  regs.x.cflag = 1;
}

}  // namespace pc
