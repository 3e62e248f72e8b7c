// The frame tool: makes frame files from pictures, describes them, and
// calls, shows and plays them on the emulated PC.
#include <sys/stat.h>

#include <algorithm>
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
#include "apps/frames/colour_reduction.h"
#include "apps/frames/encoder.h"
#include "apps/frames/export.h"
#include "apps/frames/import.h"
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

// usage_of searches this text, so its layout matters: a title line first, then each subcommand as
// "frames NAME " starting at column 7, with its further options on lines of 21 spaces and a "[". A
// line indented otherwise is not found or not taken along.
const char usage[] =
    "frames: Reelsmith's animation frames (.SNP) made, described, shown and played.\n"
    "usage: frames encode IN.png OUT.SNP [--mode 0|1] [--delta-from PREV.png]\n"
    "                     [--colours N [--dither]]\n"
    "       frames info FILE...\n"
    "       frames call FILE CODE [FILE CODE]... [machine options]\n"
    "       frames show FILE [FILE...] [machine options]\n"
    "       frames play FILE... [--fps N] [machine options]\n"
    "       frames sample DIR [--png]\n"
    "       frames export OUT.gif|OUT.webp FILE... [--fps N] [--loop N]\n"
    "       frames import IN.gif|IN.webp|IN.png... DIR [--mode 0|1]\n"
    "                     [--colours N [--dither]]\n"
    "  encode: a 640x480 (mode record 1) or 640x350 (mode record 0) picture of at\n"
    "          most 16 colours becomes a full frame, or with --delta-from a delta\n"
    "          frame of the changes from PREV.png; with --colours N a picture of\n"
    "          more colours is reduced to N (2 to 16), dithered with --dither\n"
    "  info:   the header words, tags, queries 0 to 9, kind, plane size and palette\n"
    "  call:   calls the frame display module with each FILE and CODE in turn,\n"
    "          prints \"CODE RESULT\" for each, then waits for a key; FILE@N hands\n"
    "          the module the file from byte N on (a delta frame's delta part)\n"
    "  show:   draws each file in turn, the next on a key; Esc or q ends\n"
    "  play:   plays the files, all of one size, over and over at N frames a\n"
    "          second (default 10); Space pauses, Esc or q ends\n"
    "  sample: writes the sample animation SHOT_000.SNP to SHOT_026.SNP into DIR\n"
    "          (with --png each picture as SHOT_nnn.PNG too)\n"
    "  export: the files, all of one size, played once as play shows them, into\n"
    "          an animated GIF or a lossless animated WebP at N pictures a second\n"
    "          (1 to 50, default 10), played N times (default 0: for ever);\n"
    "          640x350 frames are shown 640x480, as a monitor showed them\n"
    "  import: every picture of the animations (or each PNG), fitted into 640x480\n"
    "          (or 640x350 with --mode 0) with borders, becomes DIR/SHOT_000.SNP,\n"
    "          ...: a full frame where the palette changes, a delta frame where\n"
    "          only pixels do; pictures of more than N colours (default 16) are\n"
    "          reduced, dithered with --dither\n"
    "Codes and numbers are decimal or 0x-hexadecimal. The machine options\n"
    "(--headless, --keys FILE, --type TEXT, --trace FILE, ...; frames call\n"
    "--machine-help lists them) go anywhere after the subcommand. In the window\n"
    "Alt+Enter switches to full screen and back, Ctrl+F5 takes a picture and\n"
    "Ctrl+F6 starts or stops a recording (into --capture-dir), and\n"
    "closing the window ends the program.\n"
    "frames --version shows the version.\n";

