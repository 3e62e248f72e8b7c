// The stub programs: what the PC recognises as one, that their bytes are
// the assembler's for the same source, and that a real DOS runs them (in
// an existing DOS emulator, where one is installed) to one line and status 1.
#include "pc/stub_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files_support.h"
#include "pc/host_program.h"

namespace {

// With this line and name the stub is 124 bytes: 32 of header, 14 of code, the 55 characters with
// CR, LF and '$', and 20 of mark.
const pc::StubProgram tinta = {"TINTA", "TINTA.EXE needs the Reelsmith PC (reelsmith-pc) to run."};

// Looks in three fixed directories and not along PATH, so a program installed elsewhere counts as
// missing and its test is skipped.
bool installed(const char* program) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
  return false;
}

TEST(StubProgram, IsASmallExecutableThatNamesItsProgram) {
  const std::string bytes = pc::stub_program_bytes(tinta);
  // Stops here on an empty result, because the indexing further down needs at least five bytes.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.substr(0, 2), "MZ");
  EXPECT_LT(bytes.size(), 200u);
  pc::StubProgram back;
  ASSERT_TRUE(pc::recognise_stub_program(bytes, back));
  EXPECT_EQ(back.name, "TINTA");
  EXPECT_EQ(back.line, tinta.line);
  // The header's length fields say how long the file is.
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]) | static_cast<unsigned char>(bytes[3]) << 8,
            static_cast<int>(bytes.size() % 512));
  // The low byte of the count of 512-byte pages, rounded up: (124 + 511) / 512 = 1.
  EXPECT_EQ(bytes[4], 1);
}

TEST(StubProgram, OnlyTheVeryBytesOfAStubAreOne) {
  const std::string bytes = pc::stub_program_bytes(tinta);
  pc::StubProgram stub;
  // Near misses in length come first: one byte short and one byte long must both fail, so trailing
  // bytes are not ignored.
  std::vector<std::string> others = {"",
                                     "MZ",
                                     bytes.substr(0, bytes.size() - 1),
                                     bytes + "x",
                                     std::string(2000, 'M'),
                                     "This file stands in for RV.EXE\r\n"};
  // One offset in each region: the signature, the memory request, the stack segment, the entry
  // point, the code, and the last 'T' of the name, which turns into a lowercase 't'.
  for (size_t at : {size_t{0}, size_t{10}, size_t{14}, size_t{20}, size_t{33}, bytes.size() - 3}) {
    std::string changed = bytes;
    // Flipping one bit always gives a different byte, whatever was there.
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    others.push_back(changed);
  }
  for (const std::string& other : others)
    EXPECT_FALSE(pc::recognise_stub_program(other, stub)) << other.size();
}

TEST(StubProgram, NamesAndLinesThatCannotBeStubsMakeNone) {
  // A refused name is empty, too long for DOS, lowercase or spaced. In a line, '$' would end the
  // DOS print call early.
  const pc::StubProgram refused[] = {{"", "x"},
                                     {"TOOLONGNAME", "x"},
                                     {"tinta", "x"},
                                     {"TIN TA", "x"},
                                     {"TINTA", "costs $5"},
                                     {"TINTA", "a\nb"},
                                     {"TINTA", std::string(1000, 'x')}};
  for (const pc::StubProgram& s : refused)
    EXPECT_EQ(pc::stub_program_bytes(s), "") << s.name << " " << s.line;
}

// The stub as an assembler source: the header's fields, the code, the line
// and the mark.
std::string stub_source(const pc::StubProgram& stub) {
  // The header fills two paragraphs, so CS:0 is the label code, and DX takes line - code (14), not
  // the offset in the file. The stack segment starts at the first paragraph past the image, (92 +
  // 15) / 16 = 6, and its 0x200 bytes are the 0x20 extra paragraphs requested. The line goes in
  // unescaped, so it must not hold a double quote.
  return "bits 16\n"
         "org 0\n"
         "file_start:\n"
         "  db 'MZ'\n"
         "  dw (file_end - file_start) % 512\n"
         "  dw (file_end - file_start + 511) / 512\n"
         "  dw 0, 2, 0x20, 0x20\n"
         "  dw (file_end - code + 15) / 16, 0x200\n"
         "  dw 0, 0, 0, 0x1C, 0, 0, 0\n"
         "code:\n"
         "  push cs\n"
         "  pop ds\n"
         "  mov dx, line - code\n"
         "  mov ah, 9\n"
         "  int 21h\n"
         "  mov ax, 4C01h\n"
         "  int 21h\n"
         "line:\n"
         "  db \"" +
         stub.line +
         "\", 13, 10, '$'\n"
         "  db 0, \"REELSMITH PC:" +
         stub.name +
         "\", 0\n"
         "file_end:\n";
}

TEST(StubProgram, IsWhatTheAssemblerMakesOfItsSource) {
  if (!installed("nasm")) GTEST_SKIP() << "nasm is not installed";
  const std::string dir = files_test::make_scratch_dir();
  files_test::write_file(dir + "/stub.asm", stub_source(tinta));
  const pc::HostProgramResult r =
      pc::run_host_program({"nasm", "-f", "bin", "-o", dir + "/STUB.EXE", dir + "/stub.asm"}, {}, 30);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(files_test::read_file(dir + "/STUB.EXE"), pc::stub_program_bytes(tinta));
  files_test::remove_tree(dir);
}

TEST(StubProgram, ARealDosRunsItToItsLineAndStatusOne) {
  if (!installed("dosbox")) GTEST_SKIP() << "dosbox is not installed";
  const std::string dir = files_test::make_scratch_dir();
  mkdir((dir + "/c").c_str(), 0755);
  files_test::write_file(dir + "/c/TINTA.EXE", pc::stub_program_bytes(tinta));
  // The batch file records the line and whether the status was 1, and
  // ends the emulator.
  files_test::write_file(dir + "/c/RUN.BAT",
                         "@echo off\r\nTINTA.EXE > OUT.TXT\r\nif errorlevel 2 goto done\r\n"
                         "if errorlevel 1 echo one > STATUS.TXT\r\n:done\r\nexit\r\n");
  files_test::write_file(dir + "/dosbox.conf",
                         "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
                         "[speaker]\npcspeaker=false\n[autoexec]\n");
  // HOME points into the scratch directory to keep the user's own settings out, and the dummy SDL
  // drivers let it run without a display or sound.
  const pc::HostProgramResult r = pc::run_host_program(
      {"dosbox", "-conf", dir + "/dosbox.conf", "-c", "mount c " + dir + "/c", "-c", "c:", "-c", "RUN.BAT"},
      {"HOME=" + dir, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, 60);
  ASSERT_TRUE(r.ran) << r.output;
  // DOS prints up to the '$' and leaves it out, so only the CR and LF follow the line.
  EXPECT_EQ(files_test::read_file(dir + "/c/OUT.TXT"), tinta.line + "\r\n") << r.output;
  EXPECT_EQ(files_test::read_file(dir + "/c/STATUS.TXT"), "one\r\n") << r.output;
  files_test::remove_tree(dir);
}

}  // namespace
