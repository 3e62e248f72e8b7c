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
#include <string>
#include <utility>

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
  return run_program(argc, argv, program, nullptr);
}

int run_program(int argc, char** argv, int (*program)(void), const char* about) {
  open_missing_standard_streams();
  // Output into a pipe whose reader has gone fails like any other write
  // and the run goes on to its end, instead of being ended by SIGPIPE with
  // its recordings unwritten.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string name = program_name(argc, argv);
  HostOptions options;
  std::string error;
  if (!parse_options(argc, argv, options, error)) {
    // One line for the problem and one for where to look; the whole usage
    // would push the problem off the screen.
    std::fprintf(stderr, "%s: %s\nusage: %s [machine options]; %s --help lists them\n", name.c_str(),
                 error.c_str(), name.c_str(), name.c_str());
    return usage_status;
  }
  if (options.help || options.version) {
    const std::string text = options.help ? help_text(name.c_str(), about) : version_text(name.c_str());
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "%s: cannot write to standard output: %s\n", name.c_str(), std::strerror(errno));
      return usage_status;
    }
    return 0;
  }
  if (!outputs_distinct(options, error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return usage_status;
  }
  KeyScript script;
  if (!build_script(options, script, error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return usage_status;
  }

  if (options.desktop) {
    std::string note;
    if (!apply_desktop_drives(options.machine, data_directory(), disks_directory(), note, error)) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
      return usage_status;
    }
    if (!note.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), note.c_str());
  }

  // A free-running headless run repeats exactly: its DOS clock starts at
  // midnight, as on a PC without a battery clock, unless --time sets it.
  if (options.headless && !options.real_time && !options.machine.start_ms_of_day)
    options.machine.start_ms_of_day = 0;

  pc::Machine& machine = pc::machine();
  machine.reset(options.machine);
  if (!machine.font_error().empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), machine.font_error().c_str());
    return usage_status;
  }

  ScriptPlayer player(std::move(script));
  std::unique_ptr<FrontEnd> host;
  if (options.headless) {
    host = create_headless_host(options, player);
  } else {
    std::string why;
    host = create_window_host(options, player, why);
    if (!host) {
      // Without a display the PC has no VGA to show: an EGA in the terminal.
      options.machine.adapter = pc::Adapter::ega;
      machine.reset(options.machine);
      std::fprintf(stderr,
                   "%s: no display found (%s); running in the terminal without a VGA "
                   "(--headless runs with no window and no terminal)\n",
                   name.c_str(), why.empty() ? "no window" : why.c_str());
      host = create_terminal_host(options, player);
    }
  }

  // Every output is created before the program starts, so a path that
  // cannot be written stops the run before anything happens. The trace,
  // which is written straight into its file, is opened last, so that an
  // unusable path of another output leaves an earlier trace as it was.
  TraceWriter trace;
  WavWriter wav;
  bool outputs_ok = true;
  if (!options.wav_path.empty() && !wav.open(options.wav_path, error)) outputs_ok = false;
  if (outputs_ok && !options.screen_path.empty() && !output_writable(options.screen_path, error))
    outputs_ok = false;
  if (outputs_ok && !options.trace_path.empty() && !trace.open(options.trace_path, error)) outputs_ok = false;
  if (!outputs_ok) {
    host->shutdown();
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return usage_status;
  }

  machine.host = host.get();
  if (!options.trace_path.empty()) machine.observers.attach(&trace);
  if (!options.wav_path.empty()) machine.observers.attach(&wav);

  pc::install_dos_streams();
  int status = 0;
  try {
    status = program();
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", name.c_str(), e.what());
    status = internal_error_status;
  }
  std::fflush(stdout);
  // However the program ended, DOS closes its files and frees its memory.
  machine.dos.end_program();

  // A program that left a graphics mode set gets the start mode back. The
  // terminal never showed the graphics mode, so it is left as it is.
  if (!is_text_mode(machine.video_bios.mode)) {
    machine.host = nullptr;
    REGS regs{};
    regs.x.ax = 0x0003;
    int86(0x10, &regs, &regs);
    machine.host = host.get();
  }

  machine.observers.each([&](pc::MachineObserver& o) { o.program_exit(status); });
  host->shutdown();
  machine.host = nullptr;
  machine.observers.clear();

  bool written = !player.shot_failed();
  if (!options.trace_path.empty() && !trace.close(error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    written = false;
  }
  if (!options.wav_path.empty() && !wav.finish(machine.clock.now_us(), error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    written = false;
  }
  if (!options.screen_path.empty() && !write_whole_file(options.screen_path, machine.text.dump(), error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    written = false;
  }
  pc::restore_host_streams();
  // A run whose recordings could not all be written does not report success.
  if (!written && status == 0) status = usage_status;
  return status;
}

}  // namespace host
