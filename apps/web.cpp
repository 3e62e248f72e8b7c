// The web page's module: runs one program on the emulated PC in the page,
// TINTA, INSTALL, the PC at its DOS prompt or the frame player on the
// sample animation, chosen by the first argument; --free-clock may follow it (PC time runs free instead of
// paced by the browser's clock), then the machine options.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/frames/on_pc.h"
#include "editor/editor.h"
#include "host/web/web_page.h"
#include "host/web/web_runner.h"
#include "install/installer.h"
#include "pc/builtin_programs.h"
#include "pc/command_interpreter.h"

namespace {

// Where the page puts the sample animation's frames.
constexpr const char* sample_dir = "/site/sample";
constexpr int bad_input = 2;

// The sample animation at ten frames a second, as `frames play` plays it.
int play_sample(int argc, char** argv, host::WebRunOptions run) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(sample_dir, ec))
    if (entry.path().extension() == ".SNP") paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  if (paths.empty()) {
    host::page_message("the sample animation is not on this site");
    return bad_input;
  }
  frames::session = frames::Session{};
  for (const std::string& path : paths) {
    frames::FrameFile file;
    frames::FrameLayout layout;
    std::string error;
    if (!frames::read_showable_frame(path, file, layout, error)) {
      host::page_message(error);
      return bad_input;
    }
    frames::session.files.push_back(std::move(file));
    frames::session.layouts.push_back(layout);
  }
  return host::run_web_program(argc, argv, frames::play_program, run);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  const std::string program = args.size() > 1 ? args[1] : "tinta";
  host::WebRunOptions run;
  if (args.size() > 2 && std::strcmp(args[2], "--free-clock") == 0) {
    run.paced = false;
    args.erase(args.begin() + 2);
  }
  // The program's name takes the place of the module's own before the options.
  const int count = static_cast<int>(args.size()) - 1;
  char** options = args.data() + 1;
  int status = bad_input;
  if (program == "tinta") {
    status = host::run_web_program(count, options, tinta_main, run);
  } else if (program == "install") {
    status = host::run_web_program(count, options, install_main, run);
  } else if (program == "pc") {
    // The stub programs on the disks, TINTA.EXE and INSTALL.EXE, stand for
    // the editor and the installer, as in the native prompt.
    pc::add_builtin_program("TINTA", tinta_main);
    pc::add_builtin_program("INSTALL", install_main);
    status = host::run_web_program(count, options, pc::command_prompt, run);
  } else if (program == "frames") {
    status = play_sample(count, options, run);
  } else {
    host::page_message("no program \"" + program + "\" here: tinta, install, pc or frames");
  }
  host::page_program_ended(status);
  return status;
}
