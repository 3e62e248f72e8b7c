// The files the host writes: WAV recordings, PNG pictures and whole-file
// output that never leaves a half-written target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <thread>

#include "host/output_file.h"
#include "host/png_writer.h"
#include "host/wav_writer.h"
#include "host_support.h"

namespace {

TEST(WavWriter, RecordsTheToneBetweenSilencesWithACompleteHeader) {
  host_test::ScratchDir dir;
  const std::string path = dir.file("tone.wav");
  host::WavWriter wav;
  std::string error;
  ASSERT_TRUE(wav.open(path, error)) << error;
  // Nothing takes the file's place before there are samples; from then on
  // it is whole up to the last ones written, with the header counting them.
  EXPECT_FALSE(host_test::fs::exists(path));
  wav.speaker_opened(1331, 100000);
  wav.speaker_closed(1331, 100000, 300000);
  host_test::Wav so_far;
  ASSERT_TRUE(host_test::read_wav(path, so_far));
  EXPECT_EQ(so_far.samples.size(), 13230u);
  ASSERT_EQ(host_test::sounding_stretches(so_far.samples).size(), 1u);
  ASSERT_TRUE(wav.finish(500000, error)) << error;

  host_test::Wav w;
  ASSERT_TRUE(host_test::read_wav(path, w));
  EXPECT_EQ(w.sample_rate, 44100);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.bits, 16);
  EXPECT_GE(w.samples.size(), 22050u);
  EXPECT_LT(w.samples.size(), 22050u + 100);
  const auto stretches = host_test::sounding_stretches(w.samples);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_NEAR(stretches[0].first, 4410.0, 2);
  EXPECT_NEAR(stretches[0].second, 13230.0, 50);
  EXPECT_NEAR(host_test::pitch_hz(w.samples, stretches[0].first, stretches[0].second, 44100), 896.5, 5);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : host_test::fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A recording already in its place whose next samples do not fit (a full
// disk, here the file-size limit): the file is left whole as its header
// counts it, holding what came before.
TEST(WavWriter, AWriteThatFailsLeavesTheWavWholeUpToWhatCameBefore) {
  host_test::ScratchDir dir;
  const std::string path = dir.file("cut.wav");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{40000, 40000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    host::WavWriter wav;
    std::string error;
    if (!wav.open(path, error)) ::_exit(3);
    wav.speaker_opened(1331, 100000);
    wav.speaker_closed(1331, 100000, 300000);  // 26 KB: fits
    wav.speaker_opened(1331, 1000000);         // 62 KB more: does not
    ::_exit(wav.finish(1200000, error) ? 1 : 0);
  }
  int wstatus = 0;
  ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "the failed write must be reported";
  host_test::Wav w;
  ASSERT_TRUE(host_test::read_wav(path, w));
  EXPECT_EQ(w.samples.size(), 13230u);
  EXPECT_EQ(host_test::sounding_stretches(w.samples).size(), 1u);
  EXPECT_EQ(support::entries(dir.path().string()).size(), 1u) << "no temporary is left";
}

TEST(WavWriter, AGateStillOpenAtTheEndClosesThere) {
  host_test::ScratchDir dir;
  host::WavWriter wav;
  std::string error;
  ASSERT_TRUE(wav.open(dir.file("open.wav"), error));
  wav.speaker_opened(887, 0);
  ASSERT_TRUE(wav.finish(100000, error)) << error;
  host_test::Wav w;
  ASSERT_TRUE(host_test::read_wav(dir.file("open.wav"), w));
  const auto stretches = host_test::sounding_stretches(w.samples);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_NEAR(stretches[0].second, 4410.0, 50);
  EXPECT_EQ(w.samples.back(), 0);
}

TEST(OutputFile, ANameOfAnOpenStreamIsWrittenWhereTheStreamStands) {
  host_test::ScratchDir dir;
  // Standard output redirected to a file, as /dev/stdout names it: what the
  // program wrote stays, the output follows it, and the name stays a link.
  const std::string file = dir.file("out.txt");
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "program output\n", 15), 15);
  const std::string link = dir.file("stdout");
  ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link.c_str()), 0);
  EXPECT_EQ(host::stream_descriptor(link), fd);
  EXPECT_EQ(host::stream_descriptor("/dev/stdout"), 1);
  EXPECT_EQ(host::stream_descriptor(file), -1);
  std::string error;
  EXPECT_TRUE(host::output_writable(link, error)) << error;
  ASSERT_TRUE(host::write_whole_file(link, "the screen\n", error)) << error;
  ASSERT_EQ(::write(fd, "more\n", 5), 5);
  ::close(fd);
  EXPECT_EQ(host_test::read_file(file), "program output\nthe screen\nmore\n");
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(support::entries(dir.path().string()).size(), 2u);
}

TEST(WavWriter, APipeIsRefusedBeforeAnythingIsRecordedAndADeviceTakesIt) {
  host_test::ScratchDir dir;
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A reader that is there: the pipe is refused without being opened.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  host::WavWriter to_pipe;
  std::string error;
  EXPECT_FALSE(to_pipe.open(fifo, error));
  EXPECT_NE(error.find("pipe"), std::string::npos) << error;
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing of a WAV reaches the pipe";
  ::close(reader);

  host::WavWriter to_device;
  ASSERT_TRUE(to_device.open("/dev/null", error)) << error;
  to_device.speaker_opened(1331, 0);
  to_device.speaker_closed(1331, 0, 1000);
  EXPECT_TRUE(to_device.finish(2000, error)) << error;
}

