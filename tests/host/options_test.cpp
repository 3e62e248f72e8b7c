// The machine options: what each one sets, and the values refused.
#include <gtest/gtest.h>

#include <functional>

#include "host/options.h"
#include "host_support.h"

namespace {

// Takes args by value because it puts a program name in front and hands out writable pointers into
// the strings. Those strings die when it returns, so whatever options keeps from them has to be a
// copy.
bool parse(std::vector<std::string> args, host::HostOptions& options, std::string& error) {
  // The insert must come before any pointer is taken: it moves the strings, and a short string's
  // characters can move with it. The name fills argv[0], where main's arguments carry the program.
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // argv has no null pointer at its end, unlike main's, so the count is the only bound on it.
  return host::parse_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

using Disks = std::vector<std::string>;

struct OptionCase {
  std::vector<std::string> args;
  // A std::function rather than a plain function pointer, because the drive cases capture the
  // scratch path d.
  std::function<bool(const host::HostOptions&)> check;
};

// Every case must parse, and its check then looks at the fields that the option sets. Times are
// milliseconds since midnight: 7:05:09.07 is 25,200,000 + 300,000 + 9,000 + 70 = 25,509,070, so
// the fraction .07 counts as hundredths.
TEST(Options, EachOptionSetsWhatItNames) {
  host_test::ScratchDir dir;
  const std::string d = dir.path().string();
  // A --drive directory has to exist when the options are parsed, so both are made before the
  // cases run.
  host_test::fs::create_directories(dir.path() / "two");
  host_test::fs::create_directories(dir.path() / "x,y");
  const OptionCase cases[] = {
      {{},
       [](auto& o) {
         return !o.headless && !o.mute && o.key_inputs.empty() && o.machine.adapter == pc::Adapter::vga;
       }},
      {{"--headless"}, [](auto& o) { return o.headless; }},
      {{"--mute"}, [](auto& o) { return o.mute; }},
      {{"--ega"}, [](auto& o) { return o.machine.adapter == pc::Adapter::ega; }},
      {{"--trace", "t.jsonl"}, [](auto& o) { return o.trace_path == "t.jsonl"; }},
      {{"--wav=w.wav"}, [](auto& o) { return o.wav_path == "w.wav"; }},
      {{"--screen", "s.txt"}, [](auto& o) { return o.screen_path == "s.txt"; }},
      {{"--font", "f.psf"}, [](auto& o) { return o.machine.font_path == "f.psf"; }},
      // --floppy is an empty formatted disk; --drive A and B give floppy disks.
      {{"--floppy", "A"},
       [](auto& o) { return o.machine.floppy_disks[0] == Disks{""} && o.machine.floppy_disks[1].empty(); }},
      {{"--floppy", "b", "--floppy", "a"},
       [](auto& o) {
         // The index follows the drive letter, 0 for A and 1 for B, not the order on the command
         // line, and the letter may be in either case.
         return o.machine.floppy_disks[0] == Disks{""} && o.machine.floppy_disks[1] == Disks{""};
       }},
      {{"--drive", "a=" + d},
       [d](auto& o) { return o.machine.floppy_disks[0] == Disks{d} && o.machine.drives.empty(); }},
      {{"--drive", "B=" + d + "," + d + "/two," + d},
       [d](auto& o) {
         // The disks stay in the order given, and one directory may appear twice in a stack.
         return o.machine.floppy_disks[1] == Disks{d, d + "/two", d};
       }},
      {{"--drive", "A=" + d, "--floppy", "B"},
       [d](auto& o) {
         return o.machine.floppy_disks[0] == Disks{d} && o.machine.floppy_disks[1] == Disks{""};
       }},
      // Other drives take the whole value as one directory, commas and all.
      {{"--drive", "D=" + d + "/x,y"}, [d](auto& o) { return o.machine.drives.at('D') == d + "/x,y"; }},
      {{"--drive", "c=" + d},
       [d](auto& o) { return o.machine.drives.size() == 1 && o.machine.drives.at('C') == d; }},
      {{"--time", "23:59:58"}, [](auto& o) { return o.machine.start_ms_of_day == 86398000u; }},
      {{"--time", "00:00:00.5"}, [](auto& o) { return o.machine.start_ms_of_day == 500u; }},
      {{"--time", "7:05:09.07"}, [](auto& o) { return o.machine.start_ms_of_day == 25509070u; }},
      // Keys and typed text keep the order they were given in.
      {{"--type", "ab", "--keys", "k.txt", "--type", ""},
       [](auto& o) {
         // text holds either the typed keys or a file's path, and from_file tells which. An empty
         // --type still adds an entry, whereas an empty --wav is refused.
         return o.key_inputs.size() == 3 && !o.key_inputs[0].from_file && o.key_inputs[0].text == "ab" &&
                o.key_inputs[1].from_file && o.key_inputs[1].text == "k.txt" && o.key_inputs[2].text.empty();
       }},
      {{"--help"}, [](auto& o) { return o.help; }},
      {{}, [](auto& o) { return o.machine.cpu_speed == pc::cpu::default_speed && !o.real_time; }},
      {{"--cpu-speed", "2.5"}, [](auto& o) { return o.machine.cpu_speed == 2.5; }},
      {{"--cpu-speed=1000"}, [](auto& o) { return o.machine.cpu_speed == 1000.0; }},
      {{"--cpu-speed", "0.1"}, [](auto& o) { return o.machine.cpu_speed == 0.1; }},
      {{"--cpu-speed", ".5"}, [](auto& o) { return o.machine.cpu_speed == 0.5; }},
      {{"--real-time"}, [](auto& o) { return o.real_time; }},
  };
  for (const OptionCase& c : cases) {
    // Fresh options for each case, so a value set by an earlier one cannot satisfy a later check.
    host::HostOptions options;
    std::string error;
    // A refusal ends the whole test here, since checking options that did not parse would mean
    // nothing.
    ASSERT_TRUE(parse(c.args, options, error)) << (c.args.empty() ? "" : c.args[0]) << ": " << error;
    std::string shown = c.args.empty() ? "(none)" : "";
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_TRUE(c.check(options)) << shown;
  }
}

// The limits sit just outside values accepted above: 0.09 and 1000.5 against 0.1 and 1000 for the
// speed, three fraction digits against two for the time. Notation counts too: 1e3 is refused
// although it equals 1000.
TEST(Options, RefusesUnknownOptionsAndBadValues) {
  host_test::ScratchDir dir;
  // A directory that exists, so a drive case using it fails for its own flaw and not for a missing
  // path.
  const std::string d = dir.path().string();
  const std::vector<std::vector<std::string>> cases = {
      {"--frobnicate"},
      {"file.pal"},
      {"-x"},
      {"--headless=yes"},
      {"--trace"},
      {"--wav", ""},
      {"--floppy", "C"},
      {"--floppy", "AB"},
      {"--floppy"},
      {"--drive", "C"},
      {"--drive", "C="},
      {"--drive", "1=" + d},
      {"--drive", "C=" + d + "/missing"},
      {"--drive", "C=" + d, "--drive", "c=" + d},
      // Floppy stacks: every disk a directory, none empty, a drive given once.
      {"--drive", "A=" + d + ","},
      {"--drive", "A=," + d},
      {"--drive", "A=" + d + ",," + d},
      {"--drive", "B=" + d + "," + d + "/missing"},
      {"--drive", "A=" + d, "--floppy", "a"},
      {"--floppy", "B", "--drive", "B=" + d},
      {"--drive", "A=" + d, "--drive", "A=" + d},
      {"--time", "24:00:00"},
      {"--time", "12:60:00"},
      {"--time", "12:00:60"},
      {"--time", "12:00"},
      {"--time", "12:00:00.123"},
      {"--time", "ab:cd:ef"},
      {"--time", "12:00:00."},
      {"--time", ""},
      {"--cpu-speed"},
      {"--cpu-speed", ""},
      {"--cpu-speed", "0.09"},
      {"--cpu-speed", "1000.5"},
      {"--cpu-speed", "-6"},
      {"--cpu-speed", "1e3"},
      {"--cpu-speed", "6x"},
      {"--cpu-speed", "."},
      {"--cpu-speed", "1.2.3"},
      {"--cpu-speed", "nan"},
      {"--real-time=yes"},
  };
  for (const auto& args : cases) {
    host::HostOptions options;
    std::string error;
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_FALSE(parse(args, options, error)) << shown;
    // Returning false is not enough: the caller needs a message to show.
    EXPECT_FALSE(error.empty()) << shown;
  }
}

TEST(Options, AValueInAMessageCannotChangeTheTerminal) {
  // Each case carries a control byte such as escape, bell or carriage return, the last one in an
  // option's name instead of its value.
  const std::vector<std::vector<std::string>> cases = {
      {"--time", "\x1b[2J"},
      {"--cpu-speed", "6\x07"},
      {"--floppy", "\r\x1b]0;title\x07"},
      {"--\x1b[31m"},
  };
  for (const auto& args : cases) {
    host::HostOptions options;
    std::string error;
    EXPECT_FALSE(parse(args, options, error));
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would
    // wrongly count as control characters. Delete, 0x7F, lies outside the low range and is tested
    // separately.
    for (char c : error) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << error;
    // Looks for a backslash followed by x: the byte must be shown in escaped form, not silently
    // dropped.
    EXPECT_NE(error.find("\\x"), std::string::npos) << error;
  }
}

TEST(Options, TheUsageNamesEveryOption) {
  const std::string usage = host::usage_text("keybeep");
  // This list is kept by hand, so a new option is only covered once it is added here.
  for (const char* o : {"--headless", "--keys", "--type", "--trace", "--wav", "--screen", "--mute", "--font",
                        "--ega", "--floppy", "--drive", "--time", "--cpu-speed", "--real-time"})
    EXPECT_NE(usage.find(o), std::string::npos) << o;
}

}  // namespace
