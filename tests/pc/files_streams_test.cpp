// DOS file streams: text-mode translation both ways, binary streams, the
// file length, and writes that reach the target only when closed complete.
#include <fcntl.h>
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

// The result of fgetc stays an int so that a 0xFF byte, which the "high bytes" case contains, is
// not mistaken for EOF. A read error ends the loop just as the end of the file does.
std::string read_all(FILE* f) {
  std::string s;
  int c;
  while ((c = fgetc(f)) != EOF) s += static_cast<char>(c);
  return s;
}

// Both sides are std::string rather than C strings so that NUL bytes count as contents.
struct TranslationCase {
  const char* label;
  std::string disk;
  std::string text;  // as a text-mode reader sees it
};

// With 16383 x's a CR lands at offset 16383, the last of the first 16384 bytes, so the decision
// whether to drop it depends on a byte beyond that boundary. The NUL case passes its lengths, 5
// and 4, because construction from the bare literal would stop at the NUL. The literal with abc is
// split after \x1a because a hex escape swallows the hex digits that follow it.
const TranslationCase translations[] = {
    {"CR LF lines", "a\r\nb\r\n", "a\nb\n"},
    {"lone LF", "a\nb\n", "a\nb\n"},
    {"lone CR kept", "a\rb\r", "a\rb\r"},
    {"CR before CR LF", "c\r\r\nd", "c\r\nd"},
    {"CR LF across a long line", std::string(70000, 'x') + "\r\n", std::string(70000, 'x') + "\n"},
    {"empty", "", ""},
    {"high bytes", "\xff\x11\xd9\r\n", "\xff\x11\xd9\n"},
    {"NUL bytes kept", std::string("a\0b\r\n", 5), std::string("a\0b\n", 4)},
    {"CR LF across two pieces of the file", std::string(16383, 'x') + "\r\nz",
     std::string(16383, 'x') + "\nz"},
    {"lone CR at the end of a piece", std::string(16383, 'x') + "\rz", std::string(16383, 'x') + "\rz"},
    {"lone CR at the end", "a\r", "a\r"},
    // DOS's text mode ends the file at its end-of-file byte.
    {"ends at 0x1A", "a\r\nb\r\n\x1a", "a\nb\n"},
    {"nothing after 0x1A", "a\x1a\r\nmore\r\n", "a"},
    {"0x1A first",
     "\x1a"
     "abc",
     ""},
    {"CR before 0x1A", "a\r\x1a", "a\r"},
    {"0x1A after a long run", std::string(40000, 'y') + "\x1a" + std::string(40000, 'n'),
     std::string(40000, 'y')},
};

TEST(DosTextStreams, ReadingTurnsCrLfIntoLf) {
  for (const TranslationCase& c : translations) {
    SCOPED_TRACE(c.label);
    ScratchDrive drive;
    files_test::write_file(drive.path("T"), c.disk);
    FILE* f = dos_fopen("t", "rt");
    ASSERT_NE(f, nullptr);
    // The length counts bytes on disk, not characters delivered: for "a\x1a\r\nmore\r\n" it is 10,
    // although a text reader gets one character.
    EXPECT_EQ(dos_filelength(f), static_cast<long>(c.disk.size()));
    EXPECT_EQ(read_all(f), c.text);
    // Rewinding gives the same characters again.
    ASSERT_EQ(fseek(f, 0, SEEK_SET), 0);
    // The fseek before this also clears the end-of-file mark that the first read left on the
    // stream; without it fgetc would keep returning EOF.
    EXPECT_EQ(read_all(f), c.text);
    EXPECT_EQ(fclose(f), 0);

    // The binary stream is the control: CRs, 0x1A and the bytes after it must all come through,
    // which shows that text mode hid them and the file still holds them.
    f = dos_fopen("T", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), c.disk);
    fclose(f);
  }
}

