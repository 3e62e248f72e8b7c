// A save never loses or damages a file: files that can not be created or
// written give message 7 and stay as they were, a file another program
// writes while a record is being replaced keeps what that program wrote,
// and a program stopped in the middle of a save (killed, or its key script
// used up) leaves the old file whole.
#include <gtest/gtest.h>

#include <chrono>

#include "files_fixture.h"
#include "palfile/palfile.h"
#include "tests/editor/editor_support.h"

using palfile_test::record;
using palfile_test::sample_palette;
using palfile_test::ScratchDrive;
using palfile_test::startup_palette;

namespace {

const std::string two_records = record("ALPHA", sample_palette(1)) + record("BRAVO", sample_palette(2));

struct Way {
  const char* label;
  std::string keys;  // after the name and its Enter, up to the step that writes
  size_t key;        // the key after which message 7 shows
};

// The keys "wpal<Enter>" are keys 0 to 4.
const Way ways[] = {
    {"replace the file", "0", 5},
    {"append a record", "10", 6},
    {"replace a record", "11<Enter>", 7},
};

TEST(SaveSafety, ReadOnlyFileGivesMessage7) {
  for (const Way& way : ways) {
    SCOPED_TRACE(way.label);
    ScratchDrive drive;
    drive.put("PAL", two_records);
    chmod(drive.path("PAL").c_str(), 0444);
    auto run = drive.run("wpal<Enter>" + way.keys + "xq");
    EXPECT_EQ(run.status, 0);
    auto tones = run.tones_after_keys();
    ASSERT_GT(tones.size(), way.key + 1);
    EXPECT_EQ(tones[way.key], 2);
    EXPECT_EQ(tones[way.key + 1], 0);  // the key ends the command
    EXPECT_EQ(drive.get("PAL"), two_records);
    EXPECT_EQ(palfile_test::entries(drive.dir), std::vector<std::string>{"PAL"});
  }
}

TEST(SaveSafety, ReadOnlyDirectoryGivesMessage7) {
  ScratchDrive drive;
  drive.put("PAL", two_records);
  chmod(drive.dir.c_str(), 0555);
  tinta_run::Options as_nobody;
  as_nobody.as_nobody = true;
  // A new file, then the whole existing file.
  auto run = drive.run("wnew<Enter>xwpal<Enter>0xq", as_nobody);
  if (run.status == 98 || run.status == 99 || run.events.empty())
    GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(run.status, 0);
  auto tones = run.tones_after_keys();
  ASSERT_GE(tones.size(), 13u);
  EXPECT_EQ(tones[4], 2);   // no NEW can be created
  EXPECT_EQ(tones[11], 2);  // PAL can not be replaced
  EXPECT_EQ(drive.get("PAL"), two_records);
  EXPECT_EQ(palfile_test::entries(drive.dir), std::vector<std::string>{"PAL"});
}

// A file owned by root that only root may write, in a directory the user
// owns: refused with message 7, and it stays root's, with its mode, its
// contents and its links.
TEST(SaveSafety, FileTheUserMayNotWriteGivesMessage7) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own the file";
  for (const Way& way : ways) {
    SCOPED_TRACE(way.label);
    ScratchDrive drive;
    drive.put("PAL", two_records);
    ASSERT_EQ(link(drive.path("PAL").c_str(), drive.path("LINKED").c_str()), 0);
    ASSERT_EQ(chown(drive.dir.c_str(), 65534, 65534), 0);
    struct stat before;
    ASSERT_EQ(stat(drive.path("PAL").c_str(), &before), 0);
    tinta_run::Options as_nobody;
    as_nobody.as_nobody = true;
    auto run = drive.run("wpal<Enter>" + way.keys + "xq", as_nobody);
    if (run.status == 98 || run.status == 99 || run.events.empty())
      GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(run.status, 0);
    auto tones = run.tones_after_keys();
    ASSERT_GT(tones.size(), way.key + 1);
    EXPECT_EQ(tones[way.key], 2);
    EXPECT_EQ(tones[way.key + 1], 0);  // the key ends the command
    struct stat after;
    ASSERT_EQ(stat(drive.path("PAL").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(drive.get("PAL"), two_records);
    EXPECT_EQ(palfile_test::entries(drive.dir).size(), 2u);
  }
}

// An append refused for the file's size (message 6) leaves the very same
// file: no copy was made, its links hold.
TEST(SaveSafety, RefusedAppendTouchesNothing) {
  ScratchDrive drive;
  const std::string big = palfile_test::library_of_size(64001);
  drive.put("BIG", big);
  ASSERT_EQ(link(drive.path("BIG").c_str(), drive.path("LINKED").c_str()), 0);
  struct stat before;
  ASSERT_EQ(stat(drive.path("BIG").c_str(), &before), 0);
  auto run = drive.run("wbig<Enter>10xq");
  auto tones = run.tones_after_keys();
  ASSERT_GT(tones.size(), 7u);
  EXPECT_EQ(tones[6], 2);
  EXPECT_EQ(tones[7], 0);  // the key ends the command
  struct stat after;
  ASSERT_EQ(stat(drive.path("BIG").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(drive.get("BIG"), big);
  EXPECT_EQ(palfile_test::entries(drive.dir).size(), 2u);
}

// A named pipe where the file should be: R and W refuse it at once
// (messages 5 and 7) and it stays a pipe.
TEST(SaveSafety, NamedPipeIsNeitherReadNorWritten) {
  ScratchDrive drive;
  ASSERT_EQ(mkfifo(drive.path("FIFO").c_str(), 0644), 0);
  auto run = drive.run("rfifo<Enter>x<Esc>wfifo<Enter>xq");
  EXPECT_EQ(run.status, 0);
  auto tones = run.tones_after_keys();
  ASSERT_GT(tones.size(), 15u);
  EXPECT_EQ(tones[5], 2);   // R: message 5
  EXPECT_EQ(tones[13], 2);  // W: message 7
  EXPECT_EQ(tones[14], 0);  // the key ends the command
  struct stat st;
  ASSERT_EQ(lstat(drive.path("FIFO").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(palfile_test::entries(drive.dir), std::vector<std::string>{"FIFO"});
}

TEST(SaveSafety, FailedWriteGivesMessage7AndLeavesTheFile) {
  // The program may not write files longer than 40,000 bytes: a save that
  // rewrites a 60,000-byte file fails partway.
  tinta_run::Options limited;
  limited.file_size_limit = 40000;
  const std::string big = palfile_test::library_of_size(60000);
  const struct {
    const char* label;
    std::string keys;
    size_t key;
  } cases[] = {
      {"replace a record, keeping its name", "wbig<Enter>11<Enter><Enter>xq", 8},
      // The old contents are copied only once there is something to add.
      {"append a record", "wbig<Enter>10new<Enter>xq", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDrive drive;
    drive.put("BIG", big);
    auto run = drive.run(c.keys, limited);
    auto tones = run.tones_after_keys();
    ASSERT_GT(tones.size(), c.key);
    EXPECT_EQ(tones[c.key], 2);
    EXPECT_EQ(drive.get("BIG"), big);
    EXPECT_EQ(palfile_test::entries(drive.dir), std::vector<std::string>{"BIG"});
  }
}

// Another program writes the library while a record of it is being
// replaced (in the list, or at the descriptor prompt): Enter, Enter must
// not put the old copy back over what it wrote. Nothing is written and
// message 7 says so.
TEST(SaveSafety, FileWrittenByAnotherProgramDuringAReplaceKeepsItsNewContents) {
  using namespace editor_test;
  const std::string three = two_records + record("CHARLIE", sample_palette(3));
  // The same length as two_records: only the file's identity tells.
  const std::string same_size = record("DELTA", sample_palette(4)) + record("ECHOS", sample_palette(5));
  ASSERT_EQ(same_size.size(), two_records.size());
  const struct {
    const char* label;
    bool at_descriptor;  // the write comes at the descriptor prompt, after the list
    bool renamed;        // written beside and renamed over it, as an editor saves
    std::string contents;
  } cases[] = {
      {"a record appended in the list", false, false, three},
      {"renamed over in the list", false, true, same_size},
      {"a record appended at the descriptor prompt", true, false, three},
      {"renamed over at the descriptor prompt", true, true, same_size},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDrive drive;
    drive.put("PAL", two_records);
    pc::MachineOptions options;
    options.drives['C'] = drive.dir;
    Session session(options);
    gr_setvideomode(18);
    display_type = 1;
    const auto other_program = call([&] {
      if (c.renamed) {
        drive.put("NEW", c.contents);
        ASSERT_EQ(rename(drive.path("NEW").c_str(), drive.path("PAL").c_str()), 0);
      } else {
        drive.put("PAL", c.contents);
      }
    });
    session.host.add(keys("pal\r11"));
    if (!c.at_descriptor) session.host.add(other_program);
    session.host.add(editor_test::key('\r'));  // the first record
    if (c.at_descriptor) session.host.add(other_program);
    session.host.add(editor_test::key('\r'));  // its own name again
    bool message_7 = false;
    session.host.add(
        call([&] { message_7 = text_at(28, 3, "File cannot be written (\x11\xD9 to continue)."); }));
    session.host.add(editor_test::key('x'));
    char returned[33] = {};
    EXPECT_EQ(session.run([&] { save_palette("", returned); }), -1);  // the command ended by itself
    EXPECT_TRUE(message_7);
    EXPECT_EQ(drive.get("PAL"), c.contents);
    EXPECT_EQ(palfile_test::entries(drive.dir), std::vector<std::string>{"PAL"});
  }
}

// Whether the run has opened a file for writing (the trace says so).
bool opened_for_writing(const tinta_run::Started& started) {
  for (const tinta_run::Event& e : tinta_run::read_trace(started.trace)) {
    if (e.ev == "file" && e.op != "open") return true;
  }
  return false;
}

TEST(SaveSafety, KilledAtTheDescriptorPromptLeavesTheFileWhole) {
  const Way ways_and_new[] = {
      ways[0],
      ways[1],
      ways[2],
      {"a new file", "", 0},
  };
  for (const Way& way : ways_and_new) {
    SCOPED_TRACE(way.label);
    ScratchDrive drive;
    drive.put("PAL", two_records);
    const bool new_file = way.keys.empty();
    const std::string name = new_file ? "new" : "pal";
    // The wait at the prompt in the host's time, so that it is there to
    // be killed.
    tinta_run::Options options;
    options.extra_args = {"--real-time"};
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool killed_at_prompt = false;
    const auto started = drive.start("w" + name + "<Enter>" + way.keys + "<wait 60000>x<Enter>", options);
    auto run = tinta_run::finish_tinta(started, [&] {
      if (opened_for_writing(started)) {
        // The file is open for writing: the descriptor prompt is up.
        killed_at_prompt = true;
        return true;
      }
      return std::chrono::steady_clock::now() > give_up;
    });
    EXPECT_TRUE(killed_at_prompt);
    EXPECT_EQ(run.status, -SIGKILL);
    EXPECT_EQ(drive.get("PAL"), two_records);
    // Only a stray temporary may be left beside it.
    for (const std::string& n : palfile_test::entries(drive.dir)) {
      EXPECT_TRUE(n == "PAL" || n[0] == '.') << n;
    }
    // The next run that opens the same file for writing removes what the
    // killed one left; its key script ends at the descriptor prompt.
    run = drive.run("w" + name + "<Enter>" + way.keys);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(drive.get("PAL"), two_records);
    EXPECT_EQ(palfile_test::entries(drive.dir), std::vector<std::string>{"PAL"});
  }
}

TEST(SaveSafety, ProgramEndingAtTheDescriptorPromptLeavesNothingBehind) {
  for (const Way& way : ways) {
    SCOPED_TRACE(way.label);
    ScratchDrive drive;
    drive.put("PAL", two_records);
    // The key script ends while the descriptor is asked for.
    auto run = drive.run("wpal<Enter>" + way.keys);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(drive.get("PAL"), two_records);
    EXPECT_EQ(palfile_test::entries(drive.dir), std::vector<std::string>{"PAL"});
  }
  ScratchDrive drive;
  auto run = drive.run("wnew<Enter>");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(palfile_test::entries(drive.dir).empty());
}

}  // namespace
