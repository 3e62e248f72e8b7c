// The frame tool's animations, checked against readers and writers of its
// own (Pillow and ImageMagick): export to GIF and WebP gives the module's
// pictures pixel for pixel, import of their animations plays back the same
// pictures (exactly where they have at most 16 colours), pictures of other
// sizes are fitted with borders, pictures of many colours are reduced, and
// hostile files get a message with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "apps/frames/encoder.h"
#include "apps/frames/fit_picture.h"
#include "apps/frames/picture.h"
#include "apps/frames/sample.h"
#include "host/animation_writer.h"
#include "host/png_writer.h"
#include "tests/host/host_support.h"

namespace {

using host_test::ScratchDir;
using support::read_file;
using support::RunResult;
using support::write_file;

const std::string frames_program = std::string(BUILD_DIR) + "/frames";
const std::string pillow_script = std::string(SOURCE_DIR) + "/tests/frame/pillow_animation.py";

// The program gets `dir` as the place to work in, so the relative names in `args` and the paths
// built with `dir.file()` mean the same files. The tests rely on that: they pass "a.gif" and then
// read `dir.file("a.gif")`.
RunResult frames_run(const ScratchDir& dir, const std::vector<std::string>& args) {
  return host_test::run(frames_program, args, dir);
}

// `name` found on PATH (or as given when it has a slash), or "".
std::string program_on_path(const std::string& name) {
  // A name with a slash is a path already, so PATH is not searched: it comes back unchanged if it
  // can be executed, and as "" if not. Callers test for the empty result.
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  // With no PATH in the environment the two usual directories are searched, because building the
  // stream from a null pointer would be undefined.
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string full = dir + "/" + name;
    // The first match wins, in PATH order, as in a shell.
    if (::access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

// A Python that has Pillow: the system's (where Debian's python3-pil goes)
// before any other on PATH.
const std::string& pillow_python() {
  // The search starts a Python process for each candidate it finds, so its result is kept in a
  // function static: it runs once, on the first call, and later calls get the same string. The
  // scratch directory is needed just for those trial runs.
  static const std::string found = [] {
    ScratchDir dir;
    for (const std::string& candidate : {program_on_path("/usr/bin/python3"), program_on_path("python3")}) {
      // Finding an interpreter is not enough: it must also import PIL with exit status 0. An empty
      // candidate was not found on this machine and is passed over before anything is run.
      if (!candidate.empty() && host_test::run(candidate, {"-c", "import PIL"}, dir).status == 0)
        return candidate;
    }
    // The return type of the lambda is deduced, so this must be a `std::string` like the
    // `candidate` above; a plain "" would give a second type and not compile.
    return std::string();
  }();
  return found;
}

const std::string& convert_program() {
  // Only looked up, not run: an ImageMagick that is present but fails shows up as a failed test,
  // not as a skipped one.
  static const std::string found = program_on_path("convert");
  return found;
}

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body,
// before the work that needs Pillow; in a helper it would leave only the helper. It ends in an
// open stream expression, and the semicolon comes from the place of use.
#define NEED_PILLOW()                                                                              \
  if (pillow_python().empty())                                                                     \
  GTEST_SKIP() << "no Python with Pillow (Debian's python3-pil, which tools/setup-deps installs) " \
                  "to read the animations independently"
#define NEED_IMAGEMAGICK()                                                                          \
  if (convert_program().empty())                                                                    \
  GTEST_SKIP() << "no ImageMagick convert (Debian's imagemagick, which tools/setup-deps installs) " \
                  "to make and read animations independently"

// What Pillow found in an animation. `loop` is text because an animation without a loop count
// gives the word "none" and not a number; `durations` holds one entry per picture, in
// milliseconds.
struct Decoded {
  int frames = 0;
  std::string loop;
  std::vector<int> durations;
};

// Pillow's reading of `file`: every frame as dir/out/NNN.png.
Decoded pillow_read(const ScratchDir& dir, const std::string& file) {
  // Some tests read several animations one after the other in the same scratch directory. Without
  // clearing "out", a picture left from a longer animation before could stand in for one that this
  // reading did not give.
  std::filesystem::remove_all(dir.file("out"));
  std::filesystem::create_directory(dir.file("out"));
  const RunResult r = host_test::run(pillow_python(), {pillow_script, "read", file, "out"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  Decoded d;
  std::istringstream lines(r.out);
  std::string word;
  // The script prints label and value in turn: a label, the number of frames, a label, the loop
  // count, a label, then the durations up to the end. The labels are skipped unchecked. If nothing
  // was printed, the first read fails and `frames` stays 0, which the callers' checks on the count
  // then report.
  lines >> word >> d.frames >> word >> d.loop >> word;
  for (int ms; lines >> ms;) d.durations.push_back(ms);
  return d;
}

// A failed read is reported but does not stop the test, since a function with a return value
// cannot use ASSERT. The caller then gets whatever picture there is, and the size checks in
// expect_same_picture catch it.
pc::Picture read_rgb_png(const std::string& path) {
  pc::Picture p;
  std::string error;
  EXPECT_TRUE(host::read_png(path, p.width, p.height, p.rgb, error)) << error;
  return p;
}

// The ASSERTs leave only this function, so a caller's loop goes on to its next picture after a
// difference. Sizes are compared first because the pixel loop indexes `got` by the length of
// `want`.
void expect_same_picture(const pc::Picture& got, const pc::Picture& want, const std::string& what) {
  ASSERT_EQ(got.width, want.width) << what;
  ASSERT_EQ(got.height, want.height) << what;
  for (size_t i = 0; i < want.rgb.size(); ++i)
    ASSERT_EQ(got.rgb[i], want.rgb[i]) << what << ": first difference at (" << i % size_t(want.width) << ", "
                                       << i / size_t(want.width) << ")";
}

pc::Picture rgb_picture(const frames::Picture16& p) { return {p.width, p.height, frames::rgb_of(p)}; }

// Its size is the number of different colours used, which the reduction tests hold against the
// limit they asked for.
std::set<uint32_t> colours_in(const pc::Picture& p) { return {p.rgb.begin(), p.rgb.end()}; }

// `frames show` of `files` headless, a shot of each: the module's pictures.
std::vector<pc::Picture> shown(const ScratchDir& dir, const std::vector<std::string>& files) {
  // The command line becomes "show", the frame files in order, then the headless options with one
  // key script. Order matters: a delta frame needs the frames before it on the screen.
  std::vector<std::string> args = {"show"};
  args.insert(args.end(), files.begin(), files.end());
  std::string keys;
  // Each picture gets a shot and then the key x, which moves on from it; the x after the last shot
  // ends the program. Two files give "<shot shown0.png>x<shot shown1.png>x".
  for (size_t k = 0; k < files.size(); ++k) keys += "<shot shown" + std::to_string(k) + ".png>x";
  args.insert(args.end(), {"--headless", "--type", keys});
  const RunResult r = frames_run(dir, args);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<pc::Picture> pictures;
  for (size_t k = 0; k < files.size(); ++k)
    pictures.push_back(read_rgb_png(dir.file("shown" + std::to_string(k) + ".png")));
  // The shots have been read into memory by now, so another call may overwrite shown0.png and the
  // rest without changing a result returned earlier.
  return pictures;
}

std::string numbered(const std::string& dir, size_t k) {
  char name[32];
  // Three digits with leading zeros, the names that Pillow's script gives its pictures: 7 becomes
  // "/007.png".
  std::snprintf(name, sizeof name, "/%03zu.png", k);
  return dir + name;
}

// Import names its output as the sample frames are named, from SHOT_000.SNP up, so this serves for
// "sample" and for the directory of any import that wrote at least `count` frames.
std::vector<std::string> shot_files(const std::string& dir, size_t count) {
  std::vector<std::string> files;
  for (size_t k = 0; k < count; ++k)
    files.push_back(dir + "/" + frames::sample_file_name(static_cast<int>(k)));
  return files;
}

// The sample animation as the build wrote it, in sample/, and its
// pictures as indexed PNG files when a test asks for them.
class Animations : public ::testing::Test {
 protected:
  // The frames are copied, so a test works on files in its own directory and leaves the build's
  // alone. A missing sample fails an ASSERT here, and GoogleTest then does not run the test body.
  void SetUp() override {
    std::filesystem::create_directory(dir.file("sample"));
    for (int k = 0; k < frames::sample_frame_count; ++k) {
      const std::string name = frames::sample_file_name(k);
      const std::string bytes = read_file(std::string(BUILD_DIR) + "/sample/" + name);
      ASSERT_FALSE(bytes.empty()) << name << " was not built";
      write_file(dir.file("sample/" + name), bytes);
    }
  }
  // The names are relative to the scratch directory, ready for a command line. A smaller `count`
  // takes the first frames, which begin with the full one that the deltas after them build on.
  std::vector<std::string> sample_frames(size_t count = frames::sample_frame_count) const {
    return shot_files("sample", count);
  }
  // sample/SHOT_nnn.PNG, the picture of sample frame k.
  std::string sample_png(int k) const {
    // The first nine characters are the name with its dot, "SHOT_000." for frame 0, so only the
    // ending is changed.
    std::string name = "sample/" + frames::sample_file_name(k).substr(0, 9) + "PNG";
    std::string error;
    // Written on the first request and reused after that, so a test that names the same frame
    // twice pays for it once.
    if (!support::exists(dir.file(name))) {
      EXPECT_TRUE(frames::write_indexed_png(dir.file(name), frames::sample_picture(k), error)) << error;
    }
    return name;
  }
  // GoogleTest makes a new fixture object for each test, so no test sees another's files.
  ScratchDir dir;
};

TEST_F(Animations, ExportedGifAndWebpGiveTheModulesPicturesToPillow) {
  NEED_PILLOW();
  // The reference is what the viewer itself puts on the screen, taken once for both formats:
  // export and display must agree, not just export and the encoder's source.
  const std::vector<pc::Picture> module = shown(dir, sample_frames());
  for (const std::string out : {"a.gif", "a.webp"}) {
    std::vector<std::string> args = {"export", out};
    for (const std::string& f : sample_frames()) args.push_back(f);
    const RunResult r = frames_run(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out + ": 27 pictures, 10 a second, played for ever\n");
    const Decoded d = pillow_read(dir, out);
    // Fatal, because the loop below opens 27 numbered files, and a short animation would otherwise
    // give a string of failures about missing ones.
    ASSERT_EQ(d.frames, 27) << out;
    EXPECT_EQ(d.loop, "0") << out;
    // Ten a second is the rate when --fps is not given: 1000 / 10 = 100 ms for each of the 27
    // pictures.
    EXPECT_EQ(d.durations, std::vector<int>(27, 100)) << out;
    for (size_t k = 0; k < module.size(); ++k)
      expect_same_picture(read_rgb_png(numbered(dir.file("out"), k)), module[k],
                          out + " frame " + std::to_string(k));
  }
}

TEST_F(Animations, ImageMagickReadsTheExportedGifAsTheModulesPictures) {
  NEED_IMAGEMAGICK();
  const std::vector<pc::Picture> module = shown(dir, sample_frames(16));
  std::vector<std::string> args = {"export", "a.gif", "--fps", "25"};
  for (const std::string& f : sample_frames(16)) args.push_back(f);
  ASSERT_EQ(frames_run(dir, args).status, 0);
  // A GIF picture may cover only the part that changed; -coalesce lays each one over those before
  // it, so that whole pictures are compared. PNG24 asks for RGB output whatever the palette.
  const RunResult r = host_test::run(convert_program(), {"a.gif", "-coalesce", "PNG24:im_%03d.png"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (size_t k = 0; k < module.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "im_%03zu.png", k);
    expect_same_picture(read_rgb_png(dir.file(name)), module[k], "frame " + std::to_string(k));
  }
  // %T is a picture's delay in hundredths of a second, and the space in the format separates the
  // pictures.
  const RunResult delays = host_test::run(convert_program(), {"a.gif", "-format", "%T ", "info:"}, dir);
  // 100 / 25 = 4 hundredths. The first eight characters cover the first four pictures.
  EXPECT_EQ(delays.out.substr(0, 8), "4 4 4 4 ") << "hundredths at 25 a second";
}

// Pins how --loop is stored in each format. The option counts plays and 0 means without end. WebP
// stores that number as it is, while GIF stores the repeats after the first play: 5 plays become
// 4, and a single play has no loop extension at all, which Pillow reports as "none".
TEST_F(Animations, TheLoopCountIsHowOftenTheAnimationPlays) {
  NEED_PILLOW();
  struct Case {
    const char* file;
    const char* loops;
    const char* pillow_loop;  // GIF's loop extension counts the repeats
  };
  for (const Case& c : {Case{"once.gif", "1", "none"}, Case{"five.gif", "5", "4"}, Case{"ever.gif", "0", "0"},
                        Case{"five.webp", "5", "5"}, Case{"once.webp", "1", "1"}}) {
    // Four a second makes 250 ms a picture, which is 25 of GIF's hundredths exactly, so both
    // formats can be held to the same durations.
    const RunResult r = frames_run(dir, {"export", c.file, "sample/SHOT_000.SNP", "sample/SHOT_001.SNP",
                                         "--loop", c.loops, "--fps", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Decoded d = pillow_read(dir, c.file);
    EXPECT_EQ(d.loop, c.pillow_loop) << c.file;
    EXPECT_EQ(d.durations, (std::vector<int>{250, 250})) << c.file;
  }
}

// Sample picture 0 cut to 350 lines, as a 640x350 frame.
frames::Picture16 picture_of_350_lines(int k) {
  // The pixels lie row by row, so shortening the vector to 640 x 350 drops the lines from 350 down
  // and leaves the rest in place. `height` and the length of `pixels` must change together.
  frames::Picture16 p = frames::sample_picture(k);
  p.height = 350;
  p.pixels.resize(size_t(640) * 350);
  return p;
}

// A 640x350 mode fills the same 4:3 screen as 640x480, so export stretches it to 480 lines by
// repeating some. The test works out which source line belongs under each shown line and compares
// whole rows with it.
TEST_F(Animations, A640x350FrameIsExportedAsTheMonitorShowedIt) {
  NEED_PILLOW();
  // The encoder gives bytes and write_file takes a string; the lambda, called on the spot, holds
  // the bytes in a local while both of its iterators are taken from it.
  write_file(dir.file("A.SNP"), [] {
    const auto b = frames::encode_full_frame(picture_of_350_lines(0));
    return std::string(b.begin(), b.end());
  }());
  const pc::Picture module = shown(dir, {"A.SNP"})[0];
  ASSERT_EQ(module.height, 350);
  ASSERT_EQ(frames_run(dir, {"export", "a.webp", "A.SNP"}).status, 0);
  ASSERT_EQ(pillow_read(dir, "a.webp").frames, 1);
  const pc::Picture got = read_rgb_png(numbered(dir.file("out"), 0));
  ASSERT_EQ(got.width, 640);
  ASSERT_EQ(got.height, 480);
  // The lengths of the runs in which one source line fills neighbouring shown lines. With 350
  // lines spread over 480, 220 of them appear once and 130 twice.
  std::set<int> repeats;
  int last = -1, run = 0;
  for (int y = 0; y < 480; ++y) {
    const int from = (2 * y + 1) * 350 / 960;  // the line under the middle of the shown line
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(got.rgb[size_t(y) * 640 + x], module.rgb[size_t(from) * 640 + x])
          << "(" << x << ", " << y << ")";
    if (from == last) {
      ++run;
    } else {
      // A run is stored when the next source line begins. `last` starts at -1, which keeps the run
      // of 0 before the first line out of the set.
      if (last >= 0) repeats.insert(run);
      last = from;
      run = 1;
    }
  }
  EXPECT_EQ(repeats, (std::set<int>{1, 2})) << "every line shown once or twice";
}

TEST_F(Animations, AHeadlessCaptureOfA640x350FrameIsTheShotAsTheMonitorShowedIt) {
  NEED_PILLOW();
  write_file(dir.file("A.SNP"), [] {
    const auto b = frames::encode_full_frame(picture_of_350_lines(5));
    return std::string(b.begin(), b.end());
  }());
  // The shot and the capture are taken of the same still picture in one run, so they can differ
  // only in the stretching from 350 lines to 480.
  const RunResult r = frames_run(dir, {"show", "A.SNP", "--headless", "--capture-dir", "caps", "--type",
                                       "<shot s.png><capture start><wait 200><capture stop>x"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string webp;
  // The program picks the name of the capture, so the test looks for the ending instead of a fixed
  // name.
  for (const std::string& name : support::entries(dir.file("caps")))
    if (name.ends_with(".webp")) webp = "caps/" + name;
  ASSERT_FALSE(webp.empty()) << r.err;
  const Decoded d = pillow_read(dir, webp);
  // The picture does not change during the 200 ms, and a still picture is kept as one frame.
  ASSERT_EQ(d.frames, 1);
  const pc::Picture module = read_rgb_png(dir.file("s.png")),
                    got = read_rgb_png(numbered(dir.file("out"), 0));
  ASSERT_EQ(module.height, 350) << "shots stay at the mode's size";
  ASSERT_EQ(got.height, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(got.rgb[size_t(y) * 640 + x], module.rgb[size_t((2 * y + 1) * 350 / 960) * 640 + x])
          << "(" << x << ", " << y << ")";
}

TEST_F(Animations, AGifMadeByImageMagickImportsAsTheSamePicturesWithFullFramesWhereThePaletteChanges) {
  NEED_IMAGEMAGICK();
  // A delay of 8 hundredths is 12.5 pictures a second, which import reports rounded, as 13.
  std::vector<std::string> args = {"-delay", "8", "-loop", "0"};
  for (int k = 0; k < frames::sample_frame_count; ++k) args.push_back(sample_png(k));
  args.push_back("im.gif");
  const RunResult made = host_test::run(convert_program(), args, dir);
  ASSERT_EQ(made.status, 0) << made.err;
  const RunResult r = frames_run(dir, {"import", "im.gif", "imported"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A frame that only holds differences keeps the palette of the frame before, so import writes a
  // full one at the start and again where the palette changes. In the sample that is picture 14,
  // hence 2 full and 25 delta.
  EXPECT_EQ(r.out,
            "imported: 27 frames, SHOT_000.SNP to SHOT_026.SNP, 640x480: 2 full, 25 delta\n"
            "the pictures show 13 a second: frames play imported/SHOT_*.SNP --fps 13\n");
  // One frame at the start, and then the last before the change of palette, the one at it and the
  // one after it.
  const RunResult info = frames_run(dir, {"info", "imported/SHOT_000.SNP", "imported/SHOT_013.SNP",
                                          "imported/SHOT_014.SNP", "imported/SHOT_015.SNP"});
  ASSERT_EQ(info.status, 0) << info.err;
  std::vector<std::string> kinds;
  // Each frame that info describes has a line with two spaces, the kind, and " frame: mode
  // record". The loop finds that ending, goes back to the two spaces before it and takes the word
  // between, such as "full". Stepping `at` by one moves the next search past this match.
  for (size_t at = 0; (at = info.out.find(" frame: mode record", at)) != std::string::npos; ++at)
    kinds.push_back(info.out.substr(info.out.rfind("  ", at) + 2, at - info.out.rfind("  ", at) - 2));
  EXPECT_EQ(kinds, (std::vector<std::string>{"full", "delta", "full", "delta"})) << info.out;
  const std::vector<pc::Picture> module = shown(dir, shot_files("imported", 27));
  for (int k = 0; k < 27; ++k)
    expect_same_picture(module[size_t(k)], rgb_picture(frames::sample_picture(k)),
                        "frame " + std::to_string(k));
}

TEST_F(Animations, AWebpMadeByPillowImportsAsTheSamePictures) {
  NEED_PILLOW();
  // The 50 is each picture's time in milliseconds, 1000 / 50 = 20 a second.
  std::vector<std::string> args = {pillow_script, "write", "p.webp", "50"};
  // Pictures 10 to 17 lie across the change of palette at sample picture 14. It becomes frame 4 of
  // the import, which makes 2 full and 6 delta frames.
  for (int k = 10; k < 18; ++k) args.push_back(sample_png(k));
  ASSERT_EQ(host_test::run(pillow_python(), args, dir).status, 0);
  const RunResult r = frames_run(dir, {"import", "p.webp", "w"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("8 frames, SHOT_000.SNP to SHOT_007.SNP, 640x480: 2 full, 6 delta"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("show 20 a second"), std::string::npos) << r.out;
  const std::vector<pc::Picture> module = shown(dir, shot_files("w", 8));
  for (int k = 0; k < 8; ++k)
    expect_same_picture(module[size_t(k)], rgb_picture(frames::sample_picture(10 + k)),
                        "frame " + std::to_string(k));
}

// A round trip without any outside program. At 350 lines it also shows that the stretch to 480 can
// be undone: export repeats lines but drops none, so import in mode 0 can find each of them again.
TEST_F(Animations, AnExportedAnimationImportsBackToTheSameFramesInEitherMode) {
  for (const int lines : {480, 350}) {
    std::vector<std::string> frames_in;
    frames::Picture16 previous;
    for (int k = 0; k < 4; ++k) {
      const frames::Picture16 p = lines == 350 ? picture_of_350_lines(k) : frames::sample_picture(k);
      // The first frame is full, and each later one is encoded against the picture just before it.
      // That is why `previous` is updated at the end of each turn; with a stale one the deltas
      // would build up wrong pictures.
      const auto bytes = k == 0 ? frames::encode_full_frame(p) : frames::encode_delta_frame(previous, p);
      frames_in.push_back("F" + std::to_string(k) + ".SNP");
      write_file(dir.file(frames_in.back()), std::string(bytes.begin(), bytes.end()));
      previous = p;
    }
    std::vector<std::string> args = {"export", "a.gif"};
    args.insert(args.end(), frames_in.begin(), frames_in.end());
    ASSERT_EQ(frames_run(dir, args).status, 0);
    const std::string into = "back" + std::to_string(lines);
    // Mode 0 is the one of 350 lines and mode 1 the one of 480.
    const RunResult r = frames_run(dir, {"import", "a.gif", into, "--mode", lines == 350 ? "0" : "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Both calls write shown0.png to shown3.png. The two declarators are evaluated in order, so
    // `before` has been read in full when the second call overwrites the files.
    const std::vector<pc::Picture> before = shown(dir, frames_in), after = shown(dir, shot_files(into, 4));
    for (size_t k = 0; k < 4; ++k)
      expect_same_picture(after[k], before[k], std::to_string(lines) + " lines, frame " + std::to_string(k));
  }
}

// A picture of `width` x `height` in a few colours: stripes and a diagonal.
pc::Picture few_colours(int width, int height, const std::vector<uint32_t>& colours) {
  pc::Picture p{width, height, std::vector<uint32_t>(size_t(width) * height)};
  // Bands 7 pixels wide and 5 high add up to the colour's index, and the diagonal takes the next
  // colour. With three colours, (15, 14) gives 2 + 2 = 4, colour 1, and (14, 14) gives 5, colour
  // 2. The edges show a shift of one pixel when a picture is scaled. `colours` must not be empty,
  // as its size is the divisor.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.rgb[size_t(y) * width + x] = colours[size_t(x / 7 + y / 5 + (x == y)) % colours.size()];
  return p;
}

// Each case states where the picture must land in the frame, and the test works out every pixel
// from the source: the nearest source pixel inside that rectangle and the border colour outside
// it. No colours are mixed, so the comparison can be exact.
TEST_F(Animations, PicturesOfOtherSizesAreFittedWithBordersKeepingTheirColours) {
  struct Case {
    const char* name;
    int width, height, mode;
    std::vector<uint32_t> colours;
    int left, top, shown_width, shown_height;  // where the picture goes in the frame
    uint32_t border;
  };
  // Colours the VGA shows exactly (6-bit values to 8), and sixteen greys
  // of which none is black.
  const uint32_t red = 0xFF0000, teal = 0x00AAAA, grey = 0x555555, black = 0;
  std::vector<uint32_t> sixteen;
  // The 6-bit values run from 3 to 63 in steps of 4, so sixteen[0] is the darkest grey, and the
  // factor copies the value into red, green and blue.
  for (int c = 0; c < 16; ++c) sixteen.push_back(uint32_t(pc::dac_to_8bit(uint8_t(4 * c + 3))) * 0x010101u);
  // The places follow from the 4:3 screen. 320x200 doubles to 640x400, leaving (480 - 400) / 2 =
  // 40 lines above. 100x300 grows by 1.6 to 160x480, with (640 - 160) / 2 = 240 columns at the
  // left. In 350 lines the height of 400 shrinks to 400 x 350 / 480, rounded to 292, with 29
  // above. Sixteen colours fill the palette, so the border takes the darkest of them; fifteen
  // leave one entry for black.
  const Case cases[] = {
      {"half_size_doubled", 320, 240, 1, {red, teal, grey}, 0, 0, 640, 480, black},
      {"wide_banded", 320, 200, 1, {red, teal, grey}, 0, 40, 640, 400, black},
      {"tall_pillarboxed", 100, 300, 1, {red, teal}, 240, 0, 160, 480, black},
      {"into_350_lines", 320, 200, 0, {red, teal, grey}, 0, 29, 640, 292, black},
      {"sixteen_without_black_border_darkest", 320, 200, 1, {sixteen}, 0, 40, 640, 400, sixteen[0]},
      {"fifteen_get_black", 320, 200, 1, {sixteen.begin() + 1, sixteen.end()}, 0, 40, 640, 400, black},
  };
  for (const Case& c : cases) {
    const pc::Picture source = few_colours(c.width, c.height, c.colours);
    std::string error;
    ASSERT_TRUE(host::write_png(dir.file("in.png"), c.width, c.height, source.rgb, error)) << error;
    const std::string into = std::string("fit_") + c.name;
    const RunResult r = frames_run(dir, {"import", "in.png", into, "--mode", c.mode ? "1" : "0"});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    // Only files with times in them lead to a line about the rate.
    EXPECT_EQ(r.out.find("the pictures show"), std::string::npos) << "a PNG gives no rate";
    const pc::Picture got = shown(dir, {into + "/SHOT_000.SNP"})[0];
    const int lines = c.mode ? 480 : 350;
    ASSERT_EQ(got.height, lines) << c.name;
    for (int y = 0; y < lines; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool inside =
            x >= c.left && x < c.left + c.shown_width && y >= c.top && y < c.top + c.shown_height;
        uint32_t want = c.border;
        if (inside) {
          // The source pixel under the middle of the shown one, in whole numbers. For 320 shown as
          // 640, columns 0 and 1 both give 0 (320 / 1280 and 960 / 1280), and column 2 gives 1600
          // / 1280 = 1.
          const int sx = (2 * (x - c.left) + 1) * c.width / (2 * c.shown_width);
          const int sy = (2 * (y - c.top) + 1) * c.height / (2 * c.shown_height);
          want = source.rgb[size_t(sy) * c.width + sx];
        }
        ASSERT_EQ(got.rgb[size_t(y) * 640 + x], want) << c.name << " at (" << x << ", " << y << ")";
      }
    }
  }
}

// A picture of many colours: smooth ramps with a moving disc.
pc::Picture many_colours(int width, int height, int k) {
  pc::Picture p{width, height, std::vector<uint32_t>(size_t(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The disc has a radius of 30 (900 is its square) and moves 20 pixels to the right with each
      // step of `k`. The ramps stay the same, so pictures of different `k` differ only in their
      // blue, around the disc.
      const int dx = x - 60 - 20 * k, dy = y - height / 2;
      const bool disc = dx * dx + dy * dy < 900;
      const uint32_t r = uint32_t(255 * x / width), g = uint32_t(255 * y / height), b = disc ? 240u : 64u;
      p.rgb[size_t(y) * width + x] = r << 16 | g << 8 | b;
    }
  }
  return p;
}

// The mean distance of a colour channel, on the scale of 0 to 255. Both pictures must have the
// same size and at least one pixel: the loop goes by the size of `a`, which is also the divisor.
double mean_difference(const pc::Picture& a, const pc::Picture& b) {
  double sum = 0;
  // Each channel is made an int before the subtraction; unsigned values would wrap round where `b`
  // is the brighter.
  for (size_t i = 0; i < a.rgb.size(); ++i)
    for (int shift = 0; shift <= 16; shift += 8)
      sum += std::abs(int(a.rgb[i] >> shift & 0xFF) - int(b.rgb[i] >> shift & 0xFF));
  return sum / (3.0 * double(a.rgb.size()));
}

TEST_F(Animations, PicturesOfManyColoursAreReducedToOnePaletteForTheStretch) {
  std::vector<std::string> inputs;
  for (int k = 0; k < 3; ++k) {
    const pc::Picture p = many_colours(320, 240, k);
    std::string error;
    inputs.push_back("many" + std::to_string(k) + ".png");
    ASSERT_TRUE(host::write_png(dir.file(inputs.back()), p.width, p.height, p.rgb, error)) << error;
  }
  // Sixteen colours run plain and five run dithered, each into a directory of its own, since
  // import refuses one that already holds frames.
  for (const char* colours : {"16", "5"}) {
    // Each number of colours plain and dithered in turn, not both.
    for (const bool dither : {std::string(colours) == "5"}) {
      std::vector<std::string> args = {"import"};
      args.insert(args.end(), inputs.begin(), inputs.end());
      const std::string into = std::string("many_") + colours + (dither ? "_dithered" : "");
      args.insert(args.end(), {into, "--colours", colours});
      if (dither) args.push_back("--dither");
      const RunResult r = frames_run(dir, args);
      ASSERT_EQ(r.status, 0) << r.err;
      // The three pictures share one palette, so a single full frame is enough and the other two
      // can be deltas.
      EXPECT_NE(r.out.find("3 frames, SHOT_000.SNP to SHOT_002.SNP, 640x480: 1 full, 2 delta"),
                std::string::npos)
          << r.out;
      const std::vector<pc::Picture> got = shown(dir, shot_files(into, 3));
      // Collected over all three frames: a palette chosen afresh for each picture would keep every
      // frame within the limit and still fail here.
      std::set<uint32_t> all;
      for (size_t k = 0; k < 3; ++k) {
        const std::set<uint32_t> c = colours_in(got[k]);
        all.insert(c.begin(), c.end());
        // The picture as it would be without the loss of colours: scaled to the frame in the same
        // way, but not reduced. What mean_difference then finds is the cost of the palette, with
        // more allowed for the five dithered colours.
        const pc::Picture wanted =
            frames::fit_picture(many_colours(320, 240, int(k)), 480, frames::Resampling::by_area, 0);
        EXPECT_LT(mean_difference(got[k], wanted), std::string(colours) == "16" ? 16.0 : 30.0)
            << into << " frame " << k << ": further from the picture than the reduction explains";
      }
      EXPECT_LE(all.size(), size_t(std::atoi(colours))) << into << ": one palette of at most N colours";
    }
  }
}

TEST_F(Animations, AGifOfManyColoursMadeByImageMagickPlaysBackWithinTheReduction) {
  NEED_IMAGEMAGICK();
  // Five hundredths are 50 ms, so import must report 20 a second.
  std::vector<std::string> args = {"-delay", "5"};
  for (int k = 0; k < 3; ++k) {
    const pc::Picture p = many_colours(320, 240, k);
    std::string error;
    args.push_back("many" + std::to_string(k) + ".png");
    ASSERT_TRUE(host::write_png(dir.file(args.back()), p.width, p.height, p.rgb, error)) << error;
  }
  args.push_back("many.gif");
  const RunResult made = host_test::run(convert_program(), args, dir);
  ASSERT_EQ(made.status, 0) << made.err;
  const RunResult r = frames_run(dir, {"import", "many.gif", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "out: 3 frames, SHOT_000.SNP to SHOT_002.SNP, 640x480: 1 full, 2 delta\n"
            "the pictures show 20 a second: frames play out/SHOT_*.SNP --fps 20\n");
  const std::vector<pc::Picture> got = shown(dir, shot_files("out", 3));
  for (size_t k = 0; k < 3; ++k) {
    // A GIF palette may hold up to 256 colours, so ImageMagick makes a first reduction and import
    // a second, to the 16 of the frame. The bound below is still the one used for PNG files of the
    // same pictures at 16 colours.
    EXPECT_LE(colours_in(got[k]).size(), 16u);
    const pc::Picture wanted =
        frames::fit_picture(many_colours(320, 240, int(k)), 480, frames::Resampling::by_area, 0);
    EXPECT_LT(mean_difference(got[k], wanted), 16.0) << "frame " << k;
  }
}

TEST_F(Animations, EncodeReducesAPictureOfManyColoursOnlyWhenAskedTo) {
  for (int k = 0; k < 2; ++k) {
    // The steps are 0 and 4, which puts the disc's centre at column 60 in m0.png and at 140 in
    // m1.png.
    const pc::Picture p = many_colours(640, 480, 4 * k);
    std::string error;
    ASSERT_TRUE(host::write_png(dir.file("m" + std::to_string(k) + ".png"), 640, 480, p.rgb, error)) << error;
  }
  // Without --colours the encoder must refuse and leave no file behind, not reduce the picture
  // unasked.
  const RunResult refused = frames_run(dir, {"encode", "m0.png", "A.SNP"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("has more than 16 colours"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("(--colours 16 reduces them)"), std::string::npos) << refused.err;
  EXPECT_FALSE(support::exists(dir.file("A.SNP")));

  for (const char* colours : {"16", "4"}) {
    for (const char* dither : {std::string(colours) == "4" ? "--dither" : ""}) {
      std::vector<std::string> full = {"encode", "m0.png", "A.SNP", "--colours", colours};
      // --delta-from names the picture, not the encoded frame. Encoding must therefore reduce
      // m0.png here to the palette it got for A.SNP, or the delta would not fit the frame it is
      // shown over.
      std::vector<std::string> delta = {"encode", "m1.png",    "B.SNP", "--delta-from",
                                        "m0.png", "--colours", colours};
      // The empty string stands for no dithering; passing it on would add an empty argument to the
      // command.
      if (*dither) {
        full.push_back(dither);
        delta.push_back(dither);
      }
      ASSERT_EQ(frames_run(dir, full).status, 0);
      const RunResult r = frames_run(dir, delta);
      ASSERT_EQ(r.status, 0) << r.err;
      // B.SNP holds only differences, so it is shown after A.SNP.
      const std::vector<pc::Picture> got = shown(dir, {"A.SNP", "B.SNP"});
      const std::set<uint32_t> first = colours_in(got[0]), second = colours_in(got[1]);
      EXPECT_LE(first.size(), size_t(std::atoi(colours)));
      for (uint32_t c : second)
        EXPECT_TRUE(first.count(c)) << "the delta keeps the palette of the frame before";
      EXPECT_LT(mean_difference(got[1], many_colours(640, 480, 4)),
                std::string(colours) == "16" ? 16.0 : 40.0);
    }
  }
  // A picture of few colours keeps them; the next one's other colours go
  // to the nearest of them.
  frames::Picture16 a = frames::sample_picture(3);
  std::string error;
  ASSERT_TRUE(frames::write_indexed_png(dir.file("a.png"), a, error));
  ASSERT_EQ(frames_run(dir, {"encode", "a.png", "A.SNP", "--colours", "16"}).status, 0);
  // Compared byte for byte: a picture that already fits in 16 colours must come through --colours
  // 16 with its palette and pixels untouched, as if encoded directly.
  EXPECT_EQ(read_file(dir.file("A.SNP")), [&] {
    const auto b = frames::encode_full_frame(a);
    return std::string(b.begin(), b.end());
  }());
  pc::Picture changed = rgb_picture(frames::sample_picture(4));
  for (int x = 0; x < 100; ++x) changed.rgb[size_t(200) * 640 + x] = 0x123456;
  ASSERT_TRUE(host::write_png(dir.file("b.png"), 640, 480, changed.rgb, error));
  // The frame before sets the palette, so a colour missing from it is refused unless --colours
  // allows a nearest match.
  const RunResult lacking = frames_run(dir, {"encode", "b.png", "B.SNP", "--delta-from", "a.png"});
  EXPECT_EQ(lacking.status, 2);
  EXPECT_NE(lacking.err.find("which a.png lacks"), std::string::npos) << lacking.err;
  ASSERT_EQ(frames_run(dir, {"encode", "b.png", "B.SNP", "--delta-from", "a.png", "--colours", "16"}).status,
            0);
  const std::vector<pc::Picture> got = shown(dir, {"A.SNP", "B.SNP"});
  const pc::Picture want = rgb_picture(frames::sample_picture(4));
  size_t differ = 0;
  // An exact count checks both sides: the other pixels of the picture keep their colours, and none
  // of the 100 can keep 0x123456.
  for (size_t i = 0; i < want.rgb.size(); ++i) differ += got[1].rgb[i] != want.rgb[i];
  EXPECT_EQ(differ, 100u) << "only the new colour's pixels change, to a colour of the palette";
  for (uint32_t c : colours_in(got[1])) EXPECT_TRUE(colours_in(got[0]).count(c));
}

// An animation of `pictures` pictures of 1x1 pixel from our own writer.
void write_tiny_gif(const std::string& path, int pictures,
                    host::AnimationFormat format = host::AnimationFormat::gif) {
  // The ASSERTs return from this helper only. They keep a null writer from being used, but the
  // calling test goes on.
  std::string error;
  auto writer = host::open_animation(path, format, 1, 1, 0, error);
  ASSERT_TRUE(writer) << error;
  pc::Picture p{1, 1, {0}};
  for (int k = 0; k < pictures; ++k) {
    // Black and white in turn, so each picture differs from the one before it.
    p.rgb[0] = uint32_t(k % 2) * 0xFFFFFF;
    ASSERT_TRUE(writer->add(p, uint64_t(k) * 20, error)) << error;
  }
  // A picture lasts until the next one's time, and this end time gives the last one its 20 ms as
  // well.
  ASSERT_TRUE(writer->finish(uint64_t(pictures) * 20, error)) << error;
}

// Low byte first, as GIF and WebP store their numbers: 640 is 0x0280 and becomes 80 02.
std::string le16(int v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string le24(int v) { return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF)}; }
std::string le32(uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }

// A GIF of a screen of `width` x `height` and one image of `iw` x `ih`
// whose data ends after one pixel.
std::string gif_claiming(int width, int height, int iw, int ih) {
  // Signature, screen size, three bytes of screen settings and a table of two colours. The
  // explicit lengths are needed because the bytes contain zeros, at which a plain literal would
  // end.
  std::string g = "GIF89a" + le16(width) + le16(height) + std::string("\x80\x00\x00", 3) +
                  std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  // The image's own size is given apart from the screen's, so a test can make either of them too
  // large while the file stays a few dozen bytes long.
  g += "," + le16(0) + le16(0) + le16(iw) + le16(ih) + std::string(1, '\0');
  g += std::string("\x02\x02\x44\x01\x00", 5) + ";";
  return g;
}

// PNG stores its numbers high byte first, the reverse of le32.
std::string be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}

// A PNG chunk: its length, its type and body, and their CRC.
std::string png_chunk(const std::string& type_and_body) {
  // The checksum covers the type and the body but not the length, and the length counts the body
  // alone, hence the 4 taken off for the type. "IDAT" by itself gives a chunk of length 0. The
  // argument must hold at least those four letters.
  const uint32_t crc = static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(type_and_body.data()),
                                                     static_cast<uInt>(type_and_body.size())));
  return be32(uint32_t(type_and_body.size() - 4)) + type_and_body + be32(crc);
}

// The start of a PNG that claims `width` x `height` RGB pixels and holds
// none of them: its header and an empty first data chunk.
std::string png_claiming(uint32_t width, uint32_t height) {
  // The checksums are right, so what a reader can object to is the claimed size or the missing
  // pixels, not a damaged header.
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         png_chunk("IHDR" + be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5)) +
         png_chunk("IDAT");
}

std::string chunk(const std::string& name, const std::string& body) {
  // The size written is that of the body without padding, while an odd body is followed by one
  // zero byte to keep the next chunk at an even place. A body of 5 bytes is stored with size 5 and
  // takes 14 bytes in all.
  std::string c = name + le32(uint32_t(body.size())) + body;
  if (body.size() % 2) c += '\0';
  return c;
}

// An animated WebP whose canvas is `width` x `height`, holding one frame
// of 1x1 pixel: valid, and large only in what it claims.
std::string webp_canvas(int width, int height) {
  const uint8_t pixel[4] = {10, 20, 30, 255};
  uint8_t* encoded = nullptr;
  const size_t size = WebPEncodeLosslessRGBA(pixel, 1, 1, 4, &encoded);
  // libwebp allocated the buffer, so it is copied into a string first and then given back with
  // WebPFree.
  const std::string still(reinterpret_cast<const char*>(encoded), size);
  WebPFree(encoded);
  const std::string vp8l = still.substr(12);  // the still picture's one chunk, after RIFF....WEBP
  // The flag marks an animation, and the canvas is stored as width and height less one in three
  // bytes each: 16383 is written as 16382.
  const std::string vp8x =
      chunk("VP8X", std::string("\x02\x00\x00\x00", 4) + le24(width - 1) + le24(height - 1));
  const std::string anim = chunk("ANIM", le32(0) + le16(0));
  // Sixteen bytes come before the picture's chunk: the place, the size less one (0 for a single
  // pixel), 100 ms and a byte of flags.
  const std::string anmf =
      chunk("ANMF", le24(0) + le24(0) + le24(0) + le24(0) + le24(100) + std::string(1, '\0') + vp8l);
  // The size after RIFF counts from "WEBP" on, so the body is put together before its length is
  // written.
  const std::string body = "WEBP" + vp8x + anim + anmf;
  return "RIFF" + le32(uint32_t(body.size())) + body;
}

// One refused command. `name` becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores; `message` need only appear somewhere in the error output.
struct HostileImport {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

class HostileImports : public Animations, public ::testing::WithParamInterface<HostileImport> {};

// Sample pictures 0 and 1 as an animation of `format`, by our own writer.
std::string sample_animation(const ScratchDir& dir, host::AnimationFormat format) {
  const std::string path = dir.file(format == host::AnimationFormat::gif ? "good.gif" : "good.webp");
  std::string error;
  auto writer = host::open_animation(path, format, 640, 480, 0, error);
  EXPECT_TRUE(writer) << error;
  // EXPECT does not stop the function, so the writer is tested in the loop's condition and again
  // before finish; a failed open is reported without using a null pointer.
  for (int k = 0; writer && k < 2; ++k)
    EXPECT_TRUE(writer->add(rgb_picture(frames::sample_picture(k)), uint64_t(k) * 100, error)) << error;
  EXPECT_TRUE(writer && writer->finish(200, error)) << error;
  return read_file(path);
}

// Each case gets the full set of inputs, and only the command differs. The directory is listed
// after the inputs are made and before the program runs, so anything the refused import leaves
// behind shows up as a difference.
TEST_P(HostileImports, GetAMessageAndNothingIsWritten) {
  write_tiny_gif(dir.file("ok.gif"), 3);
  // One picture more than the 1000 names from SHOT_000 to SHOT_999.
  write_tiny_gif(dir.file("many.gif"), 1001);
  write_tiny_gif(dir.file("many.webp"), 1001, host::AnimationFormat::webp);
  const std::string png = read_file(dir.file(sample_png(0)));
  write_file(dir.file("cut.png"), png.substr(0, png.size() / 2));
  // 64000000 pixels claimed, well over the limit of 16777216. The next file claims only 1000000,
  // so it is not its number of pixels that gets it refused.
  write_file(dir.file("huge.png"), png_claiming(8000, 8000));
  write_file(dir.file("wide.png"), png_claiming(100000, 10));
  const std::string gif = sample_animation(dir, host::AnimationFormat::gif);
  const std::string webp = sample_animation(dir, host::AnimationFormat::webp);
  write_file(dir.file("cut.gif"), gif.substr(0, gif.size() / 2));
  // Nine bytes end inside the description of the screen, which runs to byte 13.
  write_file(dir.file("header.gif"), gif.substr(0, 9));
  write_file(dir.file("cut.webp"), webp.substr(0, webp.size() / 2));
  // The signature, the screen, its colours and an image's description: 29
  // bytes, ending where the image's pixel data would begin.
  write_file(dir.file("described.gif"), gif_claiming(16, 16, 1, 1).substr(0, 29));
  write_file(dir.file("huge.gif"), gif_claiming(65535, 65535, 1, 1));
  // A small screen with an image of 900000000 pixels: checking the screen's size alone would let
  // it through.
  write_file(dir.file("huge_image.gif"), gif_claiming(16, 16, 30000, 30000));
  write_file(dir.file("empty_screen.gif"), gif_claiming(0, 16, 1, 1));
  write_file(dir.file("huge.webp"), webp_canvas(16383, 16383));
  write_file(dir.file("empty.gif"), "");
  // It starts with the letters GIF but lacks the full signature, so neither the ending nor three
  // letters are enough to take it for a picture.
  write_file(dir.file("text.gif"), "GIF? no, a few words\n");
  ::mkfifo(dir.file("fifo.gif").c_str(), 0644);
  std::filesystem::create_directory(dir.file("folder.gif"));
  write_file(dir.file("plain_file"), "x");
  std::filesystem::create_directory(dir.file("used"));
  // In small letters, to show that frames already there are recognised whatever the case of their
  // names.
  write_file(dir.file("used/shot_003.snp"), "x");
  const auto before = support::entries(dir.path().string());

  const RunResult r = frames_run(dir, GetParam().args);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(support::entries(dir.path().string()), before) << "nothing is made";
  // Looks inside the directory too, where an import into "used" would have put its frames.
  EXPECT_EQ(support::entries(dir.file("used")), std::vector<std::string>{"shot_003.snp"});
}

// The limit in the messages, 16777216, is 4096 x 4096 pixels. The fifo has no writer, so opening
// it for reading in the ordinary way would wait without end; the message expected for it comes
// from looking at the kind of file instead.
const HostileImport hostile_imports[] = {
    {"truncated_gif", {"import", "cut.gif", "out"}, "cut.gif ends early, in picture "},
    {"gif_of_a_header", {"import", "header.gif", "out"}, "header.gif ends early"},
    {"gif_cut_before_its_pixels",
     {"import", "described.gif", "out"},
     "described.gif ends early, in picture 1: the file is cut short"},
    {"truncated_webp",
     {"import", "cut.webp", "out"},
     "cut.webp cannot be read as a WebP: it is damaged or cut short"},
    {"huge_gif_screen",
     {"import", "huge.gif", "out"},
     "huge.gif: its screen is 65535x65535, larger than the 16777216 pixels taken"},
    {"huge_gif_image",
     {"import", "huge_image.gif", "out"},
     "huge_image.gif: its image is 30000x30000, larger than the 16777216 pixels taken"},
    {"gif_of_no_screen", {"import", "empty_screen.gif", "out"}, "its screen is 0x16, which holds no picture"},
    {"huge_webp_canvas",
     {"import", "huge.webp", "out"},
     "huge.webp: its canvas is 16383x16383, larger than the 16777216 pixels taken"},
    {"thousands_of_pictures",
     {"import", "ok.gif", "many.gif", "out"},
     "the pictures number more than 1000 (SHOT_000.SNP to SHOT_999.SNP) at many.gif"},
    {"thousands_of_webp_pictures",
     {"import", "many.webp", "out"},
     "the pictures number more than 1000 (SHOT_000.SNP to SHOT_999.SNP) at many.webp"},
    {"truncated_png", {"import", "cut.png", "out"}, "cut.png cannot be read as a PNG picture"},
    {"huge_png",
     {"import", "huge.png", "out"},
     "huge.png cannot be read as a PNG picture: it is 8000x8000, larger than 16777216 pixels"},
    {"png_wider_than_libpng_takes",
     {"import", "wide.png", "out"},
     "wide.png cannot be read as a PNG picture"},
    {"empty_file", {"import", "empty.gif", "out"}, "empty.gif is empty: not a picture"},
    {"not_a_picture", {"import", "text.gif", "out"}, "text.gif is not a GIF, WebP or PNG picture"},
    {"fifo", {"import", "fifo.gif", "out"}, "cannot read fifo.gif: not a regular file"},
    {"directory_as_input", {"import", "folder.gif", "out"}, "cannot read folder.gif: it is a directory"},
    {"missing_input", {"import", "none.gif", "out"}, "cannot read none.gif"},
    {"directory_is_a_file", {"import", "ok.gif", "plain_file"}, "plain_file is not a directory"},
    {"directory_with_frames", {"import", "ok.gif", "used"}, "used already holds shot_003.snp"},
    {"parent_missing",
     {"import", "ok.gif", "no/such/dir"},
     "cannot make the directory no/such/dir: no/such does not exist"},
    {"no_directory", {"import", "ok.gif"}, "import takes one or more pictures and a directory"},
    {"too_many_colours",
     {"import", "ok.gif", "out", "--colours", "17"},
     "--colours takes a number from 2 to 16"},
    {"too_few_colours",
     {"import", "ok.gif", "out", "--colours", "1"},
     "--colours takes a number from 2 to 16"},
    {"bad_mode", {"import", "ok.gif", "out", "--mode", "2"}, "--mode takes 0 or 1"},
    {"unknown_option", {"import", "ok.gif", "out", "--fast"}, "unknown option \"--fast\" for import"},
};

INSTANTIATE_TEST_SUITE_P(Table, HostileImports, ::testing::ValuesIn(hostile_imports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Animations, PicturesOfNoDelayShowAsInBrowsers) {
  // Our writer never writes a delay below two hundredths: the delay bytes
  // of each picture are put to zero by hand.
  write_tiny_gif(dir.file("fast.gif"), 30);
  std::string gif = read_file(dir.file("fast.gif"));
  // The three bytes open the block that holds a picture's delay. A byte of flags follows at offset
  // 3 and the delay at 4 and 5, so those two are cleared and the rest of the file stays as
  // written.
  for (size_t at = 0; (at = gif.find("\x21\xF9\x04", at)) != std::string::npos; at += 3)
    gif[at + 4] = gif[at + 5] = 0;
  write_file(dir.file("fast.gif"), gif);
  const RunResult r = frames_run(dir, {"import", "fast.gif", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "out: 30 frames, SHOT_000.SNP to SHOT_029.SNP, 640x480: 1 full, 29 delta\n"
            "the pictures show 10 a second: frames play out/SHOT_*.SNP --fps 10\n")
      << "no delay shows for 100 ms, as in browsers";
}

// The same rule for WebP, where the time is in milliseconds: Pillow is asked for 0 ms, and import
// must again count 100 ms a picture, 10 a second.
TEST_F(Animations, WebpPicturesOfNoTimeShowAsInBrowsers) {
  NEED_PILLOW();
  ASSERT_EQ(host_test::run(pillow_python(),
                           {pillow_script, "write", "zero.webp", "0", sample_png(0), sample_png(1)}, dir)
                .status,
            0);
  const RunResult r = frames_run(dir, {"import", "zero.webp", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("the pictures show 10 a second"), std::string::npos) << r.out;
}

struct RefusedExport {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

class RefusedExports : public Animations, public ::testing::WithParamInterface<RefusedExport> {};

// Like the test for imports, with one more check at the end: a listing shows names only, so the
// contents of frame.gif are compared as well, to prove that the export onto its own input did not
// touch it.
TEST_P(RefusedExports, GetAMessageAndNothingIsWritten) {
  write_file(dir.file("SMALL.SNP"), [] {
    const auto b = frames::encode_full_frame(picture_of_350_lines(0));
    return std::string(b.begin(), b.end());
  }());
  // The first 999 bytes of a real frame, which begins properly and then breaks off.
  write_file(dir.file("CUT.SNP"), read_file(dir.file("sample/SHOT_000.SNP")).substr(0, 999));
  std::filesystem::create_directory(dir.file("folder.gif"));
  // A good frame under an animation's name: its ending and contents are both acceptable, which
  // leaves being input and output at once as the reason to refuse it.
  write_file(dir.file("frame.gif"), read_file(dir.file("sample/SHOT_000.SNP")));
  const auto before = support::entries(dir.path().string());
  const RunResult r = frames_run(dir, GetParam().args);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(support::entries(dir.path().string()), before);
  EXPECT_EQ(read_file(dir.file("frame.gif")), read_file(dir.file("sample/SHOT_000.SNP")));
}

// The highest rate follows from the 20 ms in the message: 1000 / 20 = 50 a second, and 51 would
// need less than that. That row also gives its option as --fps=51, the form with an equals sign.
const RefusedExport refused_exports[] = {
    {"not_an_animation", {"export", "a.png", "sample/SHOT_000.SNP"}, "a.png does not end in .gif or .webp"},
    {"no_frames", {"export", "a.gif"}, "export takes an animation file and one or more frame files"},
    {"rate_zero",
     {"export", "a.gif", "sample/SHOT_000.SNP", "--fps", "0"},
     "--fps takes a rate from 1 to 50"},
    {"rate_beyond_browsers",
     {"export", "a.webp", "sample/SHOT_000.SNP", "--fps=51"},
     "browsers show no GIF or WebP picture for less than 20 ms"},
    {"bad_loop", {"export", "a.gif", "sample/SHOT_000.SNP", "--loop", "-1"}, "--loop takes how many times"},
    {"two_sizes",
     {"export", "a.gif", "sample/SHOT_000.SNP", "SMALL.SNP"},
     "SMALL.SNP is a 640x350 frame and sample/SHOT_000.SNP a 640x480 one: export takes frames of one size"},
    {"bad_frame", {"export", "a.gif", "CUT.SNP"}, "CUT.SNP is not a frame the tool can show"},
    {"into_a_directory",
     {"export", "folder.gif", "sample/SHOT_000.SNP"},
     "cannot write folder.gif: it is a directory"},
    {"over_its_input", {"export", "frame.gif", "frame.gif"}, "frame.gif is the same file as frame.gif"},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedExports, ::testing::ValuesIn(refused_exports),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
