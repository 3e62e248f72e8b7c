// tinta-palette: TINTA's palette library files next to today's palette
// tools. Parses the command line and runs one subcommand; bad input ends it
// with one line on standard error and status 2, having written nothing.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "apps/tinta_palette/commands.h"
#include "apps/tinta_palette/refusal.h"
#include "host/version.h"

using namespace tinta_palette;

namespace {

// The options stand in this text, in command_help and in shapes, and parse obeys only shapes. A
// new option has to go into each of them to be both accepted and explained.
const char overview[] =
    "tinta-palette: TINTA's palette library files to and from today's formats.\n"
    "Usage: tinta-palette COMMAND ...\n"
    "\n"
    "  tinta-palette list LIB\n"
    "  tinta-palette check LIB\n"
    "  tinta-palette export LIB [--record N | --name DESC] --format FMT [-o OUT]\n"
    "  tinta-palette import FILE [--format FMT] --into LIB --name DESC\n"
    "                       [--registers 1-14|0-15] [--take FIRST-LAST] [--pick N]\n"
    "  tinta-palette preview LIB [--record N | --name DESC] FRAME.SNP -o OUT.png\n"
    "\n"
    "FMT is gpl (GIMP, Inkscape), jasc (JASC-PAL), act (Adobe Color Table), hex (one\n"
    "colour a line, as palette sites give them), json or png (a swatch).\n"
    "tinta-palette COMMAND --help tells more about each; tinta-palette --version\n"
    "shows the version.\n";

struct CommandHelp {
  const char* name;
  const char* text;
};

// run looks a command up here by the same name it has in shapes. A command with a row there and
// none here would answer --help with no text and still exit 0.
const CommandHelp command_help[] = {
    {"list",
     "Usage: tinta-palette list LIB\n"
     "Shows the records of the library file LIB, numbered from 1 as TINTA's record\n"
     "list shows them, with each register's hue, lightness and saturation.\n"},
    {"check",
     "Usage: tinta-palette check LIB\n"
     "Reads LIB as TINTA's load does and names every problem that makes TINTA refuse\n"
     "the file or a record, or end when a record is loaded, with its line number.\n"
     "Prints \"ok\" and exits 0 for a good file; exits 1 when there are problems.\n"},
    {"export",
     "Usage: tinta-palette export LIB [--record N | --name DESC] --format FMT [-o OUT]\n"
     "Writes a record's colours as the VGA shows them: each register through hlsdac\n"
     "on a fresh PC in mode 18, 6-bit values to 8-bit as the PC's display does.\n"
     "Only the registers the record names are written (0 and 15 only when named).\n"
     "  --record N   the record numbered N (from 1, as `list` shows)\n"
     "  --name DESC  the first record with that descriptor (either case)\n"
     "  --format     gpl, jasc, act, hex, json or png\n"
     "  -o OUT       the file to write (- for standard output, the default for the\n"
     "               text formats; act and png need -o)\n"
     "Without --record or --name: gpl writes one file per record, named after its\n"
     "descriptor, into the directory -o names (default .; made when its parent\n"
     "exists); json writes one array.\n"},
    {"import",
     "Usage: tinta-palette import FILE [--format FMT] --into LIB --name DESC\n"
     "                            [--registers 1-14|0-15] [--take FIRST-LAST]\n"
     "                            [--pick N]\n"
     "Appends one record to LIB (a new file when there is none) whose values, loaded\n"
     "by TINTA, give exactly FILE's colours as 6-bit VGA values (8-bit values are\n"
     "taken to the nearest 6-bit one). A colour no five-decimal values give gets the\n"
     "nearest one that can be had, with a warning. The record is written as TINTA's\n"
     "save writes it, and LIB is refused as TINTA's save refuses it.\n"
     "  --format     gpl, jasc, act, hex, json or png; without it, from the name's\n"
     "               ending or the file's contents. A PNG gives an indexed image's\n"
     "               palette (up to the highest entry its pixels use), another\n"
     "               image's distinct colours in order.\n"
     "  --into LIB   the library file\n"
     "  --name DESC  the record's descriptor, 1 to 32 characters (upper case, as\n"
     "               TINTA's text entry gives it)\n"
     "  --registers  1-14 (default): at most 14 colours, into registers 1 on;\n"
     "               0-15: at most 16, into registers 0 on. A JSON export's colours\n"
     "               go back into their own registers, which must lie in the range\n"
     "               when it is given\n"
     "  --take FIRST-LAST  the colours at those positions of the file (from 1)\n"
     "  --pick N     N of the file's colours that stand best for all of them: each\n"
     "               colour as near as can be to one picked (the smallest sum of\n"
     "               CIELAB distances, found by swapping picks), in the file's order;\n"
     "               after --take, from the colours it takes\n"
     "The record names only the registers that get a colour; loading it in TINTA\n"
     "leaves the other registers as they are.\n"},
    {"preview",
     "Usage: tinta-palette preview LIB [--record N | --name DESC] FRAME.SNP -o OUT.png\n"
     "Draws the frame file FRAME.SNP with the frame module on a fresh PC, puts the\n"
     "record's colours (as TINTA shows them) in place of the frame's own for the\n"
     "registers the record names, and writes the screen as the display shows it to\n"
     "OUT.png (- for standard output). The other registers keep the frame's\n"
     "colours. Without --record or --name, the first record. A delta frame shows\n"
     "only its changes, drawn over a cleared screen.\n"},
};

// The text carries neither the tool's name nor a line end, since main adds both when it catches
// the Refusal. Being marked noreturn, it can end a branch of a function that has a value to
// return.
[[noreturn]] void refuse(const std::string& text) { throw Refusal{text}; }

bool is_help(const char* arg) { return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"); }

// Only digits get through the first test, so a sign or a blank is refused before stoi sees it. Six
// digits give 999999 at most, which keeps stoi from overflowing. Leading zeros are allowed, so 007
// is record 7, while 0 passes the first test and is refused by the second.
int32_t record_number(const std::string& text) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
    refuse("--record takes a record number from 1");
  }
  const int32_t n = std::stoi(text);
  if (n < 1) refuse("--record takes a record number from 1");
  return n;
}

