// The hlsdac tool: one call of the HLS palette routine on a fresh emulated
// VGA, printing the result code and every colour register written, in order.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colour/hlsdac.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"

namespace {

struct DacWrite {
  int reg, r, g, b;
};

// Keeps the DAC writes the routine makes, in the order made.
class DacRecorder : public pc::MachineObserver {
 public:
  void dac_written(int reg, int r, int g, int b) override { writes.push_back({reg, r, g, b}); }
  std::vector<DacWrite> writes;
};

// The usage on standard error after the problem with the arguments, or on
// standard output when it was asked for (problem null).
void usage(const char* problem) {
  if (problem) std::fprintf(stderr, "hlsdac: %s\n", problem);
  std::fputs(
      "usage: hlsdac LIGHTNESS HUE_FIRST HUE_LAST SATURATION COUNT FIRST_REGISTER "
      "REGISTER_STEP [--mode N]\n"
      "  LIGHTNESS, HUE_FIRST, HUE_LAST, SATURATION: numbers (32-bit floats)\n"
      "  COUNT, FIRST_REGISTER, REGISTER_STEP: integers from -32768 to 32767\n"
      "  --mode N: the video mode (0 to 255) set before the call; default 18\n"
      "  --help: show this and do nothing else\n",
      problem ? stderr : stdout);
}

bool parse_float(const char* text, float& value) {
  char* end = nullptr;
  value = std::strtof(text, &end);
  // Out of float range is still a number: strtof gives infinity or a
  // denormal, which the routine judges like any other value.
  return end != text && *end == '\0';
}

bool parse_integer(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && errno == 0 && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage(nullptr);
      return 0;
    }
  }
  std::vector<const char*> positional;
  long mode = 18;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mode") == 0) {
      if (i + 1 >= argc || !parse_integer(argv[i + 1], 0, 255, mode)) {
        usage("--mode needs a mode number from 0 to 255");
        return 2;
      }
      ++i;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 7) {
    usage("expected seven arguments");
    return 2;
  }

  static const char* const float_names[4] = {"LIGHTNESS", "HUE_FIRST", "HUE_LAST", "SATURATION"};
  static const char* const integer_names[3] = {"COUNT", "FIRST_REGISTER", "REGISTER_STEP"};
  float floats[4];
  for (int i = 0; i < 4; ++i) {
    if (!parse_float(positional[i], floats[i])) {
      const std::string problem = std::string(float_names[i]) + " is not a number: \"" + positional[i] + "\"";
      usage(problem.c_str());
      return 2;
    }
  }
  long integers[3];
  for (int i = 0; i < 3; ++i) {
    if (!parse_integer(positional[4 + i], -32768, 32767, integers[i])) {
      const std::string problem = std::string(integer_names[i]) +
                                  " is not an integer from -32768 to 32767: \"" + positional[4 + i] + "\"";
      usage(problem.c_str());
      return 2;
    }
  }

  // A fresh PC; the tool draws no text, so a missing font does not matter.
  pc::Machine& machine = pc::machine();
  machine.reset();
  REGS regs{};
  regs.h.ah = 0x00;
  regs.h.al = static_cast<uint8_t>(mode);
  int86(0x10, &regs, &regs);

  DacRecorder recorder;
  machine.observers.attach(&recorder);
  const int16_t result = hlsdac(floats[0], floats[1], floats[2], floats[3], static_cast<int16_t>(integers[0]),
                                static_cast<int16_t>(integers[1]), static_cast<int16_t>(integers[2]));
  machine.observers.clear();

  std::printf("result %d\n", result);
  for (const DacWrite& w : recorder.writes) std::printf("%d %d %d %d\n", w.reg, w.r, w.g, w.b);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
