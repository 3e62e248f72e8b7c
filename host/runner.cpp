// The runner every program's main hands itself to: options, machine reset,
// host choice, recorded outputs, the program inside its exit handler, and
// the screen, terminal and streams put back afterwards.
#include "host/runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/capture.h"
#include "host/data_dir.h"
#include "host/desktop_drives.h"
#include "host/front_end.h"
#include "host/headless.h"
#include "host/key_script.h"
#include "host/options.h"
#include "host/output_file.h"
#include "host/script_player.h"
#include "host/terminal.h"
#include "host/trace.h"
#include "host/version.h"
#include "host/video_mode.h"
#include "host/wav_writer.h"
#include "host/window.h"
#include "pc/dos_process.h"
#include "pc/dos_regs.h"
#include "pc/dos_stdio.h"
#include "pc/interrupts.h"
#include "pc/machine.h"

namespace host {
namespace {

// The status a program gets when the host itself fails under it.
constexpr int internal_error_status = 3;
// The status of a run whose options, font or outputs are unusable.
constexpr int usage_status = 2;

std::string program_name(int argc, char** argv) {
  if (argc < 1 || !argv[0]) return "program";
  const char* slash = std::strrchr(argv[0], '/');
  return slash ? slash + 1 : argv[0];
}

bool build_script(const HostOptions& options, KeyScript& script, std::string& error) {
  for (const KeyInput& in : options.key_inputs) {
    const bool ok =
        in.from_file ? load_key_script(in.text, script, error) : parse_key_script(in.text, script, error);
    if (!ok) {
      if (!in.from_file) error = "--type: " + error;
      return false;
    }
  }
  return true;
}

// Whether two outputs name one file, so that the one written last would
// replace the other. A pipe or a device may take several, and so may an
// open stream named twice; a file and a stream that goes into it may not,
// whichever is named first.
bool name_one_file(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (stream_descriptor(a) >= 0 && stream_descriptor(b) >= 0) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(a, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) return false;
  if (fs::equivalent(a, b, ec)) return true;
  std::error_code ec_a, ec_b;
  const fs::path path_a = fs::weakly_canonical(fs::absolute(a, ec_a), ec_a);
  const fs::path path_b = fs::weakly_canonical(fs::absolute(b, ec_b), ec_b);
  return !ec_a && !ec_b && path_a == path_b;
}

bool outputs_distinct(const HostOptions& options, std::string& error) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--trace", &options.trace_path}, {"--wav", &options.wav_path}, {"--screen", &options.screen_path}};
  for (size_t i = 0; i < std::size(outputs); ++i) {
    for (size_t j = i + 1; j < std::size(outputs); ++j) {
      if (outputs[i].second->empty() || outputs[j].second->empty()) continue;
      if (!name_one_file(*outputs[i].second, *outputs[j].second)) continue;
      error = std::string(outputs[i].first) + " and " + outputs[j].first + " name the same file, " +
              *outputs[j].second;
      return false;
    }
  }
  return true;
}

void report(const std::string& name, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
}

// --help or --version: the text on standard output.
int show_text(const std::string& name, const HostOptions& options, const char* about) {
  const std::string text = options.help ? help_text(name.c_str(), about) : version_text(name.c_str());
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    report(name, std::string("cannot write to standard output: ") + std::strerror(errno));
    return usage_status;
  }
  return 0;
}

// Reads the options and the key script they name, and gives the desktop's
// drives where asked. Returns the status to end with at once (a bad option,
// --help, --version), or none to go on.
std::optional<int> read_options(int argc, char** argv, const std::string& name, const char* about,
                                HostOptions& options, KeyScript& script) {
  std::string error;
  if (!parse_options(argc, argv, options, error)) {
    // One line for the problem and one for where to look; the whole usage
    // would push the problem off the screen.
    std::fprintf(stderr, "%s: %s\nusage: %s [machine options]; %s --help lists them\n", name.c_str(),
                 error.c_str(), name.c_str(), name.c_str());
    return usage_status;
  }
  if (options.help || options.version) return show_text(name, options, about);
  if (!outputs_distinct(options, error) || !build_script(options, script, error)) {
    report(name, error);
    return usage_status;
  }
  if (options.desktop) {
    std::string note;
    if (!apply_desktop_drives(options.machine, data_directory(), disks_directory(), note, error)) {
      report(name, error);
      return usage_status;
    }
    if (!note.empty()) report(name, note);
  }
  // A free-running headless run repeats exactly: its DOS clock starts at
  // midnight, as on a PC without a battery clock, unless --time sets it.
  if (options.headless && !options.real_time && !options.machine.start_ms_of_day)
    options.machine.start_ms_of_day = 0;
  return std::nullopt;
}

// The headless front end when asked for; else the window, or without a
// display the terminal, on a machine reset with an EGA (the terminal has no
// VGA to show).
std::unique_ptr<FrontEnd> make_front_end(const std::string& name, HostOptions& options, ScriptPlayer& player,
                                         std::string& no_display_note) {
  if (options.headless) return create_headless_host(options, player);
  std::string why;
  if (std::unique_ptr<FrontEnd> window = create_window_host(options, player, why)) return window;
  options.machine.adapter = pc::Adapter::ega;
  pc::machine().reset(options.machine);
  no_display_note =
      "no display found (" + (why.empty() ? std::string("no window") : why) +
      "); running in the terminal without a VGA (--headless runs with no window and no terminal)";
  report(name, no_display_note);
  return create_terminal_host(options, player);
}

// What the run records: the trace, the WAV file and the text screen at
// exit.
class Recordings {
 public:
  explicit Recordings(const HostOptions& options) : options_(options) {}

