// The runner of the web build: options, machine reset, the web host, the
// trace, the program inside its exit handler, and the screen and streams
// put back afterwards.
#include "host/web/web_runner.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "host/key_script.h"
#include "host/options.h"
#include "host/script_player.h"
#include "host/trace.h"
#include "host/video_mode.h"
#include "host/web/web_host.h"
#include "host/web/web_page.h"
#include "pc/dos_process.h"
#include "pc/dos_regs.h"
#include "pc/dos_stdio.h"
#include "pc/machine.h"

namespace host {
namespace {

// The status a program gets when the host itself fails under it.
constexpr int internal_error_status = 3;
// The status of a run whose options or key script are unusable.
constexpr int usage_status = 2;

bool build_script(const HostOptions& options, KeyScript& script, std::string& error) {
  for (const KeyInput& in : options.key_inputs) {
    const bool ok =
        in.from_file ? load_key_script(in.text, script, error) : parse_key_script(in.text, script, error);
    if (!ok) {
      error = (in.from_file ? "the key script: " : "the keys to type: ") + error;
      return false;
    }
  }
  return true;
}

int refused(const std::string& error) {
  std::fprintf(stderr, "%s\n", error.c_str());
  page_message(error);
  return usage_status;
}

}  // namespace

int run_web_program(int argc, char** argv, int (*program)(void), WebRunOptions run) {
  // The web C library starts with a file mode mask that masks everything,
  // which would leave every new file unreadable; a user's session has 022.
  ::umask(022);
  HostOptions options;
  std::string error;
  if (!parse_options(argc, argv, options, error)) return refused(error);
  KeyScript script;
  if (!build_script(options, script, error)) return refused(error);

  pc::Machine& machine = pc::machine();
  // Free-running, the DOS clock starts at midnight, as a headless run's,
  // unless --time sets it.
  if (!run.paced && !options.machine.start_ms_of_day) options.machine.start_ms_of_day = 0;
  machine.reset(options.machine);
  if (!machine.font_error().empty()) return refused(machine.font_error());

  ScriptPlayer player(std::move(script));
  WebHost host(player, run.paced);
  TraceWriter trace;
  if (!options.trace_path.empty() && !trace.open(options.trace_path, error)) return refused(error);

  machine.host = &host;
  if (!options.trace_path.empty()) machine.observers.attach(&trace);
  host.attach();

  pc::install_dos_streams();
  int status = 0;
  try {
    status = program();
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    page_message(std::string("internal error: ") + e.what());
    status = internal_error_status;
  }
  std::fflush(stdout);
  // However the program ended, DOS closes its files and frees its memory.
  machine.dos.end_program();

  // A program that left a graphics mode set gets the start mode back.
  if (!is_text_mode(machine.video_bios.mode)) {
    machine.host = nullptr;
    REGS regs{};
    regs.x.ax = 0x0003;
    int86(0x10, &regs, &regs);
    machine.host = &host;
  }

  machine.observers.each([&](pc::MachineObserver& o) { o.program_exit(status); });
  host.shutdown();
  machine.host = nullptr;
  machine.observers.clear();
  if (!options.trace_path.empty() && !trace.close(error)) page_message(error);
  pc::restore_host_streams();
  return status;
}

}  // namespace host
