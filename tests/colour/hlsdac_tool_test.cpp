// The hlsdac tool run end to end, and the C linkage of the colour library.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/case_names.h"
#include "tests/support/files.h"

namespace {

// Runs the built hlsdac program through the shell and compares its exit status, standard output
// and standard error with the expected text. Each test hands an argument string to run_tool(),
// which sends both streams to files, reads them back and deletes them. The last two tests leave
// the program aside: one has the C compiler check the library's headers, the other looks up its
// symbols in the archive. BUILD_DIR and SOURCE_DIR must be defined as string literals by the
// build.
struct ToolOutput {
  int status = -1;
  std::string out, err;
};

using support::read_file;

// Together with the process id this keeps file names apart, between runs in one process and
// between processes.
int runs = 0;

ToolOutput run_tool(const std::string& arguments) {
  // Tests may run in parallel processes: every run gets files of its own.
  const std::string stem =
      ::testing::TempDir() + "hlsdac_tool_" + std::to_string(getpid()) + "_" + std::to_string(++runs);
  const std::string out = stem + ".out", err = stem + ".err";
  // The arguments go in unquoted, so the shell splits them at spaces and turns '' into an empty
  // argument.
  const std::string command = std::string(BUILD_DIR) + "/hlsdac " + arguments + " >" + out + " 2>" + err;
  ToolOutput run;
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not the exit code. If the shell did not exit normally the
  // result is -1, which no exit code equals; a program the shell cannot find gives 127.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = read_file(out);
  run.err = read_file(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

struct ToolCase {
  const char* arguments;
  const char* output;
};

// After the result come the registers in the order written, each with red, green and blue, so step
// 0 lists register 3 four times. 1.0000001 is refused because the nearest float is the first one
// above 1.
const ToolCase tool_cases[] = {
    {"0.5 0 0.929 0.5 14 1 1",
     "result 0\n"
     "1 15 15 31\n2 15 22 31\n3 15 29 31\n4 15 31 26\n5 15 31 20\n6 18 31 15\n7 24 31 15\n"
     "8 31 31 15\n9 31 24 15\n10 31 17 15\n11 31 15 20\n12 31 15 27\n13 29 15 31\n"
     "14 22 15 31\n"},
    {"1.0 0.0 1.0 1.0 3 0 7", "result 0\n0 0 0 63\n7 62 63 0\n14 0 0 62\n"},
    {"1 0.2 0.6 1 4 3 0", "result 0\n3 0 63 50\n3 0 63 0\n3 50 63 0\n3 62 25 0\n"},
    {"1 0.5 0.5 1 1 1 1", "result 0\n1 62 63 0\n"},
    {"0.25 0.6 0.6 0.8 1 1 1", "result 0\n1 15 8 3\n"},
    // Refusals are results, not errors of the tool.
    {"1.0000001 0 0 1 1 1 1", "result 2\n"},
    {"1 0 0 1 2 15 1", "result 8\n"},
    {"nan 0 0 1 1 1 1", "result 2\n"},
    {"1 0 0 1 1 1 1 --mode 3", "result 1\n"},
    {"--mode 19 1 0 0 1 1 1 1", "result 1\n"},
    {"1 0 0 1 1 1 1 --mode 18", "result 0\n1 0 0 63\n"},
};

class ToolRun : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolRun, PrintsTheResultAndTheRegistersWritten) {
  const ToolOutput run = run_tool(GetParam().arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, GetParam().output);
}

// The arguments as the name: "0p5_0_0p929_0p5_14_1_1", "no_arguments";
// an argument given as '' shows as "empty".
std::string arguments_name(std::string arguments) {
  // GoogleTest does not accept an empty parameter name.
  if (arguments.empty()) return "no_arguments";
  for (size_t at; (at = arguments.find("''")) != std::string::npos;) arguments.replace(at, 2, "empty");
  return support::case_name(arguments);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolRun, ::testing::ValuesIn(tool_cases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) {
                           return arguments_name(info.param.arguments);
                         });

class ToolBadArguments : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolBadArguments, GetUsageAndStatusTwo) {
  const ToolOutput run = run_tool(GetParam());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("usage: hlsdac"), std::string::npos) << run.err;
}