  // Every output is created before the program starts, so a path that
  // cannot be written stops the run before anything happens. The trace,
  // which is written straight into its file, is opened last, so that an
  // unusable path of another output leaves an earlier trace as it was.
  bool create(std::string& error) {
    if (!options_.wav_path.empty() && !wav_.open(options_.wav_path, error)) return false;
    if (!options_.screen_path.empty() && !output_writable(options_.screen_path, error)) return false;
    return options_.trace_path.empty() || trace_.open(options_.trace_path, error);
  }
  // The trace and the WAV file hear what the machine does.
  void attach(pc::Machine& machine) {
    if (!options_.trace_path.empty()) machine.observers.attach(&trace_);
    if (!options_.wav_path.empty()) machine.observers.attach(&wav_);
  }
  // Writes every recording, reporting each that fails; true when all were
  // written.
  bool write(const std::string& name, const pc::Machine& machine) {
    bool written = true;
    std::string error;
    auto failed = [&] {
      report(name, error);
      written = false;
    };
    if (!options_.trace_path.empty() && !trace_.close(error)) failed();
    if (!options_.wav_path.empty() && !wav_.finish(machine.clock.now_us(), error)) failed();
    if (!options_.screen_path.empty() && !write_whole_file(options_.screen_path, machine.text.dump(), error))
      failed();
    return written;
  }

 private:
  const HostOptions& options_;
  TraceWriter trace_;
  WavWriter wav_;
};

// Runs `program` with DOS's standard streams until it returns or ends (dos_exit,
// a closed window, the end of the key script), and returns its status;
// `stopped` says whether the host ended it (its window closed, its keys
// used up). However it ended, DOS then closes its files and frees its
// memory.
int run_on_dos(const std::string& name, int (*program)(void), bool& stopped) {
  pc::install_dos_streams();
  int status = 0;
  stopped = false;
  try {
    status = program();
  } catch (const pc::MachineStop& e) {
    status = e.status;
    stopped = true;
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    report(name, std::string("internal error: ") + e.what());
    status = internal_error_status;
  }
  std::fflush(stdout);
  pc::machine().dos.end_program();
  return status;
}

// A recording still under way ends with the program, before its screen
// goes; false when it could not be written.
bool end_recording(Capture& capture) {
  if (!capture.recording()) return true;
  std::string said, error;
  const bool ok = capture.stop(said, error);
  std::fprintf(stderr, "capture: %s\n", ok ? said.c_str() : error.c_str());
  return ok;
}

// A program that left a graphics mode set gets the start mode back through
// the video BIOS. The terminal never showed the graphics mode, so the host
// is not told: it is left as it is.
void leave_graphics_mode(pc::Machine& machine) {
  if (is_text_mode(machine.video_bios.mode)) return;
  pc::HostLink* host = machine.host;
  machine.host = nullptr;
  REGS regs{};
  regs.h.ah = video_bios::set_mode;
  regs.h.al = video_bios::text_mode;
  int86(interrupt::video_bios, &regs, &regs);
  machine.host = host;
}
}  // namespace

// Standard input, output and error closed by whoever started the program
// are opened on /dev/null: otherwise the first file opened (a recording, a
// DOS file) would take the number and receive the program's output, or
// give the terminal's keyboard its bytes.
void open_missing_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

int run_program(int argc, char** argv, int (*program)(void)) {
  return run_program(argc, argv, program, nullptr, LastScreen::keep);
}

int run_program(int argc, char** argv, int (*program)(void), const char* about) {
  return run_program(argc, argv, program, about, LastScreen::keep);
}

int run_program(int argc, char** argv, int (*program)(void), const char* about, LastScreen last_screen) {
  open_missing_standard_streams();
  // Output into a pipe whose reader has gone fails like any other write
  // and the run goes on to its end, instead of being ended by SIGPIPE with
  // its recordings unwritten.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string name = program_name(argc, argv);
  HostOptions options;
  KeyScript script;
  if (const std::optional<int> status = read_options(argc, argv, name, about, options, script))
    return *status;

  pc::Machine& machine = pc::machine();
  machine.reset(options.machine);
  if (!machine.font_error().empty()) {
    report(name, machine.font_error());
    return usage_status;
  }
  Capture capture(CaptureSettings{options.capture_dir, options.capture_gif, name});
  ScriptPlayer player(std::move(script), {}, &capture);
  std::string no_display_note;
  const std::unique_ptr<FrontEnd> host = make_front_end(name, options, player, no_display_note);

  Recordings recordings(options);
  std::string error;
  if (!recordings.create(error)) {
    host->shutdown();
    report(name, error);
    return usage_status;
  }
  machine.host = host.get();
  recordings.attach(machine);

  bool stopped = false;
  int status = run_on_dos(name, program, stopped);
  const bool captured = end_recording(capture);
  leave_graphics_mode(machine);
  machine.observers.each([&](pc::MachineObserver& o) { o.program_exit(status); });
  // The program's last words stay in the window until the user has read
  // them; a window the user closed, or a screen with nothing on it, goes.
  if (last_screen == LastScreen::keep && !stopped && is_text_mode(machine.video_bios.mode) &&
      !machine.text.blank()) {
    try {
      host->hold_last_screen(status);
    } catch (const pc::ProgramExit&) {
    }
  }
  host->shutdown();
  // The program's screens in the terminal have wiped the note: it is said
  // again below what they left.
  if (!no_display_note.empty() && ::isatty(1) == 1) report(name, no_display_note);
  machine.host = nullptr;
  machine.observers.clear();

  const bool shots_written = !player.shot_failed() && captured;
  const bool recorded = recordings.write(name, machine);
  pc::restore_host_streams();
  // A run whose recordings could not all be written does not report success.
  if (!(shots_written && recorded) && status == 0) status = usage_status;
  return status;
}

}  // namespace host
