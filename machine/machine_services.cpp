// The thin machine services: video mode read and set through the video BIOS,
// a speaker tone on timer channel 2, a sixteen-colour DAC block load that
// follows the palette registers, and the DOS time of day.
#include "machine/machine_services.h"

#include "pc/counting_loop.h"
#include "pc/dos_regs.h"
#include "pc/ports.h"
#include "pc/timer_ports.h"

int16_t get_video_mode(void) {
  REGS regs{};
  regs.h.ah = 0x0F;  // get current video mode: AL mode, AH columns, BH page
  int86(0x10, &regs, &regs);
  // Sign-extend the mode byte, so that bit 7 survives a round trip through
  // set_video_mode.
  return static_cast<int16_t>(static_cast<int8_t>(regs.h.al));
}

void set_video_mode(int16_t mode) {
  REGS regs{};
  regs.h.ah = 0x00;
  regs.h.al = static_cast<uint8_t>(mode);  // the low byte only
  int86(0x10, &regs, &regs);
}

int16_t speaker_tone(uint16_t divisor, uint32_t count) {
  outp(timer::control_port, timer::channel2_square_wave);
  outp(timer::channel2_port, divisor & 0xFF);
  outp(timer::channel2_port, (divisor >> 8) & 0xFF);
  const int gate = inp(timer::speaker_port);
  // Open the channel 2 gate and connect the speaker.
  outp(timer::speaker_port, gate | timer::speaker_gate | timer::speaker_data);

  // The busy-wait: as a counter decremented before it is tested, a count of
  // 0 runs the full 65536 passes. The passes are those of the counting loop
  // the pauses and the calibration use, so that a pass costs the same here.
  counting_loop(count != 0 ? count : 65536u);

  outp(timer::speaker_port, gate);
  return 0;
}

void load_dac_block(const uint8_t* block) {
  for (uint8_t r = 0; r < 16; ++r) {
    // Which DAC register palette register r shows.
    REGS regs{};
    regs.x.ax = 0x1007;
    regs.h.bl = r;
    int86(0x10, &regs, &regs);
    const uint8_t dac_register = regs.h.bh;

    // Triple r goes to that one DAC register.
    REGS out{};
    out.x.ax = 0x1012;
    out.x.bx = dac_register;
    out.x.cx = 1;
    SREGS sregs{};
    far_address(block + 3 * r, &sregs.es, &out.x.dx);
    int86x(0x10, &out, &out, &sregs);
  }
}

namespace {
// The last reading, as four words with zero high bytes.
struct TimeRecord {
  int16_t hours, minutes, seconds, hundredths;
};
TimeRecord last_time{};
}  // namespace

void get_time_of_day(int16_t* hours, int16_t* minutes, int16_t* seconds, int16_t* hundredths) {
  REGS regs{};
  regs.h.ah = 0x2C;  // get system time
  int86(0x21, &regs, &regs);
  last_time.hours = regs.h.ch;
  last_time.minutes = regs.h.cl;
  last_time.seconds = regs.h.dh;
  last_time.hundredths = regs.h.dl;
  *hours = last_time.hours;
  *minutes = last_time.minutes;
  *seconds = last_time.seconds;
  *hundredths = last_time.hundredths;
}
