// The frame tool run as a user runs it: encode from indexed and RGB PNGs
// and its refusals, info, call, show and play headless with shots, the
// machine options passed through, the sample written, and a clear message
// with status 2 for every bad file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "apps/frames/encoder.h"
#include "apps/frames/picture.h"
#include "apps/frames/sample.h"
#include "host/png_writer.h"
#include "tests/host/host_support.h"

namespace {

using host_test::ScratchDir;
using support::read_file;
using support::RunResult;
using support::write_file;

// BUILD_DIR is joined at compile time as a string literal. run_limited changes into the scratch
// directory before it starts this path, so a relative BUILD_DIR would no longer lead to the
// program there.
const std::string frames_program = std::string(BUILD_DIR) + "/frames";

// The tests hand over bare names such as "a.png" and then look for the results under dir.file(),
// so they count on the tool resolving its arguments inside `dir`.
RunResult frames_run(const ScratchDir& dir, const std::vector<std::string>& args) {
  return host_test::run(frames_program, args, dir);
}

// Built from the iterator pair, so zero bytes are kept and the result can be compared with
// read_file's string over its whole length.
std::string bytes_text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// The pixels of a PNG file, or none.
std::vector<uint32_t> png_pixels(const std::string& path, int& width, int& height) {
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed read is recorded
  // with ADD_FAILURE and the caller goes on with whatever `rgb` holds.
  std::vector<uint32_t> rgb;
  std::string error;
  if (!host::read_png(path, width, height, rgb, error)) ADD_FAILURE() << error;
  return rgb;
}

// A failed ASSERT in here leaves only this helper; the calling test runs on. The sizes are
// compared before any pixel, because the loop below indexes `shown` by the length of `want`.
void expect_shot_of(const std::string& shot, const frames::Picture16& picture) {
  int width = 0, height = 0;
  const std::vector<uint32_t> shown = png_pixels(shot, width, height);
  ASSERT_EQ(width, picture.width);
  ASSERT_EQ(height, picture.height);
  const std::vector<uint32_t> want = frames::rgb_of(picture);
  // The position in the message takes rows of 640 pixels, the width of every picture in these
  // tests: index 1283 is reported as (3, 2).
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(shown[i], want[i]) << shot << ": first difference at (" << i % 640 << ", " << i / 640 << ")";
}

// Sample pictures 3 and 4 as PNG files of both kinds.
class FramesTool : public ::testing::Test {
 protected:
  // Each picture is written twice. The indexed file carries the colour numbers themselves, the RGB
  // file only the colours, so encoding from the second has to assign numbers anew and can be held
  // only to the same look, not to the same bytes.
  void SetUp() override {
    a = frames::sample_picture(3);
    b = frames::sample_picture(4);
    std::string error;
    ASSERT_TRUE(frames::write_indexed_png(dir.file("a.png"), a, error)) << error;
    ASSERT_TRUE(frames::write_indexed_png(dir.file("b.png"), b, error)) << error;
    ASSERT_TRUE(host::write_png(dir.file("a_rgb.png"), 640, 480, frames::rgb_of(a), error)) << error;
    ASSERT_TRUE(host::write_png(dir.file("b_rgb.png"), 640, 480, frames::rgb_of(b), error)) << error;
  }
  ScratchDir dir;
  frames::Picture16 a, b;
};

TEST_F(FramesTool, EncodeThenShowGivesThePicturePixelForPixel) {
  // Both rounds write the same A.SNP and s.png, so the second one overwrites the results of the
  // first.
  for (const char* in : {"a.png", "a_rgb.png"}) {
    const RunResult enc = frames_run(dir, {"encode", in, "A.SNP"});
    ASSERT_EQ(enc.status, 0) << enc.err;
    // The size in the expected line is read back from the file just written, so the test holds the
    // message to the file without fixing how well the encoder packs.
    EXPECT_EQ(enc.out,
              "A.SNP: full frame, " + std::to_string(read_file(dir.file("A.SNP")).size()) + " bytes\n");
    // The script saves the screen while the frame is up and then presses q. Without a key that
    // ends the show, the script would run out first.
    const RunResult show = frames_run(dir, {"show", "A.SNP", "--headless", "--type", "<shot s.png>q"});
    ASSERT_EQ(show.status, 0) << show.err;
    expect_shot_of(dir.file("s.png"), a);
  }
  // The indexed file keeps its colour numbers: the frame is the encoder's.
  frames_run(dir, {"encode", "a.png", "A.SNP"});
  // The encode just above is needed because the last round of the loop left an A.SNP made from the
  // RGB file, whose colour numbers may differ from the encoder's own.
  EXPECT_EQ(read_file(dir.file("A.SNP")), bytes_text(frames::encode_full_frame(a)));
}

// The delta is made against a_rgb.png, the picture inside A.SNP, so it comes out right only when
// drawn over that frame. Showing both files in this order is what the second shot checks.
TEST_F(FramesTool, EncodeADeltaAndShowItOverTheFrameBefore) {
  ASSERT_EQ(frames_run(dir, {"encode", "a_rgb.png", "A.SNP"}).status, 0);
  const RunResult enc = frames_run(dir, {"encode", "b_rgb.png", "B.SNP", "--delta-from", "a_rgb.png"});
  ASSERT_EQ(enc.status, 0) << enc.err;
  EXPECT_NE(enc.out.find("delta frame"), std::string::npos);
  // The first space steps from A.SNP to B.SNP. The last one steps past the final frame, which ends
  // the show with status 0 without a q.
  const RunResult show =
      frames_run(dir, {"show", "A.SNP", "B.SNP", "--headless", "--type", "<shot 1.png> <shot 2.png> "});
  ASSERT_EQ(show.status, 0) << show.err;
  expect_shot_of(dir.file("1.png"), a);
  expect_shot_of(dir.file("2.png"), b);
}

TEST_F(FramesTool, EncodesA640x350PictureForMode10h) {
  // Keeping the width and cutting the pixel list to 640 * 350 = 224,000 entries leaves the top 350
  // rows. Height and list have to be changed together to stay consistent.
  frames::Picture16 small = a;
  small.height = 350;
  small.pixels.resize(size_t(640) * 350);
  std::string error;
  ASSERT_TRUE(frames::write_indexed_png(dir.file("small.png"), small, error));
  ASSERT_EQ(frames_run(dir, {"encode", "small.png", "S.SNP", "--mode", "0"}).status, 0);
  const RunResult info = frames_run(dir, {"info", "S.SNP"});
  EXPECT_NE(info.out.find("mode record 0 (video mode 10h, 640x350)"), std::string::npos) << info.out;
  // One bit per pixel in each plane: 640 * 350 / 8 = 28,000 bytes.
  EXPECT_NE(info.out.find("plane size 28000"), std::string::npos);
  // The script is joined to its option with an equals sign here, where the other tests pass it as
  // a separate argument, so both spellings are exercised.
  ASSERT_EQ(frames_run(dir, {"show", "S.SNP", "--headless", "--type=<shot s.png>q"}).status, 0);
  expect_shot_of(dir.file("s.png"), small);
}

struct RefusedEncode {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::vector<std::string> args;
  const char* message;  // part of what stderr says
};

class EncodeRefusal : public ::testing::TestWithParam<RefusedEncode> {};

// Every case runs in the same prepared directory, whichever files it names. After the refusal the
// directory must hold the same entries, and the files a case could have overwritten must hold the
// same bytes.
TEST_P(EncodeRefusal, SaysWhyAndWritesNothing) {
  ScratchDir dir;
  std::string error;
  frames::Picture16 picture = frames::sample_picture(0);
  frames::write_indexed_png(dir.file("ok.png"), picture, error);
  // Serves the delta_with_new_colours case: as dusk.png it has colours that day.png, the picture
  // it is to be a delta from, does not.
  frames::Picture16 other = frames::sample_picture(20);  // dusk: other colours
  std::vector<uint32_t> rgb = frames::rgb_of(other);
  host::write_png(dir.file("dusk.png"), 640, 480, rgb, error);
  host::write_png(dir.file("day.png"), 640, 480, frames::rgb_of(picture), error);
  // Gives the first 17 pixels 17 different colours, from 0x800000 at i = 0 to 0x901010 at i = 16.
  // That is one more than a frame can hold, whatever the rest of the picture contains. It has to
  // come after dusk.png is written from the same `rgb`.
  for (size_t i = 0; i < 17; ++i) rgb[i] = 0x010101u * static_cast<uint32_t>(i) + 0x800000u;
  host::write_png(dir.file("17.png"), 640, 480, rgb, error);
  host::write_png(dir.file("400.png"), 640, 400, std::vector<uint32_t>(640 * 400, 0), error);
  write_file(dir.file("text.png"), "not a picture\n");
  // 200 bytes keep the PNG signature, so this file gets past the check that refuses text.png and
  // fails later, with the other message.
  write_file(dir.file("cut.png"), read_file(dir.file("ok.png")).substr(0, 200));
  ::mkdir(dir.file("folder.png").c_str(), 0755);
  ::mkfifo(dir.file("fifo.png").c_str(), 0644);
  // An output file that already exists shows more than a missing one would: a tool that emptied or
  // replaced it before finding the problem would lose the word "keep".
  write_file(dir.file("OUT.SNP"), "keep");
  // Read before the run because two of the cases name these pictures as the output.
  const std::string ok_png = read_file(dir.file("ok.png")), day_png = read_file(dir.file("day.png"));

  const RunResult r = frames_run(dir, GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir.file("OUT.SNP")), "keep");
  EXPECT_EQ(read_file(dir.file("ok.png")), ok_png);
  EXPECT_EQ(read_file(dir.file("day.png")), day_png);
  struct stat st {};
  EXPECT_TRUE(::stat(dir.file("fifo.png").c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
      << "the pipe is still a pipe";
  // The ten are the seven PNG files written above, text.png among them, the folder, the pipe and
  // OUT.SNP. A temporary file left behind would make eleven.
  EXPECT_EQ(support::entries(dir.path().string()).size(), 10u) << "no other file written";
}

// The named_pipe case also guards against a hang: nothing writes to that pipe, so a plain blocking
// open for reading would never return. The cases ending in _joined repeat a refusal with the value
// attached by an equals sign. The output_over_the_previous_picture case spells one file in two
// ways, so comparing the names alone would not catch it.
const RefusedEncode refused_encodes[] = {
    {"missing_picture", {"encode", "none.png", "OUT.SNP"}, "cannot read none.png"},
    {"directory", {"encode", "folder.png", "OUT.SNP"}, "it is a directory"},
    {"named_pipe", {"encode", "fifo.png", "OUT.SNP"}, "not a regular file"},
    {"not_a_png", {"encode", "text.png", "OUT.SNP"}, "text.png is not a PNG file"},
    {"cut_png", {"encode", "cut.png", "OUT.SNP"}, "cut.png cannot be read as a PNG picture"},
    {"wrong_size", {"encode", "400.png", "OUT.SNP"}, "400.png is 640x400; a frame is 640x480"},
    {"seventeen_colours", {"encode", "17.png", "OUT.SNP"}, "has more than 16 colours"},
    {"mode_of_the_other_size",
     {"encode", "ok.png", "OUT.SNP", "--mode", "0"},
     "not the 640x350 of mode record 0"},
    {"bad_mode", {"encode", "ok.png", "OUT.SNP", "--mode", "2"}, "--mode takes 0 or 1"},
    {"bad_mode_joined", {"encode", "ok.png", "OUT.SNP", "--mode=2"}, "--mode takes 0 or 1"},
    {"mode_of_the_other_size_joined",
     {"encode", "ok.png", "OUT.SNP", "--mode=0"},
     "not the 640x350 of mode record 0"},
    {"delta_from_missing_joined",
     {"encode", "ok.png", "OUT.SNP", "--delta-from=none.png"},
     "cannot read none.png"},
    {"delta_with_new_colours",
     {"encode", "dusk.png", "OUT.SNP", "--delta-from", "day.png"},
     "which day.png lacks"},
    {"delta_of_another_size",
     {"encode", "ok.png", "OUT.SNP", "--delta-from", "400.png"},
     "not the size of ok.png"},
    {"delta_from_missing",
     {"encode", "ok.png", "OUT.SNP", "--delta-from", "none.png"},
     "cannot read none.png"},
    {"unwritable_output", {"encode", "ok.png", "folder.png/x/OUT.SNP"}, "cannot write folder.png/x/OUT.SNP"},
    {"output_over_a_directory",
     {"encode", "ok.png", "folder.png"},
     "cannot write folder.png: it is a directory"},
    {"output_over_the_picture", {"encode", "ok.png", "ok.png"}, "ok.png is the same file as ok.png"},
    {"output_over_the_previous_picture",
     {"encode", "ok.png", "./day.png", "--delta-from", "day.png"},
     "./day.png is the same file as day.png"},
    {"unknown_option", {"encode", "ok.png", "OUT.SNP", "--fast"}, "unknown option \"--fast\""},
    {"one_argument", {"encode", "ok.png"}, "encode takes a picture and a frame file"},
};

INSTANTIATE_TEST_SUITE_P(Table, EncodeRefusal, ::testing::ValuesIn(refused_encodes),
                         [](const auto& info) { return std::string(info.param.name); });

// The sample animation as the build wrote it, copied into a scratch
// directory.
class SampleFiles : public ::testing::Test {
 protected:
  // The files must have been produced by the build before the tests run. An empty read counts as
  // not built, and the fatal failure here keeps GoogleTest from running the test body.
  void SetUp() override {
    for (int k = 0; k < 27; ++k) {
      const std::string name = frames::sample_file_name(k);
      const std::string bytes = read_file(std::string(BUILD_DIR) + "/sample/" + name);
      ASSERT_FALSE(bytes.empty()) << name << " was not built";
      write_file(dir.file(name), bytes);
    }
  }
  ScratchDir dir;
};

// Three sources have to agree byte for byte: the subcommand run now, the files the build left, and
// the frames computed inside this test. The last comparison fails when the build's files are out
// of date.
TEST_F(SampleFiles, SampleWritesTheTwentySevenFrames) {
  ScratchDir fresh;
  const RunResult r = frames_run(fresh, {"sample", "."});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto expected = frames::sample_frames();
  for (int k = 0; k < 27; ++k) {
    EXPECT_EQ(read_file(fresh.file(frames::sample_file_name(k))), bytes_text(expected[k])) << k;
    EXPECT_EQ(read_file(dir.file(frames::sample_file_name(k))), bytes_text(expected[k]))
        << "the build's " << k;
  }
  // The message names SHOT_000.SNP because it is the first frame to be written, so the run stops
  // there.
  const RunResult bad = frames_run(dir, {"sample", "no/such/dir"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("cannot write no/such/dir/SHOT_000.SNP"), std::string::npos) << bad.err;
}

TEST_F(SampleFiles, InfoGivesHeaderTagsQueriesAndPalette) {
  const RunResult r = frames_run(dir, {"info", "SHOT_000.SNP", "SHOT_001.SNP"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The offsets follow from the header's layout. Two size words and a tag count take 6 bytes and
  // each tag here 4, so six tags end at 30, where the palette starts; 16 colours of 3 bytes then
  // put the planes at 78. The delta frame has five tags and no palette, so its data starts at 6 +
  // 20 = 26. The plane size is 640 * 480 / 8 = 38,400.
  const std::string lines[] = {
      "SHOT_000.SNP: 14029 bytes\n",
      "  header words: 640 480\n",
      "  tags (6): 0x100=1 0x101=4 0x102=0 0x103=0 0x104=78 0x105=30\n",
      "  queries 0-9: 640 480 1 4 0 0 78 1 30 38400\n",
      std::string(
          "  full frame: mode record 1 (video mode 12h, 640x480), planes 0 to 3, plane size 38400, ") +
          "planes at byte 78\n",
      "  palette at byte 30: 0=10,24,52 1=14,30,56 ",
      "  tags (5): 0x100=1 0x101=4 0x102=0 0x103=1 0x104=26\n",
      "  queries 0-9: 640 480 1 4 0 1 26 0 0 38400\n",
      std::string(
          "  delta frame: mode record 1 (video mode 12h, 640x480), planes 0 to 3, plane size 38400, ") +
          "delta frame at byte 26\n",
      "  no palette\n",
  };
  // Each line is searched for on its own, so the order of the lines is not checked and a failure
  // prints the whole output.
  for (const std::string& line : lines)
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
}

TEST_F(SampleFiles, InfoOnABadFrameSaysWhyOnStandardErrorAlone) {
  const std::string full = read_file(dir.file("SHOT_000.SNP"));
  // 5,000 of the 14,029 bytes hold the header, the palette and all of plane 0, so the error falls
  // in plane 1.
  write_file(dir.file("CUT.SNP"), full.substr(0, 5000));
  // The length is given because the text has zero bytes, at which a plain C string would end. The
  // low byte comes first: words 1 and 2 as the size, 2 tags, then 0x107 and 0x50. The expected
  // message counts 0x50 as the second tag's number, so 0x107 is read as a tag that carries no
  // value.
  write_file(dir.file("ODD.SNP"), std::string("\x01\x00\x02\x00\x02\x00\x07\x01\x50\x00", 10));
  const RunResult r = frames_run(dir, {"info", "CUT.SNP", "ODD.SNP", "SHOT_001.SNP"});
  EXPECT_EQ(r.status, 2);
  // Compared whole, so any word about the good third file on standard error would fail the test.
  EXPECT_EQ(r.err,
            "frames: CUT.SNP is not a frame: plane 1 ends early: the file ends inside a run\n"
            "frames: ODD.SNP is not a frame: tag 2 has the number 0x50, below 0x100\n");
  // Standard output describes the frames alone: the files after a bad one
  // are still described, and nothing of a bad one is.
  EXPECT_EQ(r.out.rfind("SHOT_001.SNP: ", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("CUT.SNP"), std::string::npos) << r.out;
  // The first and the last place of the phrase are the same, so no second frame was described, not
  // even without its name.
  EXPECT_EQ(r.out.find("header words"), r.out.rfind("header words")) << r.out;
}

TEST_F(SampleFiles, CallPrintsEachCodeAndResultThenWaitsForAKey) {
  // The order matters. Code 32 draws the full frame. Code 5 on SHOT_001.SNP then makes the driver
  // read that file's header, which turns the next draw into a delta draw, and "@26" passes the
  // bytes from offset 26, where that header says the delta data starts. The shot therefore shows
  // picture 1. The code given as 0x5 comes back in decimal.
  const RunResult r = frames_run(dir, {"call", "SHOT_000.SNP", "9", "SHOT_000.SNP", "16", "SHOT_000.SNP",
                                       "17", "SHOT_000.SNP", "32", "SHOT_001.SNP", "0x5", "SHOT_001.SNP@26",
                                       "33", "SHOT_001.SNP", "12", "--headless", "--type", "<shot c.png>x"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "9 38400\n16 0\n17 0\n32 0\n5 1\n33 0\n12 99\n");
  expect_shot_of(dir.file("c.png"), frames::sample_picture(1));
}

TEST_F(SampleFiles, CallWithoutAKeyEndsWithTheScript) {
  // No keys are given, so the result is printed first and the wait that follows finds nothing to
  // read. That is why the output is complete although the status is 2.
  const RunResult r = frames_run(dir, {"call", "SHOT_000.SNP", "7", "--headless"});
  EXPECT_EQ(r.out, "7 1\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("key script ended"), std::string::npos);
}

TEST_F(SampleFiles, MachineOptionsReachThePc) {
  // The key file is deliberately absent in this first run. An error that names it shows that
  // --keys was handed on to the machine; the second run differs by the file's existence and by
  // --mute.
  const RunResult r = frames_run(dir, {"call", "SHOT_000.SNP", "16", "--trace=t.jsonl", "--headless",
                                       "--time", "12:00:00", "--keys", "k.keys"});
  EXPECT_EQ(r.status, 2) << "the key file does not exist";
  EXPECT_NE(r.err.find("k.keys"), std::string::npos) << r.err;
  write_file(dir.file("k.keys"), "<Esc>");
  const RunResult ok = frames_run(dir, {"call", "SHOT_000.SNP", "16", "--trace=t.jsonl", "--headless",
                                        "--time", "12:00:00", "--keys", "k.keys", "--mute"});
  ASSERT_EQ(ok.status, 0) << ok.err;
  const std::string trace = read_file(dir.file("t.jsonl"));
  EXPECT_NE(trace.find("\"mode\""), std::string::npos) << trace;
  // Video mode 12h is 18 in decimal, the form looked for here.
  EXPECT_NE(trace.find("18"), std::string::npos) << trace;
}

struct BadCommand {
  const char* name;
  std::vector<std::string> args;
  // Only a part of standard error, found anywhere in it.
  const char* message;
};

// SampleFiles already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base and make the class ambiguous.
class BadCommands : public SampleFiles, public ::testing::WithParamInterface<BadCommand> {};

TEST_P(BadCommands, GetAMessageAndStatusTwo) {
  // The cut keeps the 26 header bytes and ends within the first plane of the delta data, so the
  // header is accepted and the plane is refused.
  write_file(dir.file("CUT.SNP"), read_file(dir.file("SHOT_001.SNP")).substr(0, 3000));
  write_file(dir.file("EMPTY.SNP"), "");
  write_file(dir.file("KIND2.SNP"),
             std::string("\x80\x02\xE0\x01\x05\x00\x00\x01\x01\x00\x01\x01\x04\x00\x02\x01"
                         "\x00\x00\x03\x01\x02\x00\x04\x01\x1A\x00",
                         26));
  ::mkfifo(dir.file("FIFO.SNP").c_str(), 0644);
  ::mkdir(dir.file("DIR.SNP").c_str(), 0755);
  // A file of 5 GB that takes no room: refused by its size, never read.
  write_file(dir.file("HUGE.SNP"), "");
  ASSERT_EQ(::truncate(dir.file("HUGE.SNP").c_str(), 5000000000LL), 0);
  // A valid frame of the other size: alone it would be accepted, so the play_of_two_sizes case can
  // fail only because the sizes are mixed.
  frames::Picture16 small = frames::sample_picture(0);
  small.height = 350;
  small.pixels.resize(size_t(640) * 350);
  write_file(dir.file("SMALL.SNP"), bytes_text(frames::encode_full_frame(small)));
  const RunResult r = frames_run(dir, GetParam().args);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // Holds also where a good file comes before the bad one, as in show_truncated, and where a
  // complete pair comes before a lone file, as in call_odd_arguments: all arguments are checked
  // before the first one is acted on.
  EXPECT_EQ(r.out, "") << "nothing ran";
}

// Several cases sit right at a limit: 65536 is one more than a 16-bit code can hold, and a rate of
// 0 is one below the lowest. The size limit of 16777216 bytes is 16 MiB. In show_fifo nothing ever
// writes to the pipe, so a tool that simply opened it for reading would hang instead of refusing
// it.
const BadCommand bad_commands[] = {
    {"no_subcommand", {}, "no subcommand"},
    {"unknown_subcommand", {"draw", "SHOT_000.SNP"}, "unknown subcommand \"draw\""},
    {"show_missing", {"show", "NONE.SNP", "--headless"}, "cannot read NONE.SNP"},
    {"show_truncated",
     {"show", "SHOT_000.SNP", "CUT.SNP", "--headless"},
     "CUT.SNP is not a frame the tool can show: delta plane 0 ends early"},
    {"show_empty", {"show", "EMPTY.SNP", "--headless"}, "EMPTY.SNP is empty: not a frame"},
    {"show_kind_2", {"show", "KIND2.SNP", "--headless"}, "frame kind 2 is neither full (0) nor delta (1)"},
    {"show_fifo", {"show", "FIFO.SNP", "--headless"}, "not a regular file"},
    {"show_directory", {"show", "DIR.SNP", "--headless"}, "it is a directory"},
    {"show_no_file", {"show", "--headless"}, "show takes one or more frame files"},
    {"play_truncated", {"play", "CUT.SNP", "--headless"}, "delta plane 0 ends early"},
    {"play_bad_rate",
     {"play", "SHOT_000.SNP", "--fps", "0", "--headless"},
     "--fps takes a rate from 1 to 1000"},
    {"play_rate_not_a_number", {"play", "SHOT_000.SNP", "--fps=fast"}, "--fps takes a rate"},
    {"call_missing", {"call", "NONE.SNP", "0", "--headless"}, "cannot read NONE.SNP"},
    {"call_empty", {"call", "EMPTY.SNP", "0", "--headless"}, "EMPTY.SNP is empty"},
    {"call_bad_code", {"call", "SHOT_000.SNP", "zero"}, "\"zero\" is not a code from 0 to 65535"},
    {"call_code_too_large", {"call", "SHOT_000.SNP", "65536"}, "is not a code from 0 to 65535"},
    {"call_odd_arguments", {"call", "SHOT_000.SNP", "0", "SHOT_000.SNP"}, "pairs of a frame file and a code"},
    {"call_offset_past_the_end", {"call", "SHOT_001.SNP@99999", "32"}, "lies past its end"},
    {"unknown_machine_option", {"show", "SHOT_000.SNP", "--bogus"}, "unknown option \"--bogus\""},
    {"machine_option_without_value", {"show", "SHOT_000.SNP", "--keys"}, "option --keys needs a value"},
    {"machine_option_bad_value",
     {"show", "SHOT_000.SNP", "--drive", "C=/no/such/dir"},
     "/no/such/dir is not a directory"},
    {"info_missing", {"info", "NONE.SNP"}, "cannot read NONE.SNP"},
    {"info_huge", {"info", "HUGE.SNP"}, "HUGE.SNP is too large (5000000000 bytes; at most 16777216)"},
    {"play_huge", {"play", "HUGE.SNP", "--headless"}, "HUGE.SNP is too large"},
    {"play_of_two_sizes",
     {"play", "SHOT_000.SNP", "SHOT_001.SNP", "SMALL.SNP", "--headless"},
     "SMALL.SNP is a 640x350 frame and SHOT_000.SNP a 640x480 one: play takes frames of one size"},
    {"call_huge", {"call", "HUGE.SNP", "0", "--headless"}, "HUGE.SNP is too large"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadCommands, ::testing::ValuesIn(bad_commands),
                         [](const auto& info) { return std::string(info.param.name); });

// A command line the tool cannot take gets one line naming the problem
// (with the value it could not take) and the subcommand's usage line; only
// a missing or unknown subcommand gets the whole usage.
struct UsageProblem {
  const char* name;
  std::vector<std::string> args;
  const char* err;  // all of standard error; empty: the whole usage follows the first line
  // The default lets the entries that give all of standard error in `err` leave this out.
  const char* first_line = "";
};

// The tests run in an empty directory, so a.png, a.gif and SHOT_000.SNP do not exist. Getting the
// message about the option, not one about a missing file, shows that the command line is checked
// before any file is opened.
const UsageProblem usage_problems[] = {
    {"encode_mode",
     {"encode", "a.png", "A.SNP", "--mode", "2"},
     "frames: --mode takes 0 or 1, not \"2\"\n"
     "usage: frames encode IN.png OUT.SNP [--mode 0|1] [--delta-from PREV.png]\n"
     "                     [--colours N [--dither]]\n"},
    {"play_rate",
     {"play", "SHOT_000.SNP", "--fps", "abc"},
     "frames: --fps takes a rate from 1 to 1000, not \"abc\"\n"
     "usage: frames play FILE... [--fps N] [machine options]\n"},
    {"info_option",
     {"info", "--all"},
     "frames: unknown option \"--all\" for info\n"
     "usage: frames info FILE...\n"},
    {"sample_alone", {"sample"}, "frames: sample takes a directory\nusage: frames sample DIR [--png]\n"},
    {"import_colours",
     {"import", "a.gif", "DIR", "--colours", "20"},
     "frames: --colours takes a number from 2 to 16, not \"20\"\n"
     "usage: frames import IN.gif|IN.webp|IN.png... DIR [--mode 0|1]\n"
     "                     [--colours N [--dither]]\n"},
    {"export_rate",
     {"export", "a.gif", "A.SNP", "--fps", "60"},
     "frames: --fps takes a rate from 1 to 50 (browsers show no GIF or WebP picture for less than 20 ms), "
     "not \"60\"\n"
     "usage: frames export OUT.gif|OUT.webp FILE... [--fps N] [--loop N]\n"},
    {"no_subcommand", {}, "", "frames: no subcommand\n"},
    {"unknown_subcommand", {"draw"}, "", "frames: unknown subcommand \"draw\"\n"},
};

class UsageProblems : public ::testing::TestWithParam<UsageProblem> {};

TEST_P(UsageProblems, GetTheirLineAndTheSubcommandsUsage) {
  ScratchDir dir;
  const RunResult r = frames_run(dir, GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // Looks at the first character only: an empty `err` selects the check for the whole usage.
  if (*GetParam().err) {
    EXPECT_EQ(r.err, GetParam().err);
  } else {
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the problem's line followed directly by the usage.
    EXPECT_EQ(r.err.rfind(std::string(GetParam().first_line) + "usage: frames encode", 0), 0u) << r.err;
    // A line from further down the usage, so printing only the encode line would not pass.
    EXPECT_NE(r.err.find("       frames sample DIR"), std::string::npos) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, UsageProblems, ::testing::ValuesIn(usage_problems),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SampleFiles, ShowStepsOnAKeyAndEndsOnEscape) {
  // The key between the shots is an ordinary letter, since any such key steps on. Escape comes
  // while the second frame is up, so the show ends with status 0 before it reaches the third.
  const RunResult r = frames_run(dir, {"show", "SHOT_000.SNP", "SHOT_001.SNP", "SHOT_002.SNP", "--headless",
                                       "--type", "<shot 0.png>a<shot 1.png><Esc>"});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_shot_of(dir.file("0.png"), frames::sample_picture(0));
  expect_shot_of(dir.file("1.png"), frames::sample_picture(1));
}

TEST_F(SampleFiles, PlayPausesOnSpaceAndEndsOnQ) {
  // At 200 frames a second each picture stands for 5 ms. Had the space not paused the animation,
  // it would have moved on during the second wait and the two shots would differ.
  std::vector<std::string> args = {"play"};
  for (int k = 0; k < 27; ++k) args.push_back(frames::sample_file_name(k));
  args.insert(args.end(),
              {"--fps", "200", "--headless", "--type", "<wait 150> <shot 1.png><wait 100><shot 2.png>q"});
  const RunResult r = frames_run(dir, args);
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  const std::vector<uint32_t> first = png_pixels(dir.file("1.png"), w, h);
  EXPECT_EQ(png_pixels(dir.file("2.png"), w, h), first) << "paused";
  // The paused picture is one of the animation's.
  bool found = false;
  // Which picture the pause catches depends on timing, so any of the 27 is accepted. A screen
  // caught halfway between two pictures matches none of them.
  for (int k = 0; k < 27 && !found; ++k) found = frames::rgb_of(frames::sample_picture(k)) == first;
  EXPECT_TRUE(found);
}

TEST_F(SampleFiles, ADeltaFramesOwnPlaneCountIsTheOneItIsCheckedAndDrawnWith) {
  // The header says four planes; the delta frame's own tag 0x101 says one,
  // and its one plane leaves all 38,400 bytes alone: 33,023 (0x80 0xFF)
  // and a no-change byte, then 5,377 (0xAA 0x01) and the byte its end
  // consumes.
  std::string delta = read_file(dir.file("SHOT_001.SNP")).substr(0, 26);
  // The delta data's own tag list: a count of 1, then tag 0x101 with the value 1, each a word with
  // its low byte first. The six bytes take up offsets 26 to 31 of the file, and the plane's data
  // follows.
  delta += std::string("\x01\x00\x01\x01\x01\x00", 6);
  delta += std::string("\x80\xFF\x80\xAA\x01\x80", 6);
  write_file(dir.file("ONE.SNP"), delta);
  const RunResult info = frames_run(dir, {"info", "ONE.SNP"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("delta frame: mode record 1 (video mode 12h, 640x480), plane 0, plane size 38400"),
            std::string::npos)
      << info.out;
  // The leading space steps from the full frame to ONE.SNP. Its single plane changes nothing, so
  // the shot must still be sample picture 0; drawing four planes from this data would run past its
  // end.
  const RunResult show =
      frames_run(dir, {"show", "SHOT_000.SNP", "ONE.SNP", "--headless", "--type", " <shot s.png>q"});
  ASSERT_EQ(show.status, 0) << show.err;
  expect_shot_of(dir.file("s.png"), frames::sample_picture(0));
  // With three planes of its own, the data lacks two of them.
  delta[30] = 3;
  // Offset 30 is the low byte of the value of tag 0x101: the count is at 26 and the tag's number
  // at 28. Plane 0 is still complete, so plane 1 is the first to be reported.
  write_file(dir.file("THREE.SNP"), delta);
  const RunResult three = frames_run(dir, {"info", "THREE.SNP"});
  EXPECT_EQ(three.status, 2);
  EXPECT_NE(three.err.find("THREE.SNP is not a frame: delta plane 1 ends early"), std::string::npos)
      << three.err;
}

TEST_F(FramesTool, OutputGoesThroughALinkAndTheLinkStays) {
  write_file(dir.file("real.snp"), "old");
  // The target is relative, so it is resolved from the directory that holds the link.
  ASSERT_EQ(::symlink("real.snp", dir.file("LINK.SNP").c_str()), 0);
  const RunResult r = frames_run(dir, {"encode", "a.png", "LINK.SNP"});
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it and report the file behind it.
  ASSERT_EQ(::lstat(dir.file("LINK.SNP").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  EXPECT_EQ(read_file(dir.file("real.snp")), bytes_text(frames::encode_full_frame(a)));
  ASSERT_EQ(::symlink("nowhere", dir.file("DANGLING.SNP").c_str()), 0);
  const RunResult dangling = frames_run(dir, {"encode", "a.png", "DANGLING.SNP"});
  EXPECT_EQ(dangling.status, 2);
  EXPECT_NE(dangling.err.find("cannot write DANGLING.SNP: it is a link to nothing"), std::string::npos)
      << dangling.err;
  // Writing through the link would have created its target, so the absence of that file shows that
  // the refusal came before any output was opened for creation.
  EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
}

TEST_F(FramesTool, APipeOrADeviceGetsTheFrameStraightAndStaysWhatItIs) {
  ASSERT_EQ(::mkfifo(dir.file("FIFO").c_str(), 0644), 0);
  // With nothing reading the pipe, encode and sample refuse it at once.
  ASSERT_EQ(::mkdir(dir.file("SAMPLE").c_str(), 0755), 0);
  // SHOT_000.SNP is the first file `sample` writes, so the pipe is met at once.
  ASSERT_EQ(::mkfifo(dir.file("SAMPLE/SHOT_000.SNP").c_str(), 0644), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"encode", "a.png", "FIFO"}, std::vector<std::string>{"sample", "SAMPLE"}}) {
    const RunResult unread = frames_run(dir, args);
    EXPECT_EQ(unread.status, 2) << args[0];
    EXPECT_NE(unread.err.find("named pipe that nothing reads"), std::string::npos) << unread.err;
  }
  // With O_NONBLOCK, opening a pipe for reading succeeds although nobody writes to it yet. The
  // reader must be open before the tool runs, or the tool would refuse the pipe as in the loop
  // above.
  const int reader = ::open(dir.file("FIFO").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Nothing is read until the tool has exited, so the whole frame has to fit into the pipe's
  // buffer, 65,536 bytes by default on Linux. A test with a larger frame would have to read while
  // the tool writes.
  const RunResult r = frames_run(dir, {"encode", "a.png", "FIFO"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string got;
  char buffer[65536];
  // The tool has exited and no other writer is left, so read returns 0 once the pipe is drained
  // and the loop ends.
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<size_t>(n));
  ::close(reader);
  EXPECT_EQ(got, bytes_text(frames::encode_full_frame(a)));
  struct stat st {};
  ASSERT_EQ(::lstat(dir.file("FIFO").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(frames_run(dir, {"encode", "a.png", "/dev/null"}).status, 0);
  ASSERT_EQ(::lstat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null was replaced";
}

// Runs the tool in `dir` with its standard output going to `out` and the
// limit `resource` (RLIMIT_FSIZE, RLIMIT_AS) set to `most_bytes`; gives the
// status and standard error.
RunResult run_limited(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& out,
                      rlim_t most_bytes, int resource = RLIMIT_FSIZE) {
  // The file for standard error lies outside `dir`, so it does not show up when a test lists that
  // directory. Being a regular file, it also falls under RLIMIT_FSIZE, so messages have to stay
  // below `most_bytes`.
  char pattern[] = "/tmp/frames-err-XXXXXX";
  const int err_fd = ::mkstemp(pattern);
  std::vector<std::string> all = {frames_program};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Opened before the change of directory and without O_CREAT: `out` must already exist, and a
    // relative path would count from the test's own directory.
    const int out_fd = ::open(out.c_str(), O_WRONLY);
    // _exit ends the child without running the exit handlers or flushing the buffers it copied
    // from the test program. Status 126 means that this preparation failed, 127 that the tool
    // could not be started.
    if (::chdir(dir.path().c_str()) != 0 || out_fd < 0) ::_exit(126);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    // Sets the soft and the hard limit alike, so the tool cannot raise its own again. Limits
    // survive execv, and this one is set last so that it does not hinder the preparation.
    const rlimit limit{most_bytes, most_bytes};
    ::setrlimit(resource, &limit);
    ::execv(frames_program.c_str(), support::argv_of(all).data());
    ::_exit(127);
  }
  RunResult r;
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // A death by signal becomes 128 plus its number, so an abort (signal 6) gives 134 and cannot be
  // mistaken for the tool's own status 2. Standard output is not collected, so `out` stays empty.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  ::close(err_fd);
  r.err = read_file(pattern);
  ::unlink(pattern);
  return r;
}

TEST_F(FramesTool, AFullStandardOutputOrTheFileSizeLimitIsAFailureThatLeavesNothing) {
  ASSERT_EQ(frames_run(dir, {"encode", "a.png", "A.SNP"}).status, 0);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"info", "A.SNP"}, {"--help"}}) {
    // Every write to /dev/full fails with "no space left on device", and RLIM_INFINITY leaves the
    // file size unlimited, so that device is the only cause of failure.
    const RunResult r = run_limited(dir, args, "/dev/full", RLIM_INFINITY);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err, "frames: cannot write to standard output: No space left on device\n");
  }
  const auto before = support::entries(dir.path().string());
  // A write beyond the limit raises SIGXFSZ, which by default ends the process. Status 2 with a
  // message therefore also shows that the tool outlives the signal and handles the failed write.
  const RunResult big = run_limited(dir, {"encode", "a.png", "B.SNP"}, "/dev/null", 4096);
  EXPECT_EQ(big.status, 2);
  EXPECT_EQ(big.err, "frames: cannot write B.SNP: File too large\n");
  const RunResult pictures = run_limited(dir, {"sample", ".", "--png"}, "/dev/null", 4096);
  EXPECT_EQ(pictures.status, 2);
  // Frames are written one after another until one passes 4,096 bytes, so some complete files may
  // remain. Only names of the form SHOT_000.SNP or SHOT_000.PNG, 12 characters long, are taken out
  // of the list; a temporary file with a longer name stays in it and fails the comparison.
  std::vector<std::string> after = support::entries(dir.path().string());
  // The frames that fit the limit were written whole; nothing else is left.
  std::erase_if(after, [](const std::string& name) {
    return name.size() == 12 && name.rfind("SHOT_", 0) == 0 &&
           (name.ends_with(".SNP") || name.ends_with(".PNG"));
  });
  EXPECT_EQ(after, before);
}

TEST(FramesMemory, MoreFilesThanMemoryHoldsGetAMessageNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
  ScratchDir dir;
  // Forty files of 16 MiB, the largest frame file read, need 640 MiB.
  std::string big = bytes_text(frames::encode_full_frame(frames::sample_picture(0)));
  // Pads a valid frame with zero bytes to 16,777,216, exactly the largest size accepted. One byte
  // more and the file would be refused for its size before memory ran short.
  big.resize(16u << 20);
  write_file(dir.file("BIG.SNP"), big);
  std::vector<std::string> args = {"play"};
  // The same file is named forty times, so the test needs only 16 MiB of disk. It relies on the
  // tool holding every named file in memory at once.
  for (int i = 0; i < 40; ++i) args.push_back("BIG.SNP");
  args.push_back("--headless");
  // 400 MiB of address space is less than the 640 MiB the files need, yet leaves the program ample
  // room to start. The shift is done in rlim_t, the type the limit is stored in.
  const RunResult r = run_limited(dir, args, "/dev/null", rlim_t{400} << 20, RLIMIT_AS);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "frames: out of memory for the files given\n");
}

TEST(FramesHelp, PrintsTheUsageAndExitsZero) {
  ScratchDir dir;
  // The three spellings must behave alike, and with status 0: asking for help is not an error,
  // unlike the usage printed for a missing subcommand.
  for (const char* flag : {"--help", "-h", "help"}) {
    const RunResult r = frames_run(dir, {flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("frames: Reelsmith's animation frames", 0), 0u) << r.out;
    // The newline in front makes sure that the usage starts a line of its own.
    EXPECT_NE(r.out.find("\nusage: frames encode"), std::string::npos) << r.out;
  }
  // Works without any pair of file and code, so the request for help is answered before the
  // arguments of `call` are checked.
  const RunResult machine = frames_run(dir, {"call", "--machine-help"});
  EXPECT_EQ(machine.status, 0);
  EXPECT_NE(machine.out.find("--headless"), std::string::npos);
}

}  // namespace
