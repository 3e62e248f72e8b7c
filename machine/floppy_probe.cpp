// The floppy drive probe: asks the disk BIOS to verify sector 0 of drive A
// or B and takes a time-out as "no diskette"; other drives are not probed.
#include "machine/floppy_probe.h"

#include "pc/dos_regs.h"

int16_t drive_not_ready(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter != 'A' && letter != 'B') return 0;

  // Verify one sector at cylinder 0, head 0, sector 0. Sector numbers start
  // at 1, so this reads nothing; any status but a time-out is an answer.
  REGS regs{};
  regs.h.ah = 0x04;
  regs.h.al = 1;
  regs.h.ch = 0;
  regs.h.cl = 0;
  regs.h.dh = 0;
  regs.h.dl = static_cast<uint8_t>(letter - 'A');
  int86(0x13, &regs, &regs);
  return (regs.h.ah & 0x80) != 0 ? -1 : 0;
}