// Positions in a text stream count the characters a reader sees.
TEST(DosTextStreams, PositionsCountCharactersAsRead) {
  // The disk holds 11 bytes: "ab", CR LF, "cd", CR LF, 0x1A, "zz". A text reader sees 6
  // characters, a b LF c d LF, at positions 0 to 5.
  ScratchDrive drive;
  files_test::write_file(drive.path("T"),
                         "ab\r\ncd\r\n\x1a"
                         "zz");
  FILE* f = dos_fopen("T", "rt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fgetc(f), 'a');
  EXPECT_EQ(fgetc(f), 'b');
  EXPECT_EQ(fgetc(f), '\n');
  // Four bytes of the file are used up by now, a, b, CR and LF, but the reader got three
  // characters.
  EXPECT_EQ(ftell(f), 3);
  ASSERT_EQ(fseek(f, 1, SEEK_SET), 0);
  EXPECT_EQ(fgetc(f), 'b');
  ASSERT_EQ(fseek(f, 0, SEEK_END), 0);
  // The end of the text stream is where 0x1A stands, so seeking to the end gives 6 and not 11, and
  // the next read is EOF.
  EXPECT_EQ(ftell(f), 6);
  EXPECT_EQ(fgetc(f), EOF);
  // Position 4 is 'd', which lies at byte 5 on disk because of the one CR before it.
  ASSERT_EQ(fseek(f, 4, SEEK_SET), 0);
  EXPECT_EQ(fgetc(f), 'd');
  // Reading 'd' moved the position from 4 to 5, so two back is 3, the 'c'.
  ASSERT_EQ(fseek(f, -2, SEEK_CUR), 0);
  EXPECT_EQ(fgetc(f), 'c');
  // A position before the start is refused, and the stream stays usable for the length check that
  // follows.
  EXPECT_NE(fseek(f, -1, SEEK_SET), 0);
  EXPECT_EQ(dos_filelength(f), 11) << "the length is the file's, as the disk holds it";
  fclose(f);

  f = dos_fopen("T", "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseek(f, 0, SEEK_END), 0);
  EXPECT_EQ(ftell(f), 11);
  // In binary, positions are byte offsets: two lines of 4 bytes each put 0x1A at offset 8.
  ASSERT_EQ(fseek(f, 8, SEEK_SET), 0);
  EXPECT_EQ(fgetc(f), 0x1A);
  fclose(f);
}

// Each text is written twice, through a text stream and through a binary one. The first must gain
// a CR before every LF and the second must reach the disk unchanged.
TEST(DosTextStreams, WritingTurnsLfIntoCrLf) {
  const struct {
    const char* label;
    std::string text, disk;
  } cases[] = {
      {"lines", "a\nb\n", "a\r\nb\r\n"},
      {"CR written as is", "a\rb", "a\rb"},
      {"empty lines", "\n\n", "\r\n\r\n"},
      {"a long run", std::string(5000, '\n'),
       [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "\r\n";
         return s;
       }()},
      {"more lines than one write translates at once",
       [] {
         // Every seventh line is empty, so line ends fall at uneven distances. That makes 8572
         // bare LFs and 51428 lines of 4 characters, 214284 characters in all, which grow by 60000
         // CRs to 274284 bytes on disk.
         std::string s;
         for (int i = 0; i < 60000; ++i) s += i % 7 ? "abc\n" : "\n";
         return s;
       }(),
       [] {
         // This must choose its lines by the same i % 7 rule as the input above, or the two sides
         // stop matching.
         std::string s;
         for (int i = 0; i < 60000; ++i) s += i % 7 ? "abc\r\n" : "\r\n";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDrive drive;
    FILE* f = dos_fopen("OUT.TXT", "wt");
    ASSERT_NE(f, nullptr);
    // fwrite counts the characters handed in, not the bytes after translation: "a\nb\n" reports 4
    // although 6 bytes reach the file.
    EXPECT_EQ(fwrite(c.text.data(), 1, c.text.size(), f), c.text.size());
    // The close has to come before the file is read back, because the target does not get its
    // contents earlier.
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(files_test::read_file(drive.path("OUT.TXT")), c.disk);

    f = dos_fopen("BIN", "wb");
    ASSERT_NE(f, nullptr);
    fwrite(c.text.data(), 1, c.text.size(), f);
    EXPECT_EQ(fclose(f), 0);
    EXPECT_EQ(files_test::read_file(drive.path("BIN")), c.text);
  }
}

// The old 5 bytes stay in front, and "new 7\n" and the single "\n" each gain a CR. A line end
// passed through %c is translated like one in the format string, since translation works on the
// characters that reach the stream.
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

// F exists and is readable, so for the bad modes nothing but the mode can be the reason for
// refusal. The list covers update modes with '+', an unknown first letter, an empty mode and a
// valid letter followed by an unknown one.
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
  // A directory is refused for reading and for writing alike, although its name is found.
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
  // Flushing moves the text out of the stdio buffer, so the checks below see where written bytes
  // go before the close: into the temporary, not into PAL.
  fflush(f);
  EXPECT_EQ(files_test::read_file(drive.path("PAL")), "old contents\r\n");
  EXPECT_EQ(files_test::entries(drive.dir).size(), 2u);  // the target and its temporary
  // For a stream being written the length counts the translated bytes so far: 13 characters plus
  // one CR.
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

// The new contents stand where the old file stood: its permissions, and
// its owner and group when this process may give them (as root it may).
TEST(DosWrites, ReplacingKeepsTheFilesModeAndOwner) {
  const struct {
    const char* label;
    mode_t mode;
    // Such a file has to be handed over with chown, which takes root, so the case is passed over
    // otherwise.
    bool someone_elses;  // owned by the unprivileged user (only as root)
  } cases[] = {
      {"owner only", 0600, false},
      {"group may read", 0640, false},
      {"executable", 0755, false},
      {"others may write", 0666, false},
      {"set-user-ID dropped as a write drops it", 04755, false},
      {"another user's file", 0664, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.someone_elses && geteuid() != 0) continue;
    // Both modes end by putting a new file in place of the old one, so both have to carry the mode
    // and owner across.
    for (const char* mode : {"wt", "at"}) {
      SCOPED_TRACE(mode);
      ScratchDrive drive;
      files_test::write_file(drive.path("PAL"), "a\r\n");
      // chmod sets the bits exactly, whereas a mode given at creation would be cut down by the
      // umask.
      chmod(drive.path("PAL").c_str(), c.mode);
      if (c.someone_elses) {
        ASSERT_EQ(chown(drive.path("PAL").c_str(), files_test::nobody_uid, files_test::nobody_gid), 0);
      }
      struct stat before;
      ASSERT_EQ(stat(drive.path("PAL").c_str(), &before), 0);
      FILE* f = dos_fopen("PAL", mode);
      ASSERT_NE(f, nullptr);
      fputs("b\n", f);
      EXPECT_EQ(fclose(f), 0);
      struct stat st;
      ASSERT_EQ(stat(drive.path("PAL").c_str(), &st), 0);
      // The mask 01777 takes the set-user-ID and set-group-ID bits out of the expected mode, so
      // 04755 must come back as 0755, while 0640 comes back as it was.
      EXPECT_EQ(st.st_mode & 07777, c.mode & 01777);
      EXPECT_EQ(st.st_uid, before.st_uid);
      EXPECT_EQ(st.st_gid, before.st_gid);
    }
  }
}

// A file this user may not write is refused and stays exactly as it was:
// contents, owner, mode, inode and links. Asked as an unprivileged user,
// since root may write anything but a file without any write permission.
TEST(DosWrites, FileThisUserMayNotWriteIsRefused) {
  // Mode 0466 is refused to the owner although group and others may write, because the system
  // looks at the owner's bits alone when the owner asks.
  const struct {
    const char* label;
    mode_t mode;
    bool roots;  // owned by root (only when the tests run as root)
  } cases[] = {
      {"no write permission for anyone", 0444, false},
      {"others and group may write, the owner may not", 0466, false},
      {"root's file, writable by root only", 0644, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.roots && geteuid() != 0) continue;
    ScratchDrive drive;
    files_test::write_file(drive.path("RO"), "keep\r\n");
    // A second link shows a replacement: a new file renamed over RO would have one link and
    // another inode, even with equal contents.
    ASSERT_EQ(link(drive.path("RO").c_str(), drive.path("LINK").c_str()), 0);
    ASSERT_EQ(chmod(drive.path("RO").c_str(), c.mode), 0);
    const uid_t user = files_test::unprivileged_uid();
    const gid_t group = files_test::unprivileged_gid();
    // The directory is the user's: only the file's own permission refuses.
    ASSERT_EQ(chown(drive.dir.c_str(), user, group), 0);
    // The user must own the file for the owner bits of 0444 and 0466 to decide. The third case
    // leaves it with root, so that the bits for others decide.
    if (!c.roots) {
      ASSERT_EQ(chown(drive.path("RO").c_str(), user, group), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(drive.path("RO").c_str(), &before), 0);
    // Privileges are dropped in a child so that this process keeps its own for the cases to come.
    // The child returns its number of failures, at most 4, so 99 cannot be confused with a count.
    const int status = files_test::in_child([&] {
      if (!files_test::become_unprivileged()) return 99;
      int failures = 0;
      for (const char* mode : {"wt", "at", "wb"}) {
        // Cleared before each open so that an EACCES left by the previous mode cannot pass for
        // this one's.
        errno = 0;
        FILE* f = dos_fopen("RO", mode);
        if (f != nullptr || errno != EACCES) ++failures;
        if (f) fclose(f);
      }
      // The user owns the directory, so the system itself would allow the unlink. The refusal for
      // a file nobody may write has to come from dos_remove.
      if (c.mode == 0444 && dos_remove("RO") == 0) ++failures;
      return failures;
    });
    // Skipping leaves the whole test, including the cases not yet tried.
    if (status == 99) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(status, 0);
    struct stat after;
    ASSERT_EQ(stat(drive.path("RO").c_str(), &after), 0);
    EXPECT_EQ(files_test::read_file(drive.path("RO")), "keep\r\n");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(files_test::entries(drive.dir).size(), 2u);
  }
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
  // A regular file cannot be renamed over a directory, so the last step of the write fails inside
  // fclose, and its return value is where the program learns of it.
  EXPECT_EQ(fclose(f), EOF);
  EXPECT_EQ(files_test::read_file(drive.path("PAL/inside")), "i");
  EXPECT_EQ(files_test::entries(drive.dir).size(), 1u);  // no temporary left
}

// A write that waits on the file as it was read completes over that file
// and over nothing else: a file written again meanwhile, in place or
// renamed over it, keeps what the other program wrote.
TEST(DosWrites, WriteWaitingOnTheReadFileCompletesOnlyOverThatFile) {
  // "OTHER\r\n" is as long as "first\r\n", 7 bytes, so in that case the size cannot give the
  // change away. The version written in place keeps its inode but grows to 8 bytes.
  const struct {
    const char* label;
    void (*other_program)(const std::string& path);  // null: nobody else
    bool completes;
  } cases[] = {
      {"unchanged", nullptr, true},
      {"written in place, longer",
       [](const std::string& path) { files_test::write_file(path, "other\r\n!"); }, false},
      {"renamed over, as long",
       [](const std::string& path) {
         files_test::write_file(path + ".NEW", "OTHER\r\n");
         ASSERT_EQ(rename((path + ".NEW").c_str(), path.c_str()), 0);
       },
       false},
      {"removed", [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDrive drive;
    files_test::write_file(drive.path("PAL"), "first\r\n");
    FILE* in = dos_fopen("PAL", "rt");
    ASSERT_NE(in, nullptr);
    DosFileStamp stamp;
    // The stamp comes from the open stream, so it describes the very file that is read below,
    // whatever the name leads to later.
    ASSERT_EQ(dos_filestamp(in, &stamp), 0);
    EXPECT_EQ(read_all(in), "first\n");
    fclose(in);
    if (c.other_program) c.other_program(drive.path("PAL"));
    const std::string other = files_test::read_file(drive.path("PAL"));
    // Opening for writing succeeds even after the other program's change. The stamp is handed over
    // before the close, and it is the close that compares and refuses.
    FILE* out = dos_fopen("PAL", "wt");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(dos_replace_only_unchanged(out, &stamp), 0);
    fputs("mine\n", out);
    errno = 0;
    if (c.completes) {
      EXPECT_EQ(fclose(out), 0);
      EXPECT_EQ(files_test::read_file(drive.path("PAL")), "mine\r\n");
    } else {
      EXPECT_EQ(fclose(out), EOF);
      EXPECT_EQ(errno, EACCES);
      EXPECT_EQ(files_test::read_file(drive.path("PAL")), other);
    }
    // The removed file must not come back, so that case ends with no entries and the others with
    // one.
    EXPECT_LE(files_test::entries(drive.dir).size(), 1u);  // no temporary left
  }
  // Only streams of DOS files have stamps and take them.
  DosFileStamp stamp;
  EXPECT_EQ(dos_filestamp(stdin, &stamp), -1);
  EXPECT_EQ(dos_replace_only_unchanged(stdout, &stamp), -1);
}

// setmode on a stream being written: from binary on, bytes go out as they
// are; back in text mode LF is CR LF again.
TEST(DosWrites, SetmodeSwitchesHowLineEndsAreWritten) {
  ScratchDrive drive;
  FILE* out = dos_fopen("OUT", "wt");
  ASSERT_NE(out, nullptr);
  fputs("a\n", out);
  // The call returns the mode that was in force. "a\n" may still sit in the stream's buffer here,
  // yet it must go out as "a\r\n", under the mode in which it was written.
  EXPECT_EQ(dos_setmode(out, dos_binary_mode), dos_text_mode);
  fputs("b\n\x1a\r\n", out);
  EXPECT_EQ(dos_setmode(out, dos_text_mode), dos_binary_mode);
  fputs("c\n", out);
  // Zero is neither of the two modes. It is refused, and the "c\n" written before it still ends in
  // CR LF.
  EXPECT_EQ(dos_setmode(out, 0), -1);
  EXPECT_EQ(errno, EINVAL);
  ASSERT_EQ(fclose(out), 0);
  EXPECT_EQ(files_test::read_file(drive.path("OUT")), "a\r\nb\n\x1a\r\nc\r\n");
  FILE* in = dos_fopen("OUT", "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(dos_setmode(in, dos_binary_mode), -1);  // only streams that write
  fclose(in);
}

// Writes that fail partway (here: over the file-size limit, as `ulimit -f`
// sets it) make fclose report EOF and leave the target and nothing else.
TEST(DosWrites, FailedWriteReportsEofAndLeavesTheTarget) {
  // The old 3000 bytes fit under the limit of 4000 set below, so an append can copy them and fails
  // only in the new text. The 1000 lines of 17 characters go far past the limit in each mode.
  const std::string old(3000, 'o');
  // Passing the limit raises SIGXFSZ, whose default action ends the process; when it is ignored,
  // the write just fails. The program must reach its fclose both ways.
  for (bool program_ignores_sigxfsz : {false, true}) {
    for (const char* mode : {"wt", "at", "wb"}) {
      SCOPED_TRACE(std::string(mode) +
                   (program_ignores_sigxfsz ? ", SIGXFSZ ignored" : ", SIGXFSZ as it comes"));
      ScratchDrive drive;
      files_test::write_file(drive.path("PAL"), old);
      // The limit is lowered in a child because it holds for the whole process, and an
      // unprivileged process cannot raise its hard limit again.
      const int status = files_test::in_child([&] {
        if (program_ignores_sigxfsz) signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {4000, 4000};
        setrlimit(RLIMIT_FSIZE, &limit);
        FILE* f = dos_fopen("PAL", mode);
        if (!f) return 3;
        // The results of fputs are not looked at: a program that checks nothing but fclose must
        // still learn of the failure.
        for (int i = 0; i < 1000; ++i) fputs("new line of text\n", f);
        // The status is 0 only when fclose reports EOF with errno ENOSPC, the error of a full
        // disk; 3 means the open itself failed.
        return fclose(f) == EOF && errno == ENOSPC ? 0 : 1;
      });
      EXPECT_EQ(status, 0) << (status == 128 + SIGXFSZ ? "SIGXFSZ ended the program"
                                                       : "fclose did not report the failed write");
      EXPECT_EQ(files_test::read_file(drive.path("PAL")), old);
      EXPECT_EQ(files_test::entries(drive.dir), std::vector<std::string>{"PAL"});
    }
  }
}

// An append that writes nothing leaves the file as it was, the very same
// file: contents, inode, links, time of change; no temporary appears.
TEST(DosWrites, AppendThatWritesNothingTouchesNothing) {
  // None of these ways hands the stream a character, though each might tempt an implementation to
  // start its copy early.
  const struct {
    const char* label;
    void (*use)(FILE* f);
  } ways[] = {
      {"closed at once", [](FILE*) {}},
      {"its length asked", [](FILE* f) { dos_filelength(f); }},
      {"flushed", [](FILE* f) { fflush(f); }},
      {"an empty string written", [](FILE* f) { fputs("", f); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.label);
    ScratchDrive drive;
    files_test::write_file(drive.path("PAL"), "old\r\n");
    ASSERT_EQ(link(drive.path("PAL").c_str(), drive.path("LINK").c_str()), 0);
    // The times are set far back so that a rewrite shows in whole seconds, even one made in the
    // same second as the setup.
    struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, drive.path("PAL").c_str(), long_ago, 0), 0);
    struct stat before;
    ASSERT_EQ(stat(drive.path("PAL").c_str(), &before), 0);
    FILE* f = dos_fopen("pal", "at");
    ASSERT_NE(f, nullptr);
    way.use(f);
    EXPECT_EQ(files_test::entries(drive.dir).size(), 2u) << "a temporary was made";
    EXPECT_EQ(fclose(f), 0);
    struct stat after;
    ASSERT_EQ(stat(drive.path("PAL").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(files_test::read_file(drive.path("PAL")), "old\r\n");
    EXPECT_EQ(files_test::entries(drive.dir).size(), 2u);
  }
}

// The old contents are copied beside the file only once the program
// writes, and reach the file with what was added when it is closed.
TEST(DosWrites, AppendCopiesTheFileAtTheFirstWrite) {
  // The file has 23 + 100000 + 2 = 100025 bytes and two CRs, so a text reader sees 100023
  // characters. Adding "end\n" brings 5 bytes and 4 characters, giving a length of 100030 and a
  // position of 100027.
  ScratchDrive drive;
  const std::string old = "Palette descriptor: A\r\n" + std::string(100000, 'x') + "\r\n";
  files_test::write_file(drive.path("LIB"), old);
  FILE* f = dos_fopen("LIB", "at");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos_filelength(f), static_cast<long>(old.size()));
  // Opening and asking for the length made no copy: LIB is still alone in the directory.
  EXPECT_EQ(files_test::entries(drive.dir).size(), 1u);
  EXPECT_EQ(ftell(f), static_cast<long>(old.size() - 2)) << "the characters a reader sees";
  fputs("end\n", f);
  fflush(f);
  EXPECT_EQ(files_test::entries(drive.dir).size(), 2u);
  EXPECT_EQ(files_test::read_file(drive.path("LIB")), old) << "the file itself is whole until closed";
  EXPECT_EQ(dos_filelength(f), static_cast<long>(old.size() + 5));
  EXPECT_EQ(ftell(f), static_cast<long>(old.size() - 2 + 4));
  EXPECT_EQ(fclose(f), 0);
  EXPECT_EQ(files_test::read_file(drive.path("LIB")), old + "end\r\n");
  EXPECT_EQ(files_test::entries(drive.dir), std::vector<std::string>{"LIB"});
}

// Temporaries that a stopped process left beside a file go when the file is
// next opened for writing, but only ours: of our name pattern, for this
// file, a regular file, older than this process, its writer gone.
TEST(DosWrites, StaleTemporariesOfOursAreRemovedAtTheNextOpen) {
  // The names need one process ID with no process behind it and one that is surely running; the
  // parent of this test serves as the second.
  const std::string gone = std::to_string(files_test::ended_pid());
  const std::string alive = std::to_string(getppid());
  // Within this test the enumerator link hides the system call of the same name.
  enum Kind { file, directory, link };
  // The first row meets every condition for removal and each later row breaks one, so a file that
  // is wrongly removed points to the check that failed.
  const struct {
    const char* label;
    std::string name;
    bool recent;  // changed after this process started
    Kind kind;
    bool removed;
  } cases[] = {
      {"ours, its writer gone", ".PAL.~rs-" + gone + "-a1B2c3", false, file, true},
      {"ours, its writer still running", ".PAL.~rs-" + alive + "-a1B2c3", false, file, false},
      {"ours, but newer than this process", ".PAL.~rs-" + gone + "-d4E5f6", true, file, false},
      {"another file's", ".OTHER.~rs-" + gone + "-a1B2c3", false, file, false},
      {"someone else's pattern", ".PAL.a1B2c3", false, file, false},
      {"a PID that is no number", ".PAL.~rs-12x4-a1B2c3", false, file, false},
      {"no PID", ".PAL.~rs--a1B2c3", false, file, false},
      {"too short a tail", ".PAL.~rs-" + gone + "-a1B", false, file, false},
      {"something after the tail", ".PAL.~rs-" + gone + "-a1B2c3.bak", false, file, false},
      {"a directory", ".PAL.~rs-" + gone + "-g7H8i9", false, directory, false},
      {"a link", ".PAL.~rs-" + gone + "-j0K1l2", false, link, false},
  };
  for (const char* mode : {"wt", "at"}) {
    SCOPED_TRACE(mode);
    ScratchDrive drive;
    files_test::write_file(drive.path("PAL"), "old\r\n");
    files_test::write_file(drive.path("KEEP"), "k");
    for (const auto& c : cases) {
      const std::string path = drive.path(c.name);
      if (c.kind == file) files_test::write_file(path, "half");
      if (c.kind == directory) mkdir(path.c_str(), 0755);
      if (c.kind == link) {
        ASSERT_EQ(symlink("KEEP", path.c_str()), 0);
      }
      const timespec an_hour_ago = {time(nullptr) - 3600, 0};
      const timespec in_an_hour = {time(nullptr) + 3600, 0};
      // The second entry is the time of modification, the one that varies. An hour ahead is later
      // than this process's start however long the tests have run.
      const timespec times[2] = {an_hour_ago, c.recent ? in_an_hour : an_hour_ago};
      // Without AT_SYMLINK_NOFOLLOW the link's row would change the times of KEEP instead of its
      // own.
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    FILE* f = dos_fopen("PAL", mode);
    ASSERT_NE(f, nullptr);
    // Looked at while the stream is still open, since the cleanup belongs to the open and not to
    // the close.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      EXPECT_EQ(files_test::exists(drive.path(c.name)), !c.removed);
    }
    fclose(f);
    // KEEP is what the link points to, so its contents show that nothing was done through the
    // link.
    EXPECT_EQ(files_test::read_file(drive.path("KEEP")), "k");
  }
}

// What is appended to a text file comes before no end-of-file byte, where
// every text reader would stop short of it; binary appends keep every byte.
TEST(DosWrites, TextAppendGoesBeforeNoEndOfFileByte) {
  // Trailing 0x1A bytes are dropped however many there are: "a\r\n\x1a\x1a" plus "b\n" gives
  // "a\r\nb\r\n". The binary literal is split because \x1ab would be read as a single escape.
  const struct {
    const char* label;
    const char* mode;
    std::string old, after;
  } cases[] = {
      {"one end-of-file byte", "at", "a\r\n\x1a", "a\r\nb\r\n"},
      {"several", "at", "a\r\n\x1a\x1a", "a\r\nb\r\n"},
      {"none", "at", "a\r\n", "a\r\nb\r\n"},
      {"only the byte", "at", "\x1a", "b\r\n"},
      {"binary keeps it", "ab", "a\r\n\x1a",
       "a\r\n\x1a"
       "b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDrive drive;
    files_test::write_file(drive.path("LIB"), c.old);
    FILE* f = dos_fopen("LIB", c.mode);
    ASSERT_NE(f, nullptr);
    fputs("b\n", f);
    ASSERT_EQ(fclose(f), 0);
    EXPECT_EQ(files_test::read_file(drive.path("LIB")), c.after);
  }
}

// Abandoning removes the temporary at once but leaves the stream for the program to close. That
// later fclose must not put the half-written text in place of PAL.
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

// The two ends take different paths: exit runs the exit handlers and closes open streams, while a
// signal runs neither, so the temporary has to be removed on both.
TEST(DosWrites, ProcessEndRemovesAbandonedTemporaries) {
  ScratchDrive drive;
  files_test::write_file(drive.path("PAL"), "old\r\n");
  for (bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "exit");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FILE* f = dos_fopen("PAL", "wt");
      // _exit skips the exit handlers, and status 3 keeps a failed open apart from a normal end.
      if (!f) _exit(3);
      fputs("half written\n", f);
      fflush(f);
      if (by_signal) raise(SIGTERM);
      // exit closes the streams still open, but here that must not count as the program's own
      // fclose: the half-written file is dropped, not completed.
      exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child got as far as its half-written file and ended as it meant to.
    if (by_signal) {
      // The cleanup must not swallow the signal: the parent still has to see a child ended by
      // SIGTERM.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(files_test::read_file(drive.path("PAL")), "old\r\n");
    EXPECT_EQ(files_test::entries(drive.dir).size(), 1u);
  }
}

// Keeps one line per reported open, in the order of the calls, with the operation in front of the
// name.
struct OpenRecorder : pc::MachineObserver {
  void file_opened(const std::string& op, const std::string& name) override {
    events.push_back(op + " " + name);
  }
  std::vector<std::string> events;
};

TEST(DosFiles, OpensAreReported) {
  ScratchDrive drive;
  OpenRecorder recorder;
  // The observer list holds a pointer to this local object, so it is cleared at the end of the
  // test, before the recorder goes away.
  pc::machine().observers.attach(&recorder);
  files_test::write_file(drive.path("PAL1"), "x\r\n");
  const struct {
    const char* name;
    const char* mode;
  } opens[] = {{"pal1", "rt"}, {"pal1", "at"},    {"Pal1", "wt"},
               {"NEW", "wt"},  {"MISSING", "rt"}, {"ADD", "at"}};
  for (const auto& o : opens) {
    if (FILE* f = dos_fopen(o.name, o.mode)) fclose(f);
  }
  // Six opens give five events, since the failed open of MISSING reports nothing. An append counts
  // as "replace" when the file exists and as "create" when it does not, and names keep the case
  // the program used.
  const std::vector<std::string> expected = {"open pal1", "replace pal1", "replace Pal1", "create NEW",
                                             "create ADD"};
  EXPECT_EQ(recorder.events, expected);
  pc::machine().observers.clear();
}

}  // namespace

namespace {

// The finished write has to land on the link's target. Renaming the temporary over ALIAS itself
// would turn the link into a regular file and leave REAL with its old contents.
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
  // lstat looks at the link itself, where stat would follow it and describe REAL.
  ASSERT_EQ(lstat(drive.path("ALIAS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
