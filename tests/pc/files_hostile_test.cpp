// Host entries that are not files, and files too big to hold: DOS has only
// files and directories, so a named pipe, a device or a socket is a file
// that cannot be opened, and looking at it never blocks; a file of
// gigabytes opens as cheaply as a small one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

#include "files_support.h"
#include "pc/dos_files.h"
#include "tests/support/case_names.h"

using files_test::ScratchDrive;

namespace {

bool make_fifo(const std::string& path) { return mkfifo(path.c_str(), 0666) == 0; }

// A bound socket, left in the directory once its descriptor is closed.
bool make_socket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return made;
}

// A character device like /dev/null; only root may make one.
bool make_device(const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

bool make_linked_fifo(const std::string& path) {
  return make_fifo(path + ".REAL") && symlink((path + ".REAL").c_str(), path.c_str()) == 0;
}

struct EntryCase {
  const char* label;
  bool (*make)(const std::string& path);
};

const EntryCase not_files[] = {
    {"named pipe", make_fifo},
    {"socket", make_socket},
    {"character device", make_device},
    {"link to a named pipe", make_linked_fifo},
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }

class NotAFile : public ::testing::TestWithParam<EntryCase> {};

TEST_P(NotAFile, CannotBeOpenedAndNeverBlocks) {
  ScratchDrive drive;
  const std::string path = drive.path("ODD");
  if (!GetParam().make(path)) GTEST_SKIP() << "cannot make a " << GetParam().label << " here";
  struct stat before;
  ASSERT_EQ(lstat(path.c_str(), &before), 0);
  const auto names_before = files_test::entries(drive.dir);
  for (const char* mode : {"rt", "rb", "wt", "wb", "at", "ab"}) {
    SCOPED_TRACE(mode);
    // In a child, so that an open that blocks ends the child, not the test.
    const int status = files_test::in_child(
        [&] {
          errno = 0;
          FILE* f = dos_fopen("odd", mode);
          return f == nullptr && errno == EACCES ? 0 : 1;
        },
        10);
    EXPECT_EQ(status, 0) << (status == 128 + SIGALRM ? "the open blocked" : "the open was not refused");
  }
  EXPECT_NE(dos_remove("ODD"), 0);
  EXPECT_EQ(errno, EACCES);
  struct stat after;
  ASSERT_EQ(lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(files_test::entries(drive.dir), names_before);
}

INSTANTIATE_TEST_SUITE_P(Entries, NotAFile, ::testing::ValuesIn(not_files),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                           return support::case_name(info.param.label);
                         });

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

// Under a memory limit far below the file's size: the address sanitizer
// reserves more address space than any such limit allows, so there the
// child runs without one.
void limit_memory() {
  if (address_sanitizer) return;
  constexpr rlim_t limit = rlim_t(512) << 20;
  const struct rlimit memory = {limit, limit};
  setrlimit(RLIMIT_AS, &memory);
}

TEST(HugeFile, OpensReadsAndAppendsWithoutHoldingIt) {
  ScratchDrive drive;
  const std::string first = "Palette descriptor: HUGE\r\n";
  files_test::write_file(drive.path("HUGE"), first);
  constexpr off_t size = off_t(4) << 30;
  ASSERT_EQ(truncate(drive.path("HUGE").c_str(), size), 0);  // sparse: costs no disk
  struct stat before;
  ASSERT_EQ(stat(drive.path("HUGE").c_str(), &before), 0);

  const int status = files_test::in_child([&] {
    limit_memory();
    FILE* f = dos_fopen("HUGE", "rt");
    if (!f) return 1;
    char line[80];
    if (!fgets(line, sizeof line, f) || std::strcmp(line, "Palette descriptor: HUGE\n") != 0) return 2;
    if (dos_filelength(f) != static_cast<long>(size)) return 3;
    if (fseek(f, 0, SEEK_SET) != 0 || fgetc(f) != 'P') return 4;
    fclose(f);
    // An append that adds nothing costs nothing either.
    f = dos_fopen("HUGE", "at");
    if (!f || dos_filelength(f) != static_cast<long>(size)) return 5;
    if (files_test::entries(drive.dir).size() != 1) return 6;
    return fclose(f) == 0 ? 0 : 7;
  });
  EXPECT_EQ(status, 0);
  struct stat after;
  ASSERT_EQ(stat(drive.path("HUGE").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(files_test::entries(drive.dir), std::vector<std::string>{"HUGE"});
}

}  // namespace
