// The frame tool: makes frame files from pictures, describes them, and
// calls, shows and plays them on the emulated PC.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "apps/frame_files/frame_check.h"
#include "apps/frame_files/frame_file.h"
#include "apps/frames/arguments.h"
#include "apps/frames/encoder.h"
#include "apps/frames/on_pc.h"
#include "apps/frames/picture.h"
#include "apps/frames/sample.h"
#include "frame/frame_display.h"
#include "host/output_target.h"
#include "host/runner.h"
#include "host/shown_text.h"
#include "host/version.h"

namespace {

using namespace frames;

// Exit statuses: a bad file or a bad command line.
constexpr int bad_input = 2;

const char usage[] =
    "frames: Reelsmith's animation frames (.SNP) made, described, shown and played.\n"
    "usage: frames encode IN.png OUT.SNP [--mode 0|1] [--delta-from PREV.png]\n"
    "       frames info FILE...\n"
    "       frames call FILE CODE [FILE CODE]... [machine options]\n"
    "       frames show FILE [FILE...] [machine options]\n"
    "       frames play FILE... [--fps N] [machine options]\n"
    "       frames sample DIR [--png]\n"
    "  encode: a 640x480 (mode record 1) or 640x350 (mode record 0) picture of at\n"
    "          most 16 colours becomes a full frame, or with --delta-from a delta\n"
    "          frame of the changes from PREV.png\n"
    "  info:   the header words, tags, queries 0 to 9, kind, plane size and palette\n"
    "  call:   calls the frame display module with each FILE and CODE in turn,\n"
    "          prints \"CODE RESULT\" for each, then waits for a key; FILE@N hands\n"
    "          the module the file from byte N on (a delta frame's delta part)\n"
    "  show:   draws each file in turn, the next on a key; Esc or q ends\n"
    "  play:   plays the files, all of one size, over and over at N frames a\n"
    "          second (default 10); Space pauses, Esc or q ends\n"
    "  sample: writes the sample animation SHOT_000.SNP to SHOT_026.SNP into DIR\n"
    "          (with --png each picture as SHOT_nnn.PNG too)\n"
    "Codes and numbers are decimal or 0x-hexadecimal. The machine options\n"
    "(--headless, --keys FILE, --type TEXT, --trace FILE, ...; frames call\n"
    "--machine-help lists them) go anywhere after the subcommand. In the window\n"
    "Alt+Enter switches to full screen and back; closing the window ends the\n"
    "program.\n"
    "frames --version shows the version.\n";

// The usage line of one subcommand, as the usage gives it; the whole usage
// for none or an unknown one.
std::string usage_of(const std::string& command) {
  const std::string text = usage;
  for (size_t line = text.find('\n'); line != std::string::npos; line = text.find('\n', line + 1)) {
    const size_t start = line + 1;
    const size_t end = text.find('\n', start);
    const std::string one = text.substr(start, end == std::string::npos ? end : end - start);
    const size_t name = one.find("frames " + command + " ");
    if (!command.empty() && name != std::string::npos && name <= 7)
      return "usage: " + one.substr(name) + "\n";
  }
  return text.substr(text.find('\n') + 1);
}

// The command being run, for the usage line after a problem.
std::string current_command;

// A problem with the command line: one line for it and the subcommand's
// usage line (the whole usage when there is no subcommand).
int usage_error(const std::string& problem) {
  std::fprintf(stderr, "frames: %s\n%s", problem.c_str(), usage_of(current_command).c_str());
  return bad_input;
}

int file_error(const std::string& problem) {
  std::fprintf(stderr, "frames: %s\n", problem.c_str());
  return bad_input;
}

// Whether args[i] is the option `name`, given as NAME VALUE or NAME=VALUE:
// then its value (empty when none follows) is in `value`, and `i` is on the
// option's last argument.
bool option_value(const std::vector<std::string>& args, size_t& i, const std::string& name,
                  std::string& value) {
  const std::string& a = args[i];
  if (a == name) {
    value = i + 1 < args.size() ? args[++i] : "";
    return true;
  }
  if (a.rfind(name + "=", 0) == 0) {
    value = a.substr(name.size() + 1);
    return true;
  }
  return false;
}

// Runs `program` on the PC with the machine options.
int run_on_pc(const std::vector<std::string>& machine, int (*program)(void)) {
  std::vector<std::string> all = {"frames"};
  all.insert(all.end(), machine.begin(), machine.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  return host::run_program(static_cast<int>(all.size()), argv.data(), program);
}

// Reads and checks frame files for show and play.
bool load_checked(const std::vector<std::string>& paths, int& status) {
  for (const std::string& path : paths) {
    FrameFile file;
    FrameLayout layout;
    std::string error;
    if (!read_showable_frame(path, file, layout, error)) {
      status = file_error(error);
      return false;
    }
    session.files.push_back(std::move(file));
    session.layouts.push_back(layout);
  }
  return true;
}

int encode(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string previous_path;
  int mode = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    if (option_value(args, i, "--mode", value)) {
      uint32_t m = 0;
      if (!parse_number(value, 1, m))
        return usage_error("--mode takes 0 or 1, not \"" + host::shown_text(value) + "\"");
      mode = static_cast<int>(m);
    } else if (option_value(args, i, "--delta-from", previous_path)) {
      if (previous_path.empty()) return usage_error("--delta-from needs a picture");
    } else if (a.rfind("--", 0) == 0) {
      return usage_error("unknown option \"" + host::shown_text(a) + "\" for encode");
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return usage_error("encode takes a picture and a frame file");
  const std::string& in = positional[0];
  const std::string& out = positional[1];
  for (const std::string& input : {in, previous_path}) {
    if (!input.empty() && host::same_file(out, input))
      return file_error(out + " is the same file as " + input + ", which the frame would replace");
  }

  std::string error;
  SourcePicture source;
  if (!read_picture(in, source, error)) return file_error(error);
  const int record = mode_record_of(source.width, source.height);
  if (record < 0)
    return file_error(in + " is " + std::to_string(source.width) + "x" + std::to_string(source.height) +
                      "; a frame is 640x480 (mode record 1) or 640x350 (mode record 0)");
  if (mode >= 0 && mode != record)
    return file_error(in + " is " + std::to_string(source.width) + "x" + std::to_string(source.height) +
                      ", not the " + std::to_string(frame::picture_width) + "x" +
                      std::to_string(frame::lines_of_mode[mode]) + " of mode record " + std::to_string(mode));
  Picture16 picture;
  std::vector<uint8_t> bytes;
  if (previous_path.empty()) {
    if (!number_colours(source, picture, error)) return file_error(error);
    bytes = encode_full_frame(picture);
  } else {
    SourcePicture previous_source;
    Picture16 previous;
    if (!read_picture(previous_path, previous_source, error)) return file_error(error);
    if (previous_source.width != source.width || previous_source.height != source.height)
      return file_error(previous_path + " is " + std::to_string(previous_source.width) + "x" +
                        std::to_string(previous_source.height) + ", not the size of " + in);
    if (!number_colours(previous_source, previous, error)) return file_error(error);
    if (!number_colours_like(source, previous_source, previous, picture, error)) return file_error(error);
    bytes = encode_delta_frame(previous, picture);
  }
  if (!write_frame_file(out, bytes, error)) return file_error(error);
  std::printf("%s: %s frame, %zu bytes\n", out.c_str(), previous_path.empty() ? "full" : "delta",
              bytes.size());
  return 0;
}

// Prints what the file holds; false with the reason in `problem`, and
// nothing printed, when it is not a frame.
bool print_info(const FrameFile& file, std::string& problem) {
  FrameLayout layout;
  if (!check_frame(file.bytes, layout, problem)) return false;
  std::printf("%s: %zu bytes\n", file.path.c_str(), file.bytes.size());
  std::printf("  header words: %u %u\n", layout.header_word[0], layout.header_word[1]);
  std::printf("  tags (%u):", layout.tag_count);
  for (const TagEntry& t : layout.tags) {
    if (t.one_word)
      std::printf(" 0x%X", t.number);
    else
      std::printf(" 0x%X=%u", t.number, t.value);
  }
  std::printf("\n");
  // The module's own answers, from a state of its own for this file.
  frame_display_reset();
  std::printf("  queries 0-9:");
  for (uint16_t code = frame::query_header_word0; code <= frame::query_plane_size; ++code)
    std::printf(" %u", frame_display(file.far(), code));
  std::printf("\n");
  std::printf("  %s frame: mode record %u (video mode %02Xh, %dx%d), plane%s %u",
              layout.kind == frame::kind_full ? "full" : "delta", layout.mode_record,
              frame::video_mode_of[layout.mode_record], frame::picture_width,
              frame::lines_of_mode[layout.mode_record], layout.planes > 1 ? "s" : "", layout.first_plane);
  if (layout.planes > 1) std::printf(" to %u", layout.first_plane + layout.planes - 1);
  std::printf(", plane size %u, %s at byte %u\n", layout.plane_size,
              layout.kind == frame::kind_full ? "planes" : "delta frame", layout.plane_data);
  const uint8_t* palette = nullptr;
  if (palette_bytes_of(file.bytes, layout, palette)) {
    std::printf("  palette at byte %u:", layout.palette);
    for (int c = 0; c < frame::colours; ++c)
      std::printf(" %d=%u,%u,%u", c, palette[3 * c], palette[3 * c + 1], palette[3 * c + 2]);
    std::printf("\n");
  } else {
    std::printf("  no palette\n");
  }
  return true;
}

int info(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("info takes one or more frame files");
  int status = 0;
  for (const std::string& path : args) {
    if (path.rfind("--", 0) == 0)
      return usage_error("unknown option \"" + host::shown_text(path) + "\" for info");
    FrameFile file;
    std::string error, problem;
    if (!read_frame_file(path, file, error)) {
      status = file_error(error);
      continue;
    }
    if (!print_info(file, problem)) status = file_error(path + " is not a frame: " + problem);
  }
  std::fflush(stdout);
  return status;
}

int call(const std::vector<std::string>& args) {
  std::vector<std::string> own, machine;
  std::string error;
  if (!split_machine_options(args, {}, own, machine, error)) return usage_error(error);
  if (own.empty() || own.size() % 2 != 0) return usage_error("call takes pairs of a frame file and a code");
  std::map<std::string, size_t> read;
  for (size_t i = 0; i < own.size(); i += 2) {
    std::string path = own[i];
    uint32_t offset = 0, code = 0;
    const size_t at = path.rfind('@');
    struct stat st {};
    if (at != std::string::npos && ::stat(path.c_str(), &st) != 0 &&
        parse_number(path.substr(at + 1), 0xFFFFFFFFu, offset)) {
      // FILE@N: the file from byte N on (unless FILE@N itself is a file).
      path.resize(at);
    }
    if (!parse_number(own[i + 1], 0xFFFF, code))
      return usage_error("\"" + own[i + 1] + "\" is not a code from 0 to 65535");
    auto found = read.find(path);
    if (found == read.end()) {
      FrameFile file;
      if (!read_frame_file(path, file, error)) return file_error(error);
      found = read.emplace(path, session.files.size()).first;
      session.files.push_back(std::move(file));
    }
    if (offset > session.files[found->second].bytes.size())
      return file_error(path + " has " + std::to_string(session.files[found->second].bytes.size()) +
                        " bytes; byte " + std::to_string(offset) + " lies past its end");
    session.calls.push_back({found->second, offset, static_cast<uint16_t>(code)});
  }
  return run_on_pc(machine, call_program);
}

int show(const std::vector<std::string>& args) {
  std::vector<std::string> own, machine;
  std::string error;
  if (!split_machine_options(args, {}, own, machine, error)) return usage_error(error);
  if (own.empty()) return usage_error("show takes one or more frame files");
  int status = 0;
  if (!load_checked(own, status)) return status;
  return run_on_pc(machine, show_program);
}

int play(const std::vector<std::string>& args) {
  std::vector<std::string> own, machine, paths;
  std::string error;
  if (!split_machine_options(args, {"--fps"}, own, machine, error)) return usage_error(error);
  for (size_t i = 0; i < own.size(); ++i) {
    std::string value;
    if (option_value(own, i, "--fps", value)) {
      uint32_t fps = 0;
      if (!parse_number(value, 1000, fps) || fps == 0)
        return usage_error("--fps takes a rate from 1 to 1000, not \"" + host::shown_text(value) + "\"");
      session.fps = static_cast<int>(fps);
    } else {
      paths.push_back(own[i]);
    }
  }
  if (paths.empty()) return usage_error("play takes one or more frame files");
  int status = 0;
  if (!load_checked(paths, status)) return status;
  // The sequence plays in the mode of its first frame; a frame of the other
  // size would be drawn over part of the screen only.
  const uint16_t record = session.layouts[0].mode_record;
  for (size_t i = 1; i < paths.size(); ++i) {
    if (session.layouts[i].mode_record != record)
      return file_error(paths[i] + " is a " + std::to_string(frame::picture_width) + "x" +
                        std::to_string(frame::lines_of_mode[session.layouts[i].mode_record]) + " frame and " +
                        paths[0] + " a " + std::to_string(frame::picture_width) + "x" +
                        std::to_string(frame::lines_of_mode[record]) +
                        " one: play takes frames of one size (show takes both)");
  }
  return run_on_pc(machine, play_program);
}

int sample(const std::vector<std::string>& args) {
  std::string dir;
  bool pictures = false;
  for (const std::string& a : args) {
    if (a == "--png")
      pictures = true;
    else if (a.rfind("--", 0) == 0 || !dir.empty())
      return usage_error("sample takes a directory and --png");
    else
      dir = a;
  }
  if (dir.empty()) return usage_error("sample takes a directory");
  std::string error;
  if (!write_sample(dir, pictures, error)) return file_error(error);
  return 0;
}

int run(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 1 ? 2 : argc), argv + argc);
  const std::string command = argc > 1 ? argv[1] : "";
  // Help and the version, wherever they stand, before anything else.
  for (const std::string& a : std::vector<std::string>(argv + (argc > 1 ? 1 : argc), argv + argc)) {
    if (a == "--machine-help") {
      char name[] = "frames";
      char help[] = "--help";
      char* help_argv[] = {name, help, nullptr};
      return host::run_program(2, help_argv, call_program);
    }
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (a == "--version") {
      std::fputs(host::version_text("frames").c_str(), stdout);
      return 0;
    }
  }
  current_command = command;
  if (command == "encode") return encode(args);
  if (command == "info") return info(args);
  if (command == "call") return call(args);
  if (command == "show") return show(args);
  if (command == "play") return play(args);
  if (command == "sample") return sample(args);
  if (command == "help") {
    std::fputs(usage, stdout);
    return 0;
  }
  current_command.clear();
  return usage_error(command.empty() ? "no subcommand" : "unknown subcommand \"" + command + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  // Over the file-size limit a write fails and is reported, instead of
  // ending the tool with its output half-made.
  std::signal(SIGXFSZ, SIG_IGN);
  int status = bad_input;
  try {
    status = run(argc, argv);
  } catch (const std::bad_alloc&) {
    // More files than memory holds: a message, not an abort.
    std::fflush(stdout);
    std::fprintf(stderr, "frames: out of memory for the files given\n");
    return bad_input;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "frames: %s\n", e.what());
    return bad_input;
  }
  // What went to standard output reached it, or the run failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "frames: cannot write to standard output: %s\n", std::strerror(errno));
    return bad_input;
  }
  return status;
}
