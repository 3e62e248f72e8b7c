// Parsing the machine options every program takes, with a clear message for
// anything unknown or malformed.
#include "host/options.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "host/shown_text.h"
#include "pc/disk_image.h"

namespace host {
namespace {

// A decimal field of 1 or 2 digits, at most `hi`.
bool two_digits(const std::string& s, int hi, int& value) {
  // With one or two digits the number cannot overflow, so the result of from_chars below needs no
  // check.
  if (s.empty() || s.size() > 2) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  std::from_chars(s.data(), s.data() + s.size(), value);
  return value <= hi;
}

// HH:MM:SS or HH:MM:SS.hh (hundredths, as a decimal fraction: .5 is 50).
bool parse_time(const std::string& text, uint32_t& ms_of_day) {
  const size_t c1 = text.find(':');
  // A missing first colon passes its npos on to c2, so the one test below covers both colons.
  const size_t c2 = c1 == std::string::npos ? c1 : text.find(':', c1 + 1);
  if (c2 == std::string::npos) return false;
  // The dot is looked for after the second colon. One placed earlier, as in 1.5:00:00, stays in
  // its field and fails the digit check there.
  const size_t dot = text.find('.', c2 + 1);
  int h = 0, m = 0, s = 0, hh = 0;
  if (!two_digits(text.substr(0, c1), 23, h)) return false;
  if (!two_digits(text.substr(c1 + 1, c2 - c1 - 1), 59, m)) return false;
  if (!two_digits(text.substr(c2 + 1, dot == std::string::npos ? std::string::npos : dot - c2 - 1), 59, s))
    return false;
  if (dot != std::string::npos) {
    std::string frac = text.substr(dot + 1);
    if (!two_digits(frac, 99, hh)) return false;
    // A single digit counts tenths, so .5 becomes 50 while .05 stays 5.
    if (frac.size() == 1) hh *= 10;
  }
  // The largest time, 23:59:59.99, gives 86399 x 1000 + 990 = 86399990, which fits an int.
  ms_of_day = static_cast<uint32_t>(((h * 3600 + m * 60 + s) * 1000) + hh * 10);
  return true;
}

// A decimal number such as 6, 2.5 or 0.25, within the processor's speeds.
bool parse_speed(const std::string& text, double& speed) {
  if (text.empty() || text.size() > 16) return false;
  // The characters are checked before strtod sees them, because strtod would also take signs,
  // leading blanks, exponents, hex, "inf" and "nan".
  bool dot = false, digit = false;
  for (char c : text) {
    if (c == '.' && !dot) {
      dot = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else {
      return false;
    }
  }
  // Refuses a dot with no digit beside it; "5." and ".5" both pass.
  if (!digit) return false;
  // strtod, as not every standard library's from_chars reads floating
  // point; the programs never leave the C locale, whose point it reads.
  char* end = nullptr;
  speed = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  return speed >= pc::cpu::min_speed && speed <= pc::cpu::max_speed;
}

// Gives the letter in upper case, so that c and C name the same drive and is_floppy can compare
// with capitals alone. `letter` is left as it was on failure.
bool parse_drive_letter(const std::string& text, char& letter) {
  if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return true;
}

// Expects the upper-case letter that parse_drive_letter gives.
bool is_floppy(char letter) { return letter == 'A' || letter == 'B'; }

// Keeps empty parts: "a,,b" gives three, the middle one empty, and an empty text gives one empty
// part. directories_exist relies on this to report a stray comma.
std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // For the last part the count is npos, which takes the rest of the text.
    parts.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// Floppy drive `letter` gets its disks, once.
bool give_disks(pc::MachineOptions& machine, char letter, std::vector<std::string> disks,
                std::string& error) {
  // A gives index 0 and B index 1, so callers must have checked is_floppy first. An empty
  // formatted disk is one entry with an empty name, so the stack counts as filled and a second
  // --floppy A is refused too.
  std::vector<std::string>& stack = machine.floppy_disks[letter - 'A'];
  if (!stack.empty()) {
    error = "drive " + std::string(1, letter) + " is given disks twice (--drive and --floppy)";
    return false;
  }
  stack = std::move(disks);
  return true;
}

// The options one at a time: the name of each and its value, written after
// an = or as the next argument.
class OptionReader {
 public:
  // Both arguments are kept, not copied, so argv must outlive the reader. The index starts at 0
  // and next() raises it before reading, which skips the program's name.
  OptionReader(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Moves to the next argument; false after the last.
  bool next() {
    if (++i_ >= argc_) return false;
    name_ = argv_[i_];
    // Without this, a value written after the previous option's = would be taken for this
    // option's.
    inline_value_.reset();
    // Searching backwards from position 0 tests the start alone. Arguments without two dashes are
    // not split, so -h=x keeps its whole text as its name and is unknown.
    if (name_.rfind("--", 0) == 0) {
      // The first = splits, so --drive=C=DIR gives the name --drive and the value C=DIR.
      const size_t eq = name_.find('=');
      if (eq != std::string::npos) {
        inline_value_ = name_.substr(eq + 1);
        name_.resize(eq);
      }
    }
    return true;
  }
  // The option's name, without a value written after =.
  const std::string& name() const { return name_; }
  // The argument as it was given.
  const char* argument() const { return argv_[i_]; }

  // An option that takes no value: false with a message when one was
  // written after =.
  bool no_value(std::string& error) const {
    if (!inline_value_) return true;
    error = "option " + name_ + " takes no value";
    return false;
  }
  // The option's value; false with a message when there is none.
  bool value(std::string& value, std::string& error) {
    // A value written after = counts even when it is empty, as in --type=, and the next argument
    // is then left alone.
    if (inline_value_) {
      value = *inline_value_;
      return true;
    }
    if (i_ + 1 >= argc_) {
      error = "option " + name_ + " needs a value";
      return false;
    }
    // The next argument is taken whatever it looks like: --keys --mute reads --mute as the file
    // name. Moving the index keeps next() from seeing it as an option, and argument() gives the
    // value from here on.
    value = argv_[++i_];
    return true;
  }
  // The option's value, which may not be empty.
  bool nonempty_value(std::string& value, std::string& error) {
    // The this-> is needed because the parameter `value` hides the method of that name.
    if (!this->value(value, error)) return false;
    if (!value.empty()) return true;
    error = "option " + name_ + " needs a non-empty value";
    return false;
  }

 private:
  int argc_;
  char** argv_;
  int i_ = 0;
  std::string name_;
  std::optional<std::string> inline_value_;
};

// The options that only switch something on.
bool* flag_of(const std::string& name, HostOptions& options) {
  // Gives the address of the field, so that apply_option sets each flag in one place; null means
  // that the name is no flag.
  if (name == "--headless") return &options.headless;
  if (name == "--real-time") return &options.real_time;
  if (name == "--mute") return &options.mute;
  if (name == "--help" || name == "-h") return &options.help;
  if (name == "--version") return &options.version;
  if (name == "--desktop") return &options.desktop;
  return nullptr;
}

// The options that name a file.
std::string* path_of(const std::string& name, HostOptions& options) {
  // Works like flag_of: apply_option stores a non-empty value through the pointer, and null sends
  // the name on to the remaining options.
  if (name == "--keys") return &options.keys_file;
  if (name == "--trace") return &options.trace_path;
  if (name == "--wav") return &options.wav_path;
  if (name == "--screen") return &options.screen_path;
  if (name == "--font") return &options.machine.font_path;
  return nullptr;
}

bool apply_cpu_speed(const std::string& value, HostOptions& options, std::string& error) {
  double speed = 0;
  if (!parse_speed(value, speed)) {
    char range[64];
    // The range in the message comes from the same limits that parse_speed checks, so the two stay
    // in step.
    std::snprintf(range, sizeof range, "%g to %g", pc::cpu::min_speed, pc::cpu::max_speed);
    error = "option --cpu-speed takes a factor from " + std::string(range) + ", as 6 or 2.5, not \"" +
            shown_text(value) + "\"";
    return false;
  }
  options.machine.cpu_speed = speed;
  return true;
}

bool apply_floppy(const std::string& value, HostOptions& options, std::string& error) {
  char letter = 0;
  // The order matters: `letter` holds a drive only once parse_drive_letter has succeeded.
  if (!parse_drive_letter(value, letter) || !is_floppy(letter)) {
    error = "option --floppy takes A or B, not \"" + shown_text(value) + "\"";
    return false;
  }
  // An empty formatted disk.
  return give_disks(options.machine, letter, {""}, error);
}

// Every directory of `list` exists, for drive `letter` named with `dirs`;
// a floppy drive's disk may be a FAT disk image instead.
bool directories_exist(char letter, const std::string& dirs, const std::vector<std::string>& list,
                       std::string& error) {
  for (const std::string& dir : list) {
    // With an error code, is_directory returns false for a path it cannot examine instead of
    // throwing, so the user gets a message.
    std::error_code ec;
    // An empty name has to be refused here, because in a floppy stack it stands for an empty
    // formatted disk.
    if (dir.empty()) {
      error = "option --drive " + std::string(1, letter) + ": an empty directory name in \"" +
              shown_text(dirs) + "\"";
      return false;
    }
    std::string why;
    // What is no directory gets a second chance as a disk image on a floppy drive. If that fails
    // too, `why` ends the message.
    if (is_floppy(letter) && !std::filesystem::is_directory(dir, ec)) {
      if (pc::check_disk_image(dir, why)) continue;
      error = "option --drive " + std::string(1, letter) + ": " + shown_text(dir, 4096) + " " + why;
      return false;
    }
    // A floppy's entry that gets this far is known to be a directory, so this refuses the paths of
    // the other drives.
    if (!std::filesystem::is_directory(dir, ec)) {
      error =
          "option --drive " + std::string(1, letter) + ": " + shown_text(dir, 4096) + " is not a directory";
      return false;
    }
  }
  return true;
}

bool apply_drive(const std::string& value, HostOptions& options, std::string& error) {
  const size_t eq = value.find('=');
  char letter = 0;
  // The test for a missing = must come first, as the later tests use its position. "C=" is refused
  // for having nothing after it.
  if (eq == std::string::npos || !parse_drive_letter(value.substr(0, eq), letter) || eq + 1 >= value.size()) {
    error =
        "option --drive takes a drive letter and a directory, as C=DIR, not \"" + shown_text(value) + "\"";
    return false;
  }
  const std::string dirs = value.substr(eq + 1);
  // A floppy drive takes a stack of disks, DIR1,DIR2,...; any other drive
  // one directory, whatever its name holds.
  const std::vector<std::string> list =
      is_floppy(letter) ? split_commas(dirs) : std::vector<std::string>{dirs};
  // All names are checked before anything is stored, so a bad second disk does not leave the first
  // one in the drive.
  if (!directories_exist(letter, dirs, list, error)) return false;
  if (is_floppy(letter)) return give_disks(options.machine, letter, list, error);
  // emplace leaves an existing entry as it is and reports false, which is how a repeated letter is
  // noticed.
  if (!options.machine.drives.emplace(letter, dirs).second) {
    error = "option --drive: drive " + std::string(1, letter) + " is given twice";
    return false;
  }
  return true;
}

bool apply_time(const std::string& value, HostOptions& options, std::string& error) {
  uint32_t ms = 0;
  if (!parse_time(value, ms)) {
    error = "option --time takes HH:MM:SS or HH:MM:SS.hh (00:00:00 to 23:59:59.99), not \"" +
            shown_text(value) + "\"";
    return false;
  }
  options.machine.start_ms_of_day = ms;
  return true;
}

// The folder for captures: there, or to be made in a parent that is.
bool apply_capture_dir(const std::string& value, HostOptions& options, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir(value);
  // A bare name such as "shots" has no parent path and is looked for in the current directory.
  const fs::path parent = dir.has_parent_path() ? dir.parent_path() : ".";
  if (value.empty()) {
    error = "option --capture-dir needs a non-empty value";
    return false;
  }
  // A path that exists must be a directory; for one that does not, its parent must be. So a/b is
  // accepted when a is there, but a/b/c is refused while b is missing. Nothing is created here.
  if (fs::exists(dir, ec) ? !fs::is_directory(dir, ec) : !fs::is_directory(parent, ec)) {
    error = "option --capture-dir: " + shown_text(value, 4096) +
            (fs::exists(dir, ec)
                 ? " is not a directory"
                 : " cannot be made: " + shown_text(parent.string(), 4096) + " is not a directory");
    return false;
  }
  options.capture_dir = value;
  return true;
}

bool apply_capture_format(const std::string& value, HostOptions& options, std::string& error) {
  if (value != "webp" && value != "gif") {
    error = "option --capture-format takes webp or gif, not \"" + shown_text(value) + "\"";
    return false;
  }
  options.capture_gif = value == "gif";
  return true;
}

// The option `reader` stands on, with its value, applied to `options`.
bool apply_option(OptionReader& reader, HostOptions& options, std::string& error) {
  // A reference into the reader: it stays good while the value is fetched, but the reader's next()
  // overwrites it.
  const std::string& name = reader.name();
  if (bool* flag = flag_of(name, options)) {
    if (!reader.no_value(error)) return false;
    *flag = true;
    return true;
  }
  if (name == "--ega") {
    if (!reader.no_value(error)) return false;
    // Handled apart from flag_of because it sets an adapter and not a bool.
    options.machine.adapter = pc::Adapter::ega;
    return true;
  }
  std::string value;
  if (std::string* path = path_of(name, options)) {
    if (!reader.nonempty_value(value, error)) return false;
    *path = value;
    // Key files and --type texts share this list, true marking a file, so it keeps their order on
    // the command line. keys_file holds just the last one given.
    if (name == "--keys") options.key_inputs.push_back({true, value});
    return true;
  }
  using Apply = bool (*)(const std::string&, HostOptions&, std::string&);
  // The function is chosen before any value is fetched, so an unknown option is reported as
  // unknown and not as lacking a value.
  Apply apply = nullptr;
  if (name == "--type") {
    // A lambda without captures converts to the plain function pointer. An empty text is accepted
    // here, unlike an empty file name.
    apply = [](const std::string& text, HostOptions& o, std::string&) {
      o.type_text = text;
      o.key_inputs.push_back({false, text});
      return true;
    };
  } else if (name == "--cpu-speed") {
    apply = apply_cpu_speed;
  } else if (name == "--floppy") {
    apply = apply_floppy;
  } else if (name == "--drive") {
    apply = apply_drive;
  } else if (name == "--time") {
    apply = apply_time;
  } else if (name == "--capture-dir") {
    apply = apply_capture_dir;
  } else if (name == "--capture-format") {
    apply = apply_capture_format;
  }
  if (!apply) {
    // No value has been fetched yet, so argument() is still the option itself, with anything
    // written after its =.
    error = "unknown option \"" + shown_text(reader.argument()) +
            "\" (the program takes no arguments of its own)";
    return false;
  }
  // The left side must run first, as it fills `value`; a failure on either side has put its
  // message in `error`.
  return reader.value(value, error) && apply(value, options, error);
}
}  // namespace

std::string usage_line(const char* program_name) {
  // A null or empty program name falls back to "program".
  const std::string name = program_name && *program_name ? program_name : "program";
  return "usage: " + name + " [machine options]\n";
}

// Shared by the usage and help texts. It is written by hand: a new option, key name or speed limit
// must be entered here as well as in the code that handles it.
std::string machine_options_text() {
  return "  --headless          no window and no terminal control; video and sound are\n"
         "                      only recorded\n"
         "  --keys FILE         type the key script in FILE\n"
         "  --type TEXT         type TEXT (a key script)\n"
         "  --trace FILE        record what the program does, one JSON object per line\n"
         "  --wav FILE          record the speaker as a WAV file\n"
         "  --screen FILE       write the text screen at exit to FILE\n"
         "  --capture-dir DIR   where the window's captures go (Ctrl+F5 a picture,\n"
         "                      Ctrl+F6 a recording; default $XDG_PICTURES_DIR/reelsmith)\n"
         "  --capture-format webp|gif  the recordings' kind (default webp)\n"
         "  --mute              no live sound\n"
         "  --font FILE         the 8x16 PSF font for text\n"
         "  --ega               an EGA adapter instead of the VGA\n"
         "  --floppy A|B        an empty formatted disk in that floppy drive\n"
         "  --drive X=DIR       mount the host directory DIR as DOS drive X; in floppy\n"
         "                      drive A or B, a disk holding DIR's files, or a FAT\n"
         "                      floppy image FILE.IMG, read only\n"
         "  --drive A=DIR1,DIR2,...  a stack of disks for drive A (or B): DIR1 in the\n"
         "                      drive at start, the next one at each disk change\n"
         "  --desktop           as started from the desktop: drive C is the user's\n"
         "                      $XDG_DATA_HOME/reelsmith (made, with a copy of BESTHUES,\n"
         "                      when missing), drive A holds the distribution disks\n"
         "  --time HH:MM:SS[.hh]  the DOS time of day at start (headless: 00:00:00)\n"
         "  --cpu-speed FACTOR  the processor's speed, a multiple of the machine on which\n"
         "                      the speed calibration finds 1.0 (default 6; 0.1 to 1000)\n"
         "  --real-time         a headless run keeps to the host's clock, as the window\n"
         "                      does\n"
         "  --help              show this and run nothing\n"
         "  --version           show the version and run nothing\n"
         "Key scripts: characters stand for themselves; <Enter> <Esc> <Backspace> <Tab>\n"
         "  <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del> <F1>..<F12>\n"
         "  <lt> <code N> <ext N> <wait MS> <shot FILE.png> <disk A> <disk B>\n"
         "  <capture start> <capture stop>\n"
         "The window's keys, which the program never sees:\n"
         "  Alt+Enter           full screen or back to the window\n"
         "  Ctrl+F4             the next floppy disk in drive A (Ctrl+Shift+F4: drive B),\n"
         "                      in the terminal too\n"
         "  Ctrl+F5             a picture of the window into the capture folder\n"
         "  Ctrl+F6             a recording (picture and sound) started or stopped\n"
         "  closing the window  ends the program with status 0\n"
         "Without a display the program runs in the terminal (with an EGA).\n";
}

std::string usage_text(const char* program_name) { return usage_line(program_name) + machine_options_text(); }

// Nothing is put between `about` and the heading, so `about` must bring its own line end. Without
// it the usage text is given.
std::string help_text(const char* program_name, const char* about) {
  if (!about) return usage_text(program_name);
  return about + std::string("Machine options:\n") + machine_options_text();
}

// Stops at the first bad option, with those before it already applied, so `options` is half filled
// after a failure. A repeated --time or --cpu-speed replaces the earlier one, while a repeated
// drive is an error.
bool parse_options(int argc, char** argv, HostOptions& options, std::string& error) {
  OptionReader reader(argc, argv);
  while (reader.next()) {
    if (!apply_option(reader, options, error)) return false;
  }
  return true;
}

}  // namespace host