TEST(OutputFile, AFailedOrAbandonedWriteLeavesTheTargetAsItWas) {
  host_test::ScratchDir dir;
  const std::string target = dir.file("keep.txt");
  host_test::write_file(target, "old");
  {
    host::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(target, error));
    out.write("new", 3);
    // Dropped without commit: the target keeps its text.
  }
  EXPECT_EQ(host_test::read_file(target), "old");
  std::string error;
  ASSERT_TRUE(host::write_whole_file(target, "new text\n", error)) << error;
  EXPECT_EQ(host_test::read_file(target), "new text\n");
  EXPECT_FALSE(host::write_whole_file(dir.file("missing/x.txt"), "x", error));
  EXPECT_NE(error.find("x.txt"), std::string::npos);
  int files = 0;
  for (const auto& e : host_test::fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(OutputFile, ANewFileGetsTheUsualPermissionsAndADirectoryIsRefused) {
  host_test::ScratchDir dir;
  const mode_t old_mask = ::umask(022);
  std::string error;
  const bool written = host::write_whole_file(dir.file("new.txt"), "x", error);
  ::umask(old_mask);
  ASSERT_TRUE(written) << error;
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  ::mkdir(dir.file("sub").c_str(), 0755);
  host::OutputFile out;
  EXPECT_FALSE(out.open(dir.file("sub"), error));
  EXPECT_NE(error.find("directory"), std::string::npos) << error;
  EXPECT_FALSE(host::output_writable(dir.file("sub"), error));
  EXPECT_EQ(support::entries(dir.file("sub")).size(), 0u);
}

TEST(OutputFile, ALinkToAFileStaysALinkAndTheFileGetsTheOutput) {
  host_test::ScratchDir dir;
  ::mkdir(dir.file("real").c_str(), 0755);
  host_test::write_file(dir.file("real/screen.txt"), "old");
  ASSERT_EQ(::symlink("real/screen.txt", dir.file("screen.txt").c_str()), 0);
  std::string error;
  ASSERT_TRUE(host::write_whole_file(dir.file("screen.txt"), "new", error)) << error;
  struct stat st {};
  ASSERT_EQ(::lstat(dir.file("screen.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(host_test::read_file(dir.file("real/screen.txt")), "new");
  EXPECT_EQ(support::entries(dir.file("real")).size(), 1u);
}

TEST(OutputFile, APipeOrADeviceTakesTheOutputStraightAndStaysWhatItIs) {
  host_test::ScratchDir dir;
  // A link to a device: written through, the link left in place.
  const std::string null_link = dir.file("null");
  ASSERT_EQ(::symlink("/dev/null", null_link.c_str()), 0);
  std::string error;
  EXPECT_TRUE(host::output_writable(null_link, error)) << error;
  EXPECT_TRUE(host::write_whole_file(null_link, "gone", error)) << error;
  struct stat st {};
  ASSERT_EQ(::lstat(null_link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // A named pipe: checking it opens nothing, writing hands the reader all;
  // with no reader the write is refused at once instead of waiting for one.
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(host::output_writable(fifo, error)) << error;
  EXPECT_FALSE(host::write_whole_file(fifo, "the screen\n", error));
  EXPECT_NE(error.find("named pipe that nothing reads"), std::string::npos) << error;
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(host::write_whole_file(fifo, "the screen\n", error)) << error;
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 11);
  ::close(reader);
  EXPECT_EQ(std::string(got), "the screen\n");
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // Nothing else appeared beside them.
  EXPECT_EQ(support::entries(dir.path().string()).size(), 2u);
}

TEST(Png, WritesRgbThatReadsBackPixelForPixel) {
  host_test::ScratchDir dir;
  const int w = 7, h = 3;
  std::vector<uint32_t> rgb(w * h);
  for (int i = 0; i < w * h; ++i) rgb[i] = static_cast<uint32_t>(i * 0x0A0B0C) & 0xFFFFFF;
  std::string error;
  ASSERT_TRUE(host::write_png(dir.file("p.png"), w, h, rgb, error)) << error;
  int rw = 0, rh = 0;
  std::vector<uint32_t> back;
  ASSERT_TRUE(host::read_png(dir.file("p.png"), rw, rh, back, error)) << error;
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  EXPECT_EQ(back, rgb);
  // A picture that does not match its size is refused, nothing written.
  EXPECT_FALSE(host::write_png(dir.file("bad.png"), w, h + 1, rgb, error));
  EXPECT_FALSE(host_test::fs::exists(dir.file("bad.png")));
  host_test::write_file(dir.file("junk.png"), "not a png");
  EXPECT_FALSE(host::read_png(dir.file("junk.png"), rw, rh, back, error));
}

TEST(Png, WritesAnIndexedPictureWithItsPalette) {
  host_test::ScratchDir dir;
  const int w = 5, h = 2;
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00AA55, 0x123456};
  const std::vector<uint8_t> pixels = {0, 1, 2, 3, 1, 3, 3, 2, 1, 0};
  std::string error;
  ASSERT_TRUE(host::write_indexed_png(dir.file("i.png"), w, h, palette, pixels, error)) << error;
  // Read back by libpng itself: a colour-mapped file whose pixels are the
  // palette's colours.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, dir.file("i.png").c_str()));
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  EXPECT_EQ(image.colormap_entries, palette.size());
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (int i = 0; i < w * h; ++i) {
    const uint32_t shown = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    EXPECT_EQ(shown, palette[pixels[i]]) << i;
  }
  // No palette, or pixels that do not match the size: refused, nothing written.
  EXPECT_FALSE(host::write_indexed_png(dir.file("bad.png"), w, h, {}, pixels, error));
  EXPECT_FALSE(host::write_indexed_png(dir.file("bad.png"), w, h + 1, palette, pixels, error));
  EXPECT_FALSE(host_test::fs::exists(dir.file("bad.png")));
}

}  // namespace