// The usage line of one subcommand, as the usage gives it; the whole usage
// for none or an unknown one.
std::string usage_of(const std::string& command) {
  const std::string text = usage;
  // Starting at the first line break passes over the title line.
  for (size_t line = text.find('\n'); line != std::string::npos; line = text.find('\n', line + 1)) {
    const size_t start = line + 1;
    const size_t end = text.find('\n', start);
    const std::string one = text.substr(start, end == std::string::npos ? end : end - start);
    // The space after the name keeps a longer name from matching, and the limit of 7 below admits
    // only a name right after "usage: " or its indent, not a mention further along a line.
    const size_t name = one.find("frames " + command + " ");
    if (!command.empty() && name != std::string::npos && name <= 7) {
      // With the lines that go on with its options.
      std::string found = "usage: " + one.substr(name) + "\n";
      // `next` is the line break before the line looked at, so its 21 spaces start at next + 1 and
      // the bracket stands at next + 22. For encode this adds the line with --colours; the line
      // after it has only 7 spaces and ends the loop.
      for (size_t next = end; next != std::string::npos &&
                              text.compare(next + 1, 21, std::string(21, ' ')) == 0 && text[next + 22] == '[';
           next = text.find('\n', next + 1))
        found += text.substr(next + 1, text.find('\n', next + 1) - next);
      return found;
    }
  }
  // The whole usage without its title line, as the problem has already been printed under the
  // tool's name.
  return text.substr(text.find('\n') + 1);
}

// The command being run, for the usage line after a problem.
std::string current_command;

// A problem with the command line: one line for it and the subcommand's
// usage line (the whole usage when there is no subcommand).
int usage_error(const std::string& problem) {
  // Relies on `run` having set current_command before it calls the subcommand; while that is empty
  // the whole usage is printed.
  std::fprintf(stderr, "frames: %s\n%s", problem.c_str(), usage_of(current_command).c_str());
  return bad_input;
}

// For problems with files, where the usage would not help. The returned status lets callers report
// and leave in one statement, or keep it and go on.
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
    // Moving `i` keeps the caller's loop from taking the value for a file name. The next argument
    // is taken as it stands, even if it starts with "--".
    value = i + 1 < args.size() ? args[++i] : "";
    return true;
  }
  // "--fps=12" gives "12" and "--fps=" an empty value. The "=" is part of the comparison, so a
  // longer option that merely begins with the name does not match.
  if (a.rfind(name + "=", 0) == 0) {
    value = a.substr(name.size() + 1);
    return true;
  }
  return false;
}