// The options each command takes, and how many files.
struct CommandShape {
  const char* name;
  const char* options;  // names that take a value, separated by blanks
  // An exact count: parse refuses fewer files as well as more.
  size_t files;
};
const CommandShape shapes[] = {
    {"list", "", 1},
    {"check", "", 1},
    {"export", "--record --name --format -o", 1},
    {"import", "--format --into --name --registers --take --pick", 1},
    {"preview", "--record --name -o", 2},
};

// Blanks are put round both the list and the option so that only a whole name matches: --rec is
// not found in " --record --name -o ". An empty list becomes two blanks, in which no option can be
// found.
bool takes(const CommandShape& shape, const std::string& option) {
  const std::string list = std::string(" ") + shape.options + " ";
  return list.find(" " + option + " ") != std::string::npos;
}

// Walks the words after the command, which run has already matched to `shape`. Only the value of
// --record is checked here; the others are stored as given, for the command to judge. An option
// given twice keeps its last value.
Arguments parse(int argc, char** argv, const CommandShape& shape) {
  Arguments args;
  args.command = shape.name;
  bool record_given = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" counts as a file name. A file whose name begins with a dash can still be given as
    // ./-name.
    if (arg.size() > 1 && arg[0] == '-') {
      if (!takes(shape, arg)) refuse(std::string(shape.name) + " has no option " + arg);
      if (i + 1 >= argc) refuse(arg + " needs a value");
      // The value is taken whatever it looks like, so "-o -" stores "-" as the output. Moving i on
      // here keeps the loop from reading the value again as a file or an option.
      const std::string value = argv[++i];
      if (arg == "--record") {
        args.record = record_number(value);
        record_given = true;
      } else if (arg == "--name") {
        args.name = value;
        args.has_name = true;
      } else if (arg == "--format") {
        args.format = value;
      } else if (arg == "-o") {
        args.output = value;
      } else if (arg == "--into") {
        args.into = value;
      } else if (arg == "--registers") {
        args.registers = value;
        args.registers_given = true;
      } else if (arg == "--take") {
        args.take = value;
      } else if (arg == "--pick") {
        args.pick = value;
      }
      continue;
    }
    args.files.push_back(arg);
  }
  // Tested after the loop, so the order in which the two options were given makes no difference.
  if (record_given && args.has_name) refuse("give --record or --name, not both");
  if (args.files.size() != shape.files) {
    const std::string wanted = shape.files == 1 ? "one file" : "a library and a frame file";
    refuse(std::string(shape.name) + (args.files.size() < shape.files ? " needs " : " takes ") + wanted +
           " (tinta-palette " + shape.name + " --help)");
  }
  return args;
}

// Gives the exit status of the command it runs, or lets a Refusal pass up to main. The general
// help and the version are answered before the lookup in shapes, because they have no row there.
int run(int argc, char** argv) {
  if (argc < 2) refuse("no command (tinta-palette --help)");
  const std::string command = argv[1];
  if (is_help(argv[1]) || command == "help") {
    std::fputs(overview, stdout);
    return 0;
  }
  if (command == "--version") {
    std::fputs(host::version_text("tinta-palette").c_str(), stdout);
    return 0;
  }
  const CommandShape* shape = nullptr;
  for (const CommandShape& s : shapes)
    if (command == s.name) shape = &s;
  if (!shape) refuse("unknown command \"" + command + "\" (list, check, export, import or preview)");
  // Help is looked for before parse runs, so "export --help" works although it names no library
  // and no format.
  for (int i = 2; i < argc; ++i) {
    if (is_help(argv[i])) {
      for (const CommandHelp& h : command_help)
        if (command == h.name) std::fputs(h.text, stdout);
      return 0;
    }
  }
  const Arguments args = parse(argc, argv, *shape);
  if (command == "list") return run_list(args);
  if (command == "check") return run_check(args);
  if (command == "export") return run_export(args);
  if (command == "import") return run_import(args);
  // The lookup in shapes has already refused unknown commands, so preview is the one left over
  // here. A new row in shapes needs its own test above this line, or it would be run as preview.
  return run_preview(args);
}

// What went to standard output reached it, or the run failed: a listing
// or a verdict that was cut off is not a success.
int with_output_delivered(int status) {
  // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
  // that failed earlier, while the command was running. Either one replaces the command's own
  // status, be it 0 or 1.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "tinta-palette: cannot write to standard output: %s\n", std::strerror(errno));
    return refused_status;
  }
  return status;
}

}  // namespace

// The one place where exceptions become exit statuses: the commands throw, and both handlers below
// end with refused_status.
int main(int argc, char** argv) {
  // Over the file-size limit a write fails and is reported, instead of
  // ending the tool with its output half-made.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return with_output_delivered(run(argc, argv));
  } catch (const Refusal& r) {
    // What was already printed is flushed first, so that it comes ahead of the error line when
    // both streams go to the same terminal or file.
    std::fflush(stdout);
    std::fprintf(stderr, "tinta-palette: %s\n", r.message.c_str());
    return refused_status;
  } catch (const std::exception& e) {
    // Reached by failures that are not a Refusal, such as bad_alloc when memory runs out. They are
    // worded differently so that they are not taken for bad input.
    std::fflush(stdout);
    std::fprintf(stderr, "tinta-palette: internal error: %s\n", e.what());
    return refused_status;
  }
}
