// The working directory that `make run` gives TINTA: made under the build
// directory, with a copy of the sample library that never replaces the
// user's own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "host_support.h"

namespace {

using host_test::ScratchDir;

// `make run-dir` with the build directory in `scratch`, as make run calls
// it; the make running the tests does not lend it its job slots.
support::RunResult prepare_run_dir(const ScratchDir& scratch) {
  return host_test::run("/usr/bin/env",
                        {"-u", "MAKEFLAGS", "-u", "MFLAGS", "-u", "MAKELEVEL", "make", "--no-print-directory",
                         "-C", SOURCE_DIR, "run-dir", "BUILD=" + scratch.file("build")},
                        scratch);
}

const std::string sample = support::read_file(std::string(SOURCE_DIR) + "/data/BESTHUES");

TEST(MakeRun, WorkingDirectoryGetsTheSampleLibraryAndSaysSoInOneLine) {
  ASSERT_FALSE(sample.empty());
  ScratchDir scratch;
  const support::RunResult r = prepare_run_dir(scratch);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string run_dir = scratch.file("build/run");
  EXPECT_EQ(r.out, "TINTA: drive C is " + run_dir + "/ (the sample library BESTHUES is there)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(support::read_file(run_dir + "/BESTHUES"), sample);
}

TEST(MakeRun, TheUsersLibraryThereStays) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"edited file", [](const std::string& p) { support::write_file(p, "my palettes\r\n"); }},
      {"directory", [](const std::string& p) { ::mkdir(p.c_str(), 0755); }},
      {"dangling link", [](const std::string& p) { ASSERT_EQ(::symlink("nowhere", p.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const std::string run_dir = scratch.file("build/run");
    ASSERT_EQ(::mkdir(scratch.file("build").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(run_dir.c_str(), 0755), 0);
    c.make(run_dir + "/BESTHUES");
    struct stat before {};
    ASSERT_EQ(::lstat((run_dir + "/BESTHUES").c_str(), &before), 0);

    const support::RunResult r = prepare_run_dir(scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat after {};
    ASSERT_EQ(::lstat((run_dir + "/BESTHUES").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(support::read_file(run_dir + "/BESTHUES"), "my palettes\r\n");
    }
    EXPECT_FALSE(support::exists(scratch.file("build/run/nowhere")));
  }
}

}  // namespace
