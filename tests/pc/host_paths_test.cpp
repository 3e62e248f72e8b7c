// Host paths resolved through links in a few system calls give what
// realpath gives, for every kind of entry a drive may hold: files and
// directories, links to them and through them, links to nowhere and in a
// loop, "." and "..", a file named as a directory, a named pipe (which must
// not block) and names that do not exist.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "pc/host_paths.h"
#include "tests/support/files.h"

namespace {

std::string by_realpath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : std::string();
}

TEST(HostPaths, EveryKindOfEntryResolvesAsRealpathHasIt) {
  const std::string root = support::make_scratch_dir("hostpaths");
  ASSERT_EQ(mkdir((root + "/dir").c_str(), 0755), 0);
  support::write_file(root + "/dir/file", "x");
  ASSERT_EQ(symlink("dir/file", (root + "/to_file").c_str()), 0);
  ASSERT_EQ(symlink("dir", (root + "/to_dir").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (root + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", (root + "/loop").c_str()), 0);
  ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0644), 0);
  const char* names[] = {
      "",          "/dir",  "/dir/file",  "/to_file", "/to_dir",  "/to_dir/file", "/to_dir/../dir/./file",
      "/dangling", "/loop", "/dir/file/", "/pipe",    "/missing", "/dir/missing", "/to_dir/"};
  for (const char* name : names) {
    const std::string path = root + name;
    EXPECT_EQ(pc::resolved_path(path), by_realpath(path)) << name;
  }
  EXPECT_EQ(pc::resolved_path(""), "");
  support::remove_tree(root);
}

}  // namespace
