// Captures: the folder they go into (the pictures folder from the
// environment or the user-dirs file, or --capture-dir), names that take no
// other file's place, and a headless run's recording read back with
// libwebp's decoder: every picture is the shot of the same moment, framed as
// the window shows it, and the WAV covers the same time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <webp/demux.h>

#include <cstdlib>
#include <filesystem>

#include "host/capture_folder.h"
#include "host/monitor_aspect.h"
#include "host/png_writer.h"
#include "host_support.h"

namespace {

using host_test::RunResult;
using host_test::ScratchDir;

// The literals are joined at compile time, so TEST_PROGRAM_DIR has to be a string literal and not
// a variable.
const std::string keybeep = TEST_PROGRAM_DIR "/keybeep";

// Sets an environment variable for the test's length (or unsets it).
class Environment {
 public:
  // The old value is copied into a string before the change, because setenv and unsetenv may make
  // the pointer from getenv invalid. A null value unsets the variable, which is not the same as
  // setting it to an empty string.
  Environment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // had_ tells a variable that was set but empty from one that was not set, so each goes back to
  // exactly what it was. Objects for the same name must nest, as scopes do: the inner one puts
  // back the outer one's value.
  ~Environment() { had_ ? ::setenv(name_.c_str(), old_.c_str(), 1) : ::unsetenv(name_.c_str()); }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// The sources are taken away or added one at a time, so the order of the steps matters: the
// variable wins, then the user-dirs file, then Pictures under HOME, and without HOME the answer is
// empty.
TEST(CaptureFolder, IsThePicturesFolderOfTheEnvironmentTheUserDirsFileOrHome) {
  ScratchDir dir;
  Environment home("HOME", dir.path().c_str());
  // With this unset, the user-dirs file is looked for in .config under the scratch HOME, not in
  // the settings of whoever runs the test.
  Environment config("XDG_CONFIG_HOME", nullptr);
  {
    // The slash at the end must not be doubled: /srv/pictures/ gives /srv/pictures/reelsmith. The
    // block ends this setting before the next steps.
    Environment pictures("XDG_PICTURES_DIR", "/srv/pictures/");
    EXPECT_EQ(host::default_capture_folder(), "/srv/pictures/reelsmith");
  }
  // Unset for the rest of the test; a value from the caller's environment would otherwise hide the
  // user-dirs file.
  Environment pictures("XDG_PICTURES_DIR", nullptr);
  EXPECT_EQ(host::default_capture_folder(), dir.file("Pictures/reelsmith"));
  std::filesystem::create_directories(dir.file(".config"));
  // The wanted line comes after a comment and another folder's line, so the reader has to pick it
  // by its name, and $HOME inside the quotes has to be replaced by the scratch HOME.
  host_test::write_file(dir.file(".config/user-dirs.dirs"),
                        "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                        "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(host::default_capture_folder(), dir.file("Bilder/reelsmith"));
  host_test::write_file(dir.file(".config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"/data/photos\"\n");
  EXPECT_EQ(host::default_capture_folder(), "/data/photos/reelsmith");
  // A line that is no path is passed over.
  host_test::write_file(dir.file(".config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"photos\"\n");
  EXPECT_EQ(host::default_capture_folder(), dir.file("Pictures/reelsmith"));
  // Made after home, so destroyed before it: HOME goes back to the scratch folder first and then
  // to its real value.
  Environment no_home("HOME", nullptr);
  EXPECT_EQ(host::default_capture_folder(), "");
}

// The flag given to ready_capture_folder says whether the user named the folder. It decides how
// much may be made: with false the missing parents too, with true just the last folder.
TEST(CaptureFolder, IsMadeWhenMissingAndNamesTakeNoOtherFilesPlace) {
  ScratchDir dir;
  std::string error;
  // The default folder is made with the folders above it; a given one only
  // in a parent that is there.
  EXPECT_TRUE(host::ready_capture_folder(dir.file("Pictures/reelsmith"), false, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Pictures/reelsmith")));
  EXPECT_FALSE(host::ready_capture_folder(dir.file("no/such"), true, error));
  EXPECT_EQ(error, "cannot make the capture folder " + dir.file("no/such") + ": " + dir.file("no") +
                       " does not exist");
  // A refusal must leave nothing behind, not even the parent that was missing.
  EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
  EXPECT_TRUE(host::ready_capture_folder(dir.file("given"), true, error)) << error;
  host_test::write_file(dir.file("file"), "x");
  EXPECT_FALSE(host::ready_capture_folder(dir.file("file"), true, error));
  EXPECT_NE(error.find("is not a directory"), std::string::npos) << error;
  // An empty folder is what default_capture_folder gives when there is no HOME, so the message has
  // to name the option that helps.
  EXPECT_FALSE(host::ready_capture_folder("", false, error));
  EXPECT_NE(error.find("--capture-dir"), std::string::npos) << error;

  // The stem is the path without an ending. The recording's files share it, so it has to be free
  // for each of the endings passed.
  const std::string first = host::capture_stem(dir.file("given"), "tinta", {".webp", ".wav"});
  EXPECT_EQ(first.rfind(dir.file("given/tinta-"), 0), 0u) << first;
  // Just the .wav is made, not the .webp: one taken ending is enough to make the whole stem
  // unusable.
  host_test::write_file(first + ".wav", "");
  const std::string second = host::capture_stem(dir.file("given"), "tinta", {".webp", ".wav"});
  // Within the same second the name gets a number; a second later a new time.
  EXPECT_TRUE(second == first + "-2" || second.find("-2") == std::string::npos) << second;
  EXPECT_NE(second, first);
}

// The pictures of an animated WebP, composed, as 0xRRGGBB, and each one's
// time in ms.
std::vector<pc::Picture> decode_webp(const std::string& path, std::vector<int>& durations) {
  // WebPData holds a pointer and a size, not a copy, so bytes must live until the decoder is
  // deleted.
  const std::string bytes = host_test::read_file(path);
  const WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  // This fills in the defaults, so it has to come before color_mode is set.
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  std::vector<pc::Picture> pictures;
  if (!decoder) {
    ADD_FAILURE() << path << " is no WebP libwebp can read";
    return pictures;
  }
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  int before = 0;
  // A timestamp is the end of its picture counted from the start of the animation, so a picture's
  // own time is the difference from the one before: timestamps 100 and 250 give durations 100 and
  // 150. Durations are appended, so callers pass an empty vector.
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    // The decoder owns this buffer and uses it again for the next picture, which is why the pixels
    // are copied out in each round.
    uint8_t* rgba = nullptr;
    int timestamp = 0;
    // A broken picture ends the loop without a failure here; callers notice it by the count of
    // pictures.
    if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) break;
    pc::Picture p{int(info.canvas_width), int(info.canvas_height), {}};
    // Four bytes a pixel, red first; the alpha byte is dropped. Bytes 12 34 56 FF (hex) become
    // 0x123456.
    for (size_t i = 0; i < size_t(p.width) * p.height; ++i)
      p.rgb.push_back(uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2]);
    pictures.push_back(std::move(p));
    durations.push_back(timestamp - before);
    before = timestamp;
  }
  WebPAnimDecoderDelete(decoder);
  return pictures;
}

pc::Picture shot(const ScratchDir& dir, const std::string& name) {
  pc::Picture p;
  std::string error;
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(host::read_png(dir.file(name), p.width, p.height, p.rgb, error)) << error;
  return p;
}

// The files of the capture folder with `ending`.
std::vector<std::string> captured(const ScratchDir& dir, const std::string& ending) {
  std::vector<std::string> files;
  // The name must be longer than the ending; this also keeps the unsigned subtraction from
  // wrapping round for short names.
  for (const std::string& name : support::entries(dir.file("caps")))
    if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      files.push_back(dir.file("caps/" + name));
  return files;
}

TEST(HeadlessCapture, TheRecordingIsTheShotsOfTheSameMomentsAndTheWavItsSound) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("caps"));
  // Shot 0 is taken just before the recording starts, and the others at the end of a wait, before
  // the next key changes the screen. So shot k shows what picture k of the recording must show.
  const std::string keys =
      "<shot 0.png><capture start><wait 100>a<wait 100><shot 1.png>b<wait 300><shot 2.png>g<wait 100>"
      "<shot 3.png><capture stop>q";
  const RunResult r = host_test::run(keybeep, {"--headless", "--capture-dir", "caps", "--type", keys}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> webp = captured(dir, ".webp"), wav = captured(dir, ".wav");
  ASSERT_EQ(webp.size(), 1u);
  ASSERT_EQ(wav.size(), 1u);
  // The program was given the relative folder caps and prints names that way, so the scratch path
  // and its slash are cut off before comparing.
  const std::string webp_name = webp[0].substr(dir.path().string().size() + 1);
  const std::string wav_name = wav[0].substr(dir.path().string().size() + 1);
  // rfind with position 0 matches at the start alone, so this asks that the output begins with
  // these words. The length in seconds varies from run to run, so the text stops before it.
  EXPECT_EQ(r.err.rfind("capture: recording into " + webp_name + " and " + wav_name + "\ncapture: recorded " +
                            webp_name + " (4 pictures, ",
                        0),
            0u)
      << r.err;
  EXPECT_NE(r.err.find(" s) and " + wav_name + "\n"), std::string::npos) << r.err;

  std::vector<int> durations;
  const std::vector<pc::Picture> pictures = decode_webp(webp[0], durations);
  ASSERT_EQ(pictures.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    // The text screen (and then the graphics mode) in the window's frame.
    const pc::Picture want = host::framed_picture(shot(dir, std::to_string(k) + ".png"), 640, 480);
    ASSERT_EQ(pictures[k].width, 640);
    ASSERT_EQ(pictures[k].height, 480);
    EXPECT_TRUE(pictures[k].rgb == want.rgb) << "picture " << k << " is not shot " << k;
  }
  // The waits (and the tone after b) are the pictures' times.
  EXPECT_GE(durations[0], 100);
  EXPECT_GE(durations[1], 100);
  EXPECT_GE(durations[2], 300);
  EXPECT_GE(durations[3], 100);

  host_test::Wav sound;
  ASSERT_TRUE(host_test::read_wav(wav[0], sound));
  int total_ms = 0;
  for (int d : durations) total_ms += d;
  // Samples over rate gives the length: 22050 samples at 44100 a second are 500 ms. The 40 ms
  // allow for the two files not ending at the same instant.
  const double wav_ms = 1000.0 * double(sound.samples.size()) / sound.sample_rate;
  EXPECT_NEAR(wav_ms, total_ms, 40) << "the WAV lasts as long as the recording";
  // Silence until b, then the tone.
  const size_t b_at = size_t(double(durations[0] + durations[1]) * sound.sample_rate / 1000);
  // b is pressed when the first two pictures are over: 100 + 100 ms at 44100 a second is sample
  // 8820. The check stops 10 ms early (441 samples there), as the tone may start slightly before
  // the picture's rounded time. The subtraction is unsigned, so those pictures must last longer
  // than 10 ms.
  for (size_t i = 0; i < b_at - sound.sample_rate / 100; ++i)
    ASSERT_EQ(sound.samples[i], 0) << "sound before b, at sample " << i;
  int loudest = 0;
  // A fifth of a second is searched for the peak, which fits within the third picture's 300 ms.
  for (size_t i = b_at; i < b_at + size_t(sound.sample_rate) / 5; ++i)
    loudest = std::max(loudest, std::abs(int(sound.samples[i])));
  EXPECT_GT(loudest, 1000) << "the tone after b is in the WAV";
}

TEST(HeadlessCapture, ARecordingStillGoingWhenTheProgramEndsIsWritten) {
  ScratchDir dir;
  // There is no capture stop here: q ends the program while it records, and the files must still
  // be completed. The pictures are the screen before a and after it.
  const RunResult r = host_test::run(
      keybeep, {"--headless", "--capture-dir", "caps", "--type", "<capture start>a<wait 50>q"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("capture: recorded caps/keybeep-"), std::string::npos) << r.err;
  ASSERT_EQ(captured(dir, ".webp").size(), 1u);
  std::vector<int> durations;
  EXPECT_EQ(decode_webp(captured(dir, ".webp")[0], durations).size(), 2u);
  EXPECT_EQ(captured(dir, ".wav").size(), 1u);
}

TEST(HeadlessCapture, AsGifWhenAsked) {
  ScratchDir dir;
  const RunResult r = host_test::run(keybeep,
                                     {"--headless", "--capture-dir", "caps", "--capture-format", "gif",
                                      "--type", "<capture start>ab<capture stop>q"},
                                     dir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(captured(dir, ".gif").size(), 1u);
  // The signature is the first six bytes of a GIF; the 89a version is the one that has delays
  // between pictures.
  EXPECT_EQ(host_test::read_file(captured(dir, ".gif")[0]).substr(0, 6), "GIF89a");
}

struct BadCapture {
  const char* name;
  std::vector<std::string> args;
  const char* message;
  int status;
};

class BadCaptures : public testing::TestWithParam<BadCapture> {};

// Each case runs in a fresh folder that holds a plain file named file and nothing named no, which
// the table's paths rely on.
TEST_P(BadCaptures, AreToldAndTheRunSaysItFailed) {
  ScratchDir dir;
  host_test::write_file(dir.file("file"), "x");
  std::vector<std::string> args = {"--headless"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const RunResult r = host_test::run(keybeep, args, dir);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // Checked for each case, though it matters for the one that names no/such: its parent must not
  // be made on the way to the refusal.
  EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

// The first three are refused for their options, the last two fail while the keys are played; both
// kinds end with status 2. The message is searched for as a part of the error output.
const BadCapture bad_captures[] = {
    {"folder_without_parent",
     {"--capture-dir", "no/such", "--type", "q"},
     "option --capture-dir: no/such cannot be made: no is not a directory",
     2},
    {"folder_is_a_file",
     {"--capture-dir", "file", "--type", "q"},
     "option --capture-dir: file is not a directory",
     2},
    {"unknown_format",
     {"--capture-format", "bmp", "--type", "q"},
     "option --capture-format takes webp or gif",
     2},
    {"stop_without_start",
     {"--capture-dir", ".", "--type", "<capture stop>q"},
     "capture: no recording is under way",
     2},
    {"start_twice",
     {"--capture-dir", ".", "--type", "<capture start><capture start>q"},
     "is under way already",
     2},
};

// The name field becomes part of the test's name, so it may hold just letters, digits and
// underscores and must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Table, BadCaptures, testing::ValuesIn(bad_captures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
