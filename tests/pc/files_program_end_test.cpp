// A program's end, however it comes: DOS closes the files the program left
// open (a file it was writing stays as it was) and frees its memory, so a
// program ended anywhere leaves nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_support.h"
#include "host/runner.h"
#include "pc/dos_files.h"
#include "pc/dos_memory.h"
#include "pc/dos_process.h"

using files_test::ScratchDrive;

namespace {

// What a program holds in the middle of a save: a block of memory, the old
// file open for reading, the new contents half written, an append begun.
void hold_everything() {
  void* block = dos_malloc(1000);
  (void)block;
  dos_fopen("PAL", "rt");
  FILE* out = dos_fopen("PAL", "wt");
  fputs("half of the new", out);
  fflush(out);
  FILE* add = dos_fopen("NEW", "at");
  fputs("added", add);
  fflush(add);
}

TEST(ProgramEnd, ClosesFilesAndFreesMemory) {
  ScratchDrive drive;
  files_test::write_file(drive.path("PAL"), "old\r\n");
  pc::Dos& dos = pc::machine().dos;
  hold_everything();
  EXPECT_EQ(dos.memory.blocks(), 1u);
  EXPECT_EQ(dos.files.count(), 3u);
  dos.end_program();
  EXPECT_EQ(dos.memory.blocks(), 0u);
  EXPECT_EQ(dos.files.count(), 0u);
  EXPECT_EQ(files_test::read_file(drive.path("PAL")), "old\r\n");
  EXPECT_EQ(files_test::entries(drive.dir), std::vector<std::string>{"PAL"});
}

TEST(ProgramEnd, FreeingWhatTheEndFreedIsHarmless) {
  ScratchDrive drive;
  void* block = dos_malloc(16);
  ASSERT_NE(block, nullptr);
  pc::machine().dos.end_program();
  dos_free(block);  // a program's pointer kept past its end: nothing happens
  dos_free(nullptr);
  EXPECT_EQ(pc::machine().dos.memory.blocks(), 0u);
}

int program_ending_in_the_middle() {
  hold_everything();
  dos_exit(5);
}

TEST(ProgramEnd, TheRunnerEndsTheProgramWhereverItStops) {
  ScratchDrive drive;
  files_test::write_file(drive.path("PAL"), "old\r\n");
  std::string drive_option = "C=" + drive.dir;
  std::vector<std::string> args = {"program", "--headless", "--drive", drive_option};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  EXPECT_EQ(host::run_program(static_cast<int>(args.size()), argv.data(), program_ending_in_the_middle), 5);
  EXPECT_EQ(pc::machine().dos.memory.blocks(), 0u);
  EXPECT_EQ(pc::machine().dos.files.count(), 0u);
  EXPECT_EQ(files_test::read_file(drive.path("PAL")), "old\r\n");
  EXPECT_EQ(files_test::entries(drive.dir), std::vector<std::string>{"PAL"});
}

}  // namespace