// The prefix makes this suite Table/ToolBadArguments, apart from the plain ToolBadArguments test
// below. 70000 does not fit the routine's 16-bit step: cut to 16 bits it would become 4464 and
// reach the routine as another number.
INSTANTIATE_TEST_SUITE_P(Table, ToolBadArguments,
                         ::testing::Values("", "0.5 0 0.929 0.5 14 1", "0.5 0 0.929 0.5 14 1 1 1",
                                           "light 0 0 1 1 1 1", "0.5x 0 0 1 1 1 1", "1 0 0 1 1.5 1 1",
                                           "1 0 0 1 1 1 70000", "1 0 0 1 1 one 1", "1 0 0 1 1 1 1 --mode",
                                           "1 0 0 1 1 1 1 --mode 300", "1 0 0 1 1 1 1 --mode x",
                                           "'' 0 0 1 1 1 1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return arguments_name(info.param);
                         });

// The first line names what is wrong, with what was given.
TEST(ToolBadArguments, SayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 0 0 1 1 1 1 --bogus", "hlsdac: unknown option \"--bogus\"\n"},
      {"--bogus 1 0 0 1 1 1 1", "hlsdac: unknown option \"--bogus\"\n"},
      {"1 0 0 1 1 1", "hlsdac: expected seven arguments, not 6\n"},
      {"1 0 0 1 1 1 1 --mode 300", "hlsdac: --mode takes a mode number from 0 to 255, not \"300\"\n"},
      {"1 0 0 1 1 1 1 --mode=x", "hlsdac: --mode takes a mode number from 0 to 255, not \"x\"\n"},
      {"1 0 0 1 1 1 1 --mode", "hlsdac: --mode needs a mode number from 0 to 255\n"},
      {"light 0 0 1 1 1 1", "hlsdac: LIGHTNESS is not a number: \"light\"\n"},
  };
  for (const auto& [arguments, first_line] : cases) {
    const ToolOutput run = run_tool(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    // The whole of standard error is compared, so a change to the usage text has to be made here
    // too.
    EXPECT_EQ(run.err, std::string(first_line) +
                           "usage: hlsdac LIGHTNESS HUE_FIRST HUE_LAST SATURATION COUNT FIRST_REGISTER\n"
                           "              REGISTER_STEP [--mode N]\n")
        << arguments;
  }
  // Negative numbers are arguments, not options.
  EXPECT_EQ(run_tool("1 0 0 1 1 1 -1").out, "result 7\n");
  EXPECT_EQ(run_tool("1 0 0 1 1 1 1 --mode=18").status, 0);
}

TEST(ToolHelp, PrintsTheUsageAndDoesNothingElse) {
  // Help wins wherever it stands, even after seven good arguments or a bad one.
  for (const char* arguments : {"--help", "-h", "1 0 0 1 1 1 1 --help", "bad --help"}) {
    SCOPED_TRACE(arguments);
    const ToolOutput run = run_tool(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("hlsdac: one call of the Reelsmith HLS palette routine", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\nusage: hlsdac LIGHTNESS"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("result 0"), std::string::npos) << "the routine is not called";
    EXPECT_EQ(run.err, "");
  }
}

// The library's headers are plain C, and the routine is an unmangled symbol
// a C program can link against.
TEST(ColourLibrary, HeadersCompileAsC) {
  const std::string source = ::testing::TempDir() + "hlsdac_c_caller_" + std::to_string(getpid()) + ".c";
  {
    // The inner block closes the stream, so the source is fully written before the compiler reads
    // it.
    std::ofstream c(source);
    c << "#include \"colour/hlsdac.h\"\n"
         "#include \"colour/palette_access.h\"\n"
         "int16_t call(void) {\n"
         "  set_dac_register(1, 2, 3, 4);\n"
         "  return (int16_t)(check_graphics_mode() +\n"
         "                   hlsdac(0.5f, 0.0f, 0.929f, 0.5f, 14, 1, 1));\n"
         "}\n";
  }
  // Only the syntax is checked and nothing is linked; the next test covers the symbols. With
  // -Werror a mere warning in a header fails too.
  const std::string command = std::string(
                                  "cc -std=c99 -pedantic -Wall -Wextra -Werror "
                                  "-fsyntax-only -I") +
                              SOURCE_DIR + " " + source;
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::remove(source.c_str());
}

TEST(ColourLibrary, ExportsUnmangledSymbols) {
  // nm marks a global function with T. The pattern ends right after the name, so a mangled C++
  // name does not match. The first grep counts the matching lines and the last one, whose status
  // the pipeline returns, succeeds only if that count is exactly 3.
  const std::string command = std::string("nm --defined-only ") + BUILD_DIR +
                              "/libhlsdac.a | grep -c -E ' T (hlsdac|check_graphics_mode|"
                              "set_dac_register)$' | grep -qx 3";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
