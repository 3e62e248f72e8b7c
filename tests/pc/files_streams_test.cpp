// DOS file streams: text-mode translation both ways, binary streams, the
// file length, and writes that reach the target only when closed complete.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "files_support.h"
#include "pc/dos_files.h"

using files_test::ScratchDrive;

namespace {

std::string read_all(FILE* f) {
  std::string s;
  int c;
  while ((c = fgetc(f)) != EOF) s += static_cast<char>(c);
  return s;
}

struct TranslationCase {
  const char* label;
  std::string disk;
  std::string text;  // as a text-mode reader sees it
};

const TranslationCase translations[] = {
    {"CR LF lines", "a\r\nb\r\n", "a\nb\n"},
    {"lone LF", "a\nb\n", "a\nb\n"},
    {"lone CR kept", "a\rb\r", "a\rb\r"},
    {"CR before CR LF", "c\r\r\nd", "c\r\nd"},
    {"CR LF across a long line", std::string(70000, 'x') + "\r\n", std::string(70000, 'x') + "\n"},
    {"empty", "", ""},
    {"high bytes", "\xff\x11\xd9\r\n", "\xff\x11\xd9\n"},
};

TEST(DosTextStreams, ReadingTurnsCrLfIntoLf) {
  for (const TranslationCase& c : translations) {
    SCOPED_TRACE(c.label);
    ScratchDrive drive;
    files_test::write_file(drive.path("T"), c.disk);
    FILE* f = dos_fopen("t", "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dos_filelength(f), static_cast<long>(c.disk.size()));
    EXPECT_EQ(read_all(f), c.text);
    // Rewinding gives the same characters again.
    ASSERT_EQ(fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(read_all(f), c.text);
    EXPECT_EQ(fclose(f), 0);

    f = dos_fopen("T", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), c.disk);
    fclose(f);
  }
}

TEST(DosTextStreams, WritingTurnsLfIntoCrLf) {
  const struct {
    const char* label;
    std::string text, disk;
  } cases[] = {
      {"lines", "a\nb\n", "a\r\nb\r\n"},
      {"CR written as is", "a\rb", "a\rb"},
      {"empty lines", "\n\n", "\r\n\r\n"},
      {"a long run", std::string(5000, '\n'), [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "\r\n";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDrive drive;
    FILE* f = dos_fopen("OUT.TXT", "wt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fwrite(c.text.data(), 1, c.text.size(), f), c.text.size());
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(files_test::read_file(drive.path("OUT.TXT")), c.disk);

    f = dos_fopen("BIN", "wb");
    ASSERT_NE(f, nullptr);
    fwrite(c.text.data(), 1, c.text.size(), f);
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(files_test::read_file(drive.path("BIN")), c.text);
  }
}

TEST(DosTextStreams, FormattedWritesAndAppend) {
  ScratchDrive drive;
  files_test::write_file(drive.path("LIB"), "old\r\n");
  FILE* f = dos_fopen("lib", "at");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos_filelength(f), 5);
  fprintf(f, "%s %d\n", "new", 7);
  fprintf(f, "%c", '\n');
  EXPECT_EQ(fclose(f), 0);
  EXPECT_EQ(files_test::read_file(drive.path("LIB")), "old\r\nnew 7\r\n\r\n");

  // Append to a name that is not there creates it.
  f = dos_fopen("FRESH", "at");
  ASSERT_NE(f, nullptr);
  fputs("x\n", f);
  EXPECT_EQ(fclose(f), 0);
  EXPECT_EQ(files_test::read_file(drive.path("FRESH")), "x\r\n");
}

TEST(DosTextStreams, BadModesAndNamesAreRefused) {
  ScratchDrive drive;
  files_test::write_file(drive.path("F"), "f");
  for (const char* mode : {"r+", "w+t", "x", "", "rz"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(dos_fopen("F", mode), nullptr);
  }
  EXPECT_EQ(dos_fopen("", "rt"), nullptr);
  EXPECT_EQ(dos_fopen("", "wt"), nullptr);
  EXPECT_EQ(dos_fopen("NOFILE", "rt"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  mkdir(drive.path("D").c_str(), 0755);
  EXPECT_EQ(dos_fopen("D", "rt"), nullptr);
  EXPECT_EQ(dos_fopen("D", "wt"), nullptr);
}

TEST(DosWrites, TargetStaysWholeUntilClose) {
  ScratchDrive drive;
  files_test::write_file(drive.path("PAL"), "old contents\r\n");
  FILE* f = dos_fopen("PAL", "wt");
  ASSERT_NE(f, nullptr);
  fputs("new contents\n", f);
  fflush(f);
  EXPECT_EQ(files_test::read_file(drive.path("PAL")), "old contents\r\n");
  EXPECT_EQ(files_test::entries(drive.dir).size(), 2u);  // the target and its temporary
  EXPECT_EQ(dos_filelength(f), 14);
  EXPECT_EQ(fclose(f), 0);
  EXPECT_EQ(files_test::read_file(drive.path("PAL")), "new contents\r\n");
  EXPECT_EQ(files_test::entries(drive.dir).size(), 1u);

  // A new file appears only when closed.
  f = dos_fopen("NEWONE", "wt");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(files_test::exists(drive.path("NEWONE")));
  EXPECT_EQ(fclose(f), 0);
  EXPECT_EQ(files_test::read_file(drive.path("NEWONE")), "");
}

TEST(DosWrites, ReplacingKeepsTheFilesPermissions) {
  ScratchDrive drive;
  files_test::write_file(drive.path("PAL"), "a\r\n");
  chmod(drive.path("PAL").c_str(), 0640);
  FILE* f = dos_fopen("PAL", "wt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fclose(f), 0);
  struct stat st;
  ASSERT_EQ(stat(drive.path("PAL").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(DosWrites, ReadOnlyFileIsNotWritten) {
  ScratchDrive drive;
  files_test::write_file(drive.path("RO"), "keep\r\n");
  chmod(drive.path("RO").c_str(), 0444);
  for (const char* mode : {"wt", "at", "wb"}) {
    SCOPED_TRACE(mode);
    errno = 0;
    EXPECT_EQ(dos_fopen("RO", mode), nullptr);
    EXPECT_EQ(errno, EACCES);
  }
  EXPECT_NE(dos_remove("RO"), 0);
  EXPECT_EQ(files_test::read_file(drive.path("RO")), "keep\r\n");
  EXPECT_EQ(files_test::entries(drive.dir).size(), 1u);
}

TEST(DosWrites, FailedRenameReportsEofAndLeavesTheTarget) {
  ScratchDrive drive;
  files_test::write_file(drive.path("PAL"), "old\r\n");
  FILE* f = dos_fopen("PAL", "wt");
  ASSERT_NE(f, nullptr);
  fputs("new\n", f);
  // Something else takes the name meanwhile: a directory that is not empty.
  ASSERT_EQ(unlink(drive.path("PAL").c_str()), 0);
  ASSERT_EQ(mkdir(drive.path("PAL").c_str(), 0755), 0);
  files_test::write_file(drive.path("PAL/inside"), "i");
  EXPECT_EQ(fclose(f), EOF);
  EXPECT_EQ(files_test::read_file(drive.path("PAL/inside")), "i");
  EXPECT_EQ(files_test::entries(drive.dir).size(), 1u);  // no temporary left
}

TEST(DosWrites, FailedWriteReportsEofAndLeavesTheTarget) {
  ScratchDrive drive;
  const std::string old(3000, 'o');
  files_test::write_file(drive.path("PAL"), old);
  // In a child whose files may not grow past 2000 bytes, so the writes fail.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {2000, 2000};
    setrlimit(RLIMIT_FSIZE, &limit);
    FILE* f = dos_fopen("PAL", "wt");
    if (!f) _exit(3);
    for (int i = 0; i < 1000; ++i) fputs("new line of text\n", f);
    _exit(fclose(f) == EOF ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "fclose did not report the failed write";
  EXPECT_EQ(files_test::read_file(drive.path("PAL")), old);
  EXPECT_EQ(files_test::entries(drive.dir).size(), 1u);
}

TEST(DosWrites, ResetAbandonsOpenWrites) {
  ScratchDrive drive;
  files_test::write_file(drive.path("PAL"), "old\r\n");
  FILE* f = dos_fopen("PAL", "wt");
  ASSERT_NE(f, nullptr);
  fputs("half", f);
  fflush(f);
  pc::machine().dos.files.abandon_writes();
  EXPECT_EQ(files_test::entries(drive.dir).size(), 1u);
  fclose(f);
  EXPECT_EQ(files_test::read_file(drive.path("PAL")), "old\r\n");
}

TEST(DosWrites, ProcessEndRemovesAbandonedTemporaries) {
  ScratchDrive drive;
  files_test::write_file(drive.path("PAL"), "old\r\n");
  for (bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "exit");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FILE* f = dos_fopen("PAL", "wt");
      if (!f) _exit(3);
      fputs("half written\n", f);
      fflush(f);
      if (by_signal) raise(SIGTERM);
      exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(files_test::read_file(drive.path("PAL")), "old\r\n");
    EXPECT_EQ(files_test::entries(drive.dir).size(), 1u);
  }
}

struct OpenRecorder : pc::MachineObserver {
  void file_opened(const std::string& op, const std::string& name) override { events.push_back(op + " " + name); }
  std::vector<std::string> events;
};

TEST(DosFiles, OpensAreReported) {
  ScratchDrive drive;
  OpenRecorder recorder;
  pc::machine().observers.attach(&recorder);
  files_test::write_file(drive.path("PAL1"), "x\r\n");
  const struct {
    const char* name;
    const char* mode;
  } opens[] = {{"pal1", "rt"}, {"pal1", "at"}, {"Pal1", "wt"}, {"NEW", "wt"}, {"MISSING", "rt"}, {"ADD", "at"}};
  for (const auto& o : opens) {
    if (FILE* f = dos_fopen(o.name, o.mode)) fclose(f);
  }
  const std::vector<std::string> expected = {"open pal1", "replace pal1", "replace Pal1", "create NEW", "create ADD"};
  EXPECT_EQ(recorder.events, expected);
  pc::machine().observers.clear();
}

}  // namespace

namespace {

TEST(DosWrites, ALinkInsideTheDriveIsWrittenThrough) {
  ScratchDrive drive;
  files_test::write_file(drive.path("REAL"), "old\r\n");
  ASSERT_EQ(symlink("REAL", drive.path("ALIAS").c_str()), 0);
  FILE* f = dos_fopen("alias", "wt");
  ASSERT_NE(f, nullptr);
  fputs("new\n", f);
  ASSERT_EQ(fclose(f), 0);
  EXPECT_EQ(files_test::read_file(drive.path("REAL")), "new\r\n");
  struct stat st;
  ASSERT_EQ(lstat(drive.path("ALIAS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
