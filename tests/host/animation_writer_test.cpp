// The animation writers: pictures too short for a browser give way to the
// next, GIF delays add up to the animation's time, a picture of more
// colours than a GIF holds is still written, and what cannot be an
// animation is refused. Read back with giflib's own decoder.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "host/animation_writer.h"
#include "host_support.h"

namespace {

using host_test::ScratchDir;

pc::Picture filled(int width, int height, uint32_t colour) {
  return {width, height, std::vector<uint32_t>(size_t(width) * height, colour)};
}

// The delays (hundredths) of the GIF's images, and their count.
std::vector<int> gif_delays(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  std::vector<int> delays;
  if (!gif || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << path << ": " << GifErrorString(gif ? gif->Error : error);
    if (gif) DGifCloseFile(gif, &error);
    return delays;
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    delays.push_back(control.DelayTime);
  }
  DGifCloseFile(gif, &error);
  return delays;
}

TEST(AnimationWriter, APictureTooShortToSeeGivesWayToTheNextAndDelaysAddUp) {
  ScratchDir dir;
  std::string error;
  auto gif = host::open_animation(dir.file("a.gif"), host::AnimationFormat::gif, 4, 4, 0, error);
  ASSERT_TRUE(gif) << error;
  // 0 ms red, 5 ms green (red lasted too short), 33 and 67 ms: a third of
  // a second each at 30 a second, 100 ms the end.
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const uint64_t starts[] = {0, 5, 33, 67};
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(gif->add(filled(4, 4, colours[k]), starts[k], error)) << error;
  ASSERT_TRUE(gif->finish(100, error)) << error;
  EXPECT_EQ(gif->pictures(), 3u);
  EXPECT_EQ(gif_delays(dir.file("a.gif")), (std::vector<int>{3, 4, 3}));
}

TEST(AnimationWriter, WhatCannotBeAnAnimationIsRefused) {
  ScratchDir dir;
  std::string error;
  auto gif = host::open_animation(dir.file("a.gif"), host::AnimationFormat::gif, 4, 4, 0, error);
  ASSERT_TRUE(gif);
  EXPECT_FALSE(gif->finish(10, error)) << "no picture";
  ASSERT_TRUE(gif->add(filled(4, 4, 0), 100, error));
  EXPECT_FALSE(gif->add(filled(4, 4, 1), 50, error)) << "time went back";
  EXPECT_FALSE(gif->add(filled(5, 4, 1), 200, error) && gif->add(filled(4, 4, 2), 300, error))
      << "a picture of another size";
  gif.reset();
  EXPECT_FALSE(support::exists(dir.file("a.gif"))) << "an animation given up leaves nothing";
  EXPECT_EQ(support::entries(dir.path().string()), std::vector<std::string>{});
  EXPECT_FALSE(host::open_animation(dir.path().string(), host::AnimationFormat::webp, 4, 4, 0, error));
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
}

TEST(AnimationWriter, AGifPictureOfMoreThan256ColoursIsWrittenWithTheNearest) {
  ScratchDir dir;
  pc::Picture many{20, 20, {}};
  for (uint32_t i = 0; i < 400; ++i) many.rgb.push_back(i * 0x010203u);
  std::string error;
  auto gif = host::open_animation(dir.file("a.gif"), host::AnimationFormat::gif, 20, 20, 1, error);
  ASSERT_TRUE(gif && gif->add(many, 0, error) && gif->finish(100, error)) << error;
  EXPECT_EQ(gif_delays(dir.file("a.gif")), std::vector<int>{10});
}

}  // namespace