// Runs `program` on the PC with the machine options.
int run_on_pc(const std::vector<std::string>& machine, int (*program)(void)) {
  // `all` is complete before pointers into it are taken, because a growing vector may move its
  // strings. It stays alive until run_program returns, and the closing null pointer is not counted
  // in the number passed.
  std::vector<std::string> all = {"frames"};
  all.insert(all.end(), machine.begin(), machine.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  return host::run_program(static_cast<int>(all.size()), argv.data(), program);
}

// Reads and checks frame files for show and play.
bool load_checked(const std::vector<std::string>& paths, int& status) {
  // Stops at the first bad file, with the message printed and `status` set. Files and layouts are
  // added in pairs, so one index serves for both.
  for (const std::string& path : paths) {
    FrameFile file;
    FrameLayout layout;
    std::string error;
    if (!read_showable_frame(path, file, layout, error)) {
      status = file_error(error);
      return false;
    }
    // Moving the file does not upset its layout, which holds offsets and values but no pointers
    // into the bytes.
    session.files.push_back(std::move(file));
    session.layouts.push_back(layout);
  }
  return true;
}

// `colours` changes only on success, so a caller's default outlives a refused value.
bool parse_colours(const std::string& value, int& colours) {
  uint32_t n = 0;
  if (!parse_number(value, frame::colours, n) || n < fewest_reduced_colours) return false;
  colours = static_cast<int>(n);
  return true;
}

pc::Picture rgb_picture(const SourcePicture& source) { return {source.width, source.height, source.rgb}; }

// How many colours `source` has, counting to at most `most` + 1.
size_t colour_count(const SourcePicture& source, size_t most) {
  // A plain list is enough because the search stops once it holds `most` + 1 colours: with `most`
  // 16, a photograph gives 17, which callers need only compare with 16.
  std::vector<uint32_t> seen;
  for (uint32_t p : source.rgb) {
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
    seen.push_back(p);
    if (seen.size() > most) break;
  }
  return seen.size();
}

// The picture numbered into a frame's colours, and with `previous_source`
// the picture before it too, as the delta frame needs them. Without
// --colours (`colours` 0) the colours are kept exactly or the picture is
// refused; with it a picture of more than `colours` is reduced by
// libimagequant: a full frame's picture to a palette chosen for it, a
// delta frame's onto the palette of the frame before, as `encode` of that
// picture made it (its own colours when it had few enough, else reduced).
bool number_or_reduce(const SourcePicture& source, const SourcePicture* previous_source, int colours,
                      bool dither, Picture16& picture, Picture16* previous, std::string& error) {
  const size_t most = static_cast<size_t>(colours);
  // The picture that decides the palette: for a delta frame the one before, since both must use
  // the same colour numbers.
  const SourcePicture& palette_source = previous_source ? *previous_source : source;
  // Without --colours nothing is counted, and `most`, then 0, is not used.
  const bool few = colours == 0 || colour_count(palette_source, most) <= most;
  std::string exact_error;
  // For a delta frame both steps must succeed: the previous picture is numbered first, then the
  // new one by the same numbers. The order matters, as the second step reads what the first one
  // wrote.
  const bool exact = previous_source
                         ? number_colours(*previous_source, *previous, exact_error) &&
                               number_colours_like(source, *previous_source, *previous, picture, exact_error)
                         : number_colours(source, picture, exact_error);
  // An exact numbering is not enough by itself: with --colours 8 a picture of 12 colours can be
  // numbered exactly but must still be reduced.
  if (exact && few) return true;
  if (colours == 0) {
    error = exact_error;
    // The hint depends on the wording of the message from the numbering; if that text changes,
    // this search must change with it.
    if (error.find("more than 16") != std::string::npos) error += " (--colours 16 reduces them)";
    return false;
  }
  ColourReduction reduction(colours);
  const pc::Picture base = rgb_picture(palette_source);
  if (previous_source && few) {
    // The frame before keeps its own colours; the picture is mapped onto them.
    std::string ignored;
    number_colours(*previous_source, *previous, ignored);
    std::vector<uint8_t> numbers;
    // Collects each number the previous picture uses once, so that only colours really present
    // there are fixed, not unused palette entries.
    for (uint8_t n : previous->pixels)
      if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    reduction.fix(previous->palette, numbers);
  }
  // The palette is chosen from `base` alone. For a delta frame that is the previous picture, so
  // colours found only in the new one have no say in it.
  if (!reduction.add(base, error) || !reduction.choose(error)) return false;
  // When the previous picture was itself reduced, it is mapped with the same palette as the new
  // one, so that the two can be compared number by number. When it had few enough colours it is
  // already numbered above.
  if (previous_source && !few && !reduction.map(base, dither, *previous, error)) return false;
  return reduction.map(rgb_picture(source), dither, picture, error);
}

int encode(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string previous_path;
  // -1 means that --mode was not given, as 0 is a mode record of its own.
  int mode = -1;
  int colours = 0;
  bool dither = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    if (option_value(args, i, "--mode", value)) {
      uint32_t m = 0;
      if (!parse_number(value, 1, m))
        return usage_error("--mode takes 0 or 1, not \"" + host::shown_text(value) + "\"");
      mode = static_cast<int>(m);
    } else if (option_value(args, i, "--colours", value)) {
      if (!parse_colours(value, colours))
        return usage_error("--colours takes a number from 2 to 16, not \"" + host::shown_text(value) + "\"");
    } else if (a == "--dither") {
      dither = true;
    } else if (option_value(args, i, "--delta-from", previous_path)) {
      // An empty value covers both the option as last argument and "--delta-from=". It must be
      // refused, because an empty path means a full frame further down.
      if (previous_path.empty()) return usage_error("--delta-from needs a picture");
    } else if (a.rfind("--", 0) == 0) {
      return usage_error("unknown option \"" + host::shown_text(a) + "\" for encode");
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return usage_error("encode takes a picture and a frame file");
  if (dither && colours == 0) return usage_error("--dither goes with --colours N");
  const std::string& in = positional[0];
  const std::string& out = positional[1];
  // Both inputs are compared with the output before anything is read, so that the result cannot
  // overwrite a source picture. Without --delta-from the second path is empty and is passed over.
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
  // The picture's size decides the mode record; --mode only confirms it. A 640x480 picture with
  // --mode 0 is refused, not scaled.
  if (mode >= 0 && mode != record)
    return file_error(in + " is " + std::to_string(source.width) + "x" + std::to_string(source.height) +
                      ", not the " + std::to_string(frame::picture_width) + "x" +
                      std::to_string(frame::lines_of_mode[mode]) + " of mode record " + std::to_string(mode));
  Picture16 picture;
  std::vector<uint8_t> bytes;
  if (previous_path.empty()) {
    if (!number_or_reduce(source, nullptr, colours, dither, picture, nullptr, error))
      return file_error(error);
    bytes = encode_full_frame(picture);
  } else {
    SourcePicture previous_source;
    Picture16 previous;
    if (!read_picture(previous_path, previous_source, error)) return file_error(error);
    // The delta is made between two pictures of the same size, so this must hold before they are
    // numbered and encoded.
    if (previous_source.width != source.width || previous_source.height != source.height)
      return file_error(previous_path + " is " + std::to_string(previous_source.width) + "x" +
                        std::to_string(previous_source.height) + ", not the size of " + in);
    if (!number_or_reduce(source, &previous_source, colours, dither, picture, &previous, error))
      return file_error(error);
    bytes = encode_delta_frame(previous, picture);
  }
  // The first write to the output, after every check, so a bad picture leaves an existing file
  // there untouched.
  if (!write_frame_file(out, bytes, error)) return file_error(error);
  std::printf("%s: %s frame, %zu bytes\n", out.c_str(), previous_path.empty() ? "full" : "delta",
              bytes.size());
  return 0;
}

// Prints what the file holds; false with the reason in `problem`, and
// nothing printed, when it is not a frame.
bool print_info(const FrameFile& file, std::string& problem) {
  FrameLayout layout;
  // The whole check runs before the first line is printed, which is what keeps a bad file from
  // leaving half a description.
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
  // The queries get the file from its first byte for a delta frame too, as its header stands
  // there.
  for (uint16_t code = frame::query_header_word0; code <= frame::query_plane_size; ++code)
    std::printf(" %u", frame_display(file.far(), code));
  std::printf("\n");
  std::printf("  %s frame: mode record %u (video mode %02Xh, %dx%d), plane%s %u",
              layout.kind == frame::kind_full ? "full" : "delta", layout.mode_record,
              frame::video_mode_of[layout.mode_record], frame::picture_width,
              frame::lines_of_mode[layout.mode_record], layout.planes > 1 ? "s" : "", layout.first_plane);
  // The last plane is first + count - 1: four planes from plane 0 print as "0 to 3". A single
  // plane has no range.
  if (layout.planes > 1) std::printf(" to %u", layout.first_plane + layout.planes - 1);
  std::printf(", plane size %u, %s at byte %u\n", layout.plane_size,
              layout.kind == frame::kind_full ? "planes" : "delta frame", layout.plane_data);
  const uint8_t* palette = nullptr;
  if (palette_bytes_of(file.bytes, layout, palette)) {
    std::printf("  palette at byte %u:", layout.palette);
    // Each colour takes three bytes in a row, so colour 5 stands at bytes 15, 16 and 17 of the
    // palette.
    for (int c = 0; c < frame::colours; ++c)
      std::printf(" %d=%u,%u,%u", c, palette[3 * c], palette[3 * c + 1], palette[3 * c + 2]);
    std::printf("\n");
  } else {
    std::printf("  no palette\n");
  }
  return true;
}

// A bad file does not stop the listing: its message is printed, the next file is read, and the
// status stays at the failure even if later files are good. An unknown option ends the run when it
// is reached, after the files before it have been described.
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

// Files are only read here, not checked as frames, so the module can be called with a file that
// check_frame would refuse. The PC starts after all pairs have been taken in; a bad pair therefore
// means that no call is made.
int call(const std::vector<std::string>& args) {
  std::vector<std::string> own, machine;
  std::string error;
  if (!split_machine_options(args, {}, own, machine, error)) return usage_error(error);
  if (own.empty() || own.size() % 2 != 0) return usage_error("call takes pairs of a frame file and a code");
  // From path to index in session.files, so that a file named in several pairs is read once and
  // its calls share the same bytes.
  std::map<std::string, size_t> read;
  for (size_t i = 0; i < own.size(); i += 2) {
    std::string path = own[i];
    uint32_t offset = 0, code = 0;
    const size_t at = path.rfind('@');
    struct stat st {};
    // The last "@" counts. "A.SNP@100" gives the file A.SNP and offset 100, provided that no file
    // has the full name; when no number follows the "@", the whole argument stays the path.
    if (at != std::string::npos && ::stat(path.c_str(), &st) != 0 &&
        parse_number(path.substr(at + 1), 0xFFFFFFFFu, offset)) {
      // FILE@N: the file from byte N on (unless FILE@N itself is a file).
      path.resize(at);
    }
    if (!parse_number(own[i + 1], 0xFFFF, code))
      return usage_error("\"" + own[i + 1] + "\" is not a code from 0 to 65535");
    // Looked up after the offset has been cut off, so FILE and FILE@N find the same entry.
    auto found = read.find(path);
    if (found == read.end()) {
      FrameFile file;
      if (!read_frame_file(path, file, error)) return file_error(error);
      found = read.emplace(path, session.files.size()).first;
      session.files.push_back(std::move(file));
    }
    // An offset equal to the size is let through and leaves no bytes to hand over; only a larger
    // one is refused.
    if (offset > session.files[found->second].bytes.size())
      return file_error(path + " has " + std::to_string(session.files[found->second].bytes.size()) +
                        " bytes; byte " + std::to_string(offset) + " lies past its end");
    // Holds an index, not a pointer, because session.files may still grow and move its elements.
    // The code was limited to 0xFFFF above, so the cast loses nothing.
    session.calls.push_back({found->second, offset, static_cast<uint16_t>(code)});
  }
  return run_on_pc(machine, call_program);
}

// Unlike play and export, show does not call one_size, so frames of both sizes may be mixed.
int show(const std::vector<std::string>& args) {
  std::vector<std::string> own, machine;
  std::string error;
  if (!split_machine_options(args, {}, own, machine, error)) return usage_error(error);
  if (own.empty()) return usage_error("show takes one or more frame files");
  int status = 0;
  if (!load_checked(own, status)) return status;
  return run_on_pc(machine, show_program);
}

// Whether the loaded frames are all of the first one's size: the sequence
// plays in the mode of its first frame, and a frame of the other size would
// be drawn over part of the screen only.
bool one_size(const std::vector<std::string>& paths, const char* command, int& status) {
  // Needs at least one loaded file, and `paths` must be the very list given to load_checked: the
  // layouts are matched to the names by index.
  const uint16_t record = session.layouts[0].mode_record;
  for (size_t i = 1; i < paths.size(); ++i) {
    if (session.layouts[i].mode_record != record) {
      status = file_error(paths[i] + " is a " + std::to_string(frame::picture_width) + "x" +
                          std::to_string(frame::lines_of_mode[session.layouts[i].mode_record]) +
                          " frame and " + paths[0] + " a " + std::to_string(frame::picture_width) + "x" +
                          std::to_string(frame::lines_of_mode[record]) + " one: " + command +
                          " takes frames of one size (show takes both)");
      return false;
    }
  }
  return true;
}

int play(const std::vector<std::string>& args) {
  std::vector<std::string> own, machine, paths;
  std::string error;
  if (!split_machine_options(args, {"--fps"}, own, machine, error)) return usage_error(error);
  for (size_t i = 0; i < own.size(); ++i) {
    std::string value;
    if (option_value(own, i, "--fps", value)) {
      uint32_t fps = 0;
      // The upper limit is parse_number's to check; 0 is a valid number to it and has to be
      // refused separately.
      if (!parse_number(value, 1000, fps) || fps == 0)
        return usage_error("--fps takes a rate from 1 to 1000, not \"" + host::shown_text(value) + "\"");
      // Given twice, the last --fps counts; not given, the session keeps the rate it has.
      session.fps = static_cast<int>(fps);
    } else {
      paths.push_back(own[i]);
    }
  }
  if (paths.empty()) return usage_error("play takes one or more frame files");
  int status = 0;
  if (!load_checked(paths, status)) return status;
  // Comes after load_checked, which fills the layouts compared here.
  if (!one_size(paths, "play", status)) return status;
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

int export_frames(const std::vector<std::string>& args) {
  ExportRequest request;
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    uint32_t n = 0;
    if (option_value(args, i, "--fps", value)) {
      if (!parse_number(value, host::most_pictures_per_second, n) || n == 0)
        return usage_error("--fps takes a rate from 1 to " + std::to_string(host::most_pictures_per_second) +
                           " (browsers show no GIF or WebP picture for less than " +
                           std::to_string(host::shortest_picture_ms) + " ms), not \"" +
                           host::shown_text(value) + "\"");
      request.fps = static_cast<int>(n);
    } else if (option_value(args, i, "--loop", value)) {
      // 0 is a valid value here, unlike for --fps, and means without end.
      if (!parse_number(value, 65535, n))
        return usage_error(
            "--loop takes how many times the animation plays, 1 to 65535, or 0 for ever, not \"" +
            host::shown_text(value) + "\"");
      request.loops = static_cast<int>(n);
    } else if (args[i].rfind("--", 0) == 0) {
      return usage_error("unknown option \"" + args[i] + "\" for export");
    } else {
      paths.push_back(args[i]);
    }
  }
  // The first name is the output, so two names are the least that make sense.
  if (paths.size() < 2) return usage_error("export takes an animation file and one or more frame files");
  request.path = paths[0];
  // With the output taken off, `paths` holds only frame files and lines up with session.layouts,
  // as one_size needs.
  paths.erase(paths.begin());
  // The format follows from the name's ending and is settled before any frame is loaded.
  if (!host::animation_format_of(request.path, request.format))
    return usage_error("export writes an animated GIF or WebP: " + request.path +
                       " does not end in .gif or .webp");
  std::string error;
  if (!host::output_allowed(request.path, error)) return file_error(error);
  // Every frame file is compared with the output before the export starts, since replacing one
  // would destroy an input.
  for (const std::string& input : paths)
    if (host::same_file(request.path, input))
      return file_error(request.path + " is the same file as " + input + ", which the export would replace");
  int status = 0;
  // one_size runs only if all files were loaded; whichever of the two fails has printed its
  // message and set the status.
  if (!load_checked(paths, status) || !one_size(paths, "export", status)) return status;
  if (!export_animation(request, error)) return file_error(error);
  const std::string played = request.loops == 0   ? "for ever"
                             : request.loops == 1 ? "once"
                                                  : std::to_string(request.loops) + " times";
  std::printf("%s: %zu picture%s, %d a second, played %s\n", request.path.c_str(), paths.size(),
              paths.size() == 1 ? "" : "s", request.fps, played.c_str());
  return 0;
}

// Gathers the options into one request and leaves the work to import_pictures, whose summary
// supplies the figures printed at the end.
int import_pictures_into(const std::vector<std::string>& args) {
  ImportRequest request;
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if (option_value(args, i, "--mode", value)) {
      uint32_t m = 0;
      if (!parse_number(value, 1, m))
        return usage_error("--mode takes 0 or 1, not \"" + host::shown_text(value) + "\"");
      request.mode_record = static_cast<int>(m);
    } else if (option_value(args, i, "--colours", value)) {
      if (!parse_colours(value, request.colours))
        return usage_error("--colours takes a number from 2 to 16, not \"" + host::shown_text(value) + "\"");
    } else if (args[i] == "--dither") {
      request.dither = true;
    } else if (args[i].rfind("--", 0) == 0) {
      return usage_error("unknown option \"" + args[i] + "\" for import");
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.size() < 2) return usage_error("import takes one or more pictures and a directory");
  // The last name is the directory and all those before it are pictures, in the order given; it
  // must be taken off before the list is copied into the request.
  request.dir = paths.back();
  paths.pop_back();
  request.inputs = paths;
  ImportSummary summary;
  std::string error;
  if (!import_pictures(request, summary, error)) return file_error(error);
  // Numbering starts at 0, so the last name is that of the count less one: 27 frames run from shot
  // 0 to shot 26. Frames that are not full are deltas, hence the subtraction.
  std::printf("%s: %zu frame%s, %s to %s, 640x%d: %zu full, %zu delta\n", request.dir.c_str(), summary.frames,
              summary.frames == 1 ? "" : "s", shot_name(0).c_str(), shot_name(summary.frames - 1).c_str(),
              frame::lines_of_mode[request.mode_record], summary.full_frames,
              summary.frames - summary.full_frames);
  // A rate of 0 in the summary leaves this hint out, as there is no speed to suggest.
  if (summary.fps > 0)
    std::printf("the pictures show %d a second: frames play %s/SHOT_*.SNP --fps %d\n", summary.fps,
                request.dir.c_str(), summary.fps);
  return 0;
}

int run(int argc, char** argv) {
  // The arguments after the subcommand. Without one the range starts at its own end and is empty,
  // so nothing past argv is touched.
  std::vector<std::string> args(argv + (argc > 1 ? 2 : argc), argv + argc);
  const std::string command = argc > 1 ? argv[1] : "";
  // Help and the version, wherever they stand, before anything else.
  for (const std::string& a : std::vector<std::string>(argv + (argc > 1 ? 1 : argc), argv + argc)) {
    // The first of these options found decides, even where it stands as the value of another
    // option.
    if (a == "--machine-help") {
      // Arrays instead of literals, because argv takes pointers to characters that may be written.
      // call_program is passed only because run_program takes a program; the argument handed over
      // is --help.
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
  // Set before the subcommand runs, so that its usage errors show its own line.
  current_command = command;
  if (command == "encode") return encode(args);
  if (command == "info") return info(args);
  if (command == "call") return call(args);
  if (command == "show") return show(args);
  if (command == "play") return play(args);
  if (command == "sample") return sample(args);
  if (command == "export") return export_frames(args);
  if (command == "import") return import_pictures_into(args);
  if (command == "help") {
    std::fputs(usage, stdout);
    return 0;
  }
  // Cleared so that the whole usage is printed, there being no subcommand line to show.
  current_command.clear();
  return usage_error(command.empty() ? "no subcommand" : "unknown subcommand \"" + command + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  // Over the file-size limit a write fails and is reported, instead of
  // ending the tool with its output half-made.
  std::signal(SIGXFSZ, SIG_IGN);
  // The failure status holds until `run` returns one of its own.
  int status = bad_input;
  try {
    status = run(argc, argv);
  } catch (const std::bad_alloc&) {
    // More files than memory holds: a message, not an abort.
    std::fflush(stdout);
    std::fprintf(stderr, "frames: out of memory for the files given\n");
    return bad_input;
  } catch (const std::exception& e) {
    // Sends out what was already printed before the message goes to standard error, so that the
    // two appear in order.
    std::fflush(stdout);
    std::fprintf(stderr, "frames: %s\n", e.what());
    return bad_input;
  }
  // What went to standard output reached it, or the run failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "frames: cannot write to standard output: %s\n", std::strerror(errno));
    return bad_input;
  }
  // Reached only when standard output took everything, so a status of 0 also vouches for the
  // printed text.
  return status;
}
