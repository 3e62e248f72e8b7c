// The hlsdac tool: one call of the HLS palette routine on a fresh emulated
// VGA, printing the result code and every colour register written, in order.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colour/hlsdac.h"
#include "host/shown_text.h"
#include "host/version.h"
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

const char usage_line[] =
    "usage: hlsdac LIGHTNESS HUE_FIRST HUE_LAST SATURATION COUNT FIRST_REGISTER\n"
    "              REGISTER_STEP [--mode N]\n";

// --help on standard output.
void help() {
  std::fputs("hlsdac: one call of the Reelsmith HLS palette routine on an emulated VGA.\n", stdout);
  std::fputs(usage_line, stdout);
  std::fputs(
      "Sets video mode N (default 18) on a fresh PC, calls the routine with the\n"
      "arguments in this order and prints \"result C\", its result code (0 success,\n"
      "1 mode not 18, 2 to 9 an argument refused), then \"REG R G B\" for every colour\n"
      "register written, in the order written.\n"
      "  LIGHTNESS, HUE_FIRST, HUE_LAST, SATURATION: numbers (32-bit floats)\n"
      "  COUNT, FIRST_REGISTER, REGISTER_STEP: integers from -32768 to 32767\n"
      "  --mode N: the video mode (0 to 255) set before the call; default 18\n"
      "  --help: show this and do nothing else\n"
      "  --version: show the version and do nothing else\n"
      "Exit status 0 whatever the result code; 2 for arguments that do not read.\n",
      stdout);
}

// A problem with the arguments: one line for it and the usage line, on
// standard error.
int usage_error(const std::string& problem) {
  std::fprintf(stderr, "hlsdac: %s\n%s", problem.c_str(), usage_line);
  return 2;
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
    const bool is_help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
    if (is_help || std::strcmp(argv[i], "--version") == 0) {
      if (is_help)
        help();
      else
        std::fputs(host::version_text("hlsdac").c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  std::vector<const char*> positional;
  long mode = 18;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mode") == 0 || std::strncmp(argv[i], "--mode=", 7) == 0) {
      const bool joined = argv[i][6] == '=';
      const char* value = joined ? argv[i] + 7 : i + 1 < argc ? argv[i + 1] : nullptr;
      if (!value || !parse_integer(value, 0, 255, mode))
        return usage_error(value ? "--mode takes a mode number from 0 to 255, not \"" +
                                       host::shown_text(value) + "\""
                                 : "--mode needs a mode number from 0 to 255");
      if (!joined) ++i;
    } else if (std::strncmp(argv[i], "--", 2) == 0) {
      // Numbers may be negative, but none starts with two dashes.
      return usage_error("unknown option \"" + host::shown_text(argv[i]) + "\"");
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 7)
    return usage_error("expected seven arguments, not " + std::to_string(positional.size()));

  static const char* const float_names[4] = {"LIGHTNESS", "HUE_FIRST", "HUE_LAST", "SATURATION"};
  static const char* const integer_names[3] = {"COUNT", "FIRST_REGISTER", "REGISTER_STEP"};
  float floats[4];
  for (int i = 0; i < 4; ++i) {
    if (!parse_float(positional[i], floats[i])) {
      return usage_error(std::string(float_names[i]) + " is not a number: \"" +
                         host::shown_text(positional[i]) + "\"");
    }
  }
  long integers[3];
  for (int i = 0; i < 3; ++i) {
    if (!parse_integer(positional[4 + i], -32768, 32767, integers[i])) {
      return usage_error(std::string(integer_names[i]) + " is not an integer from -32768 to 32767: \"" +
                         host::shown_text(positional[4 + i]) + "\"");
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
