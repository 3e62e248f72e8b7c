// Animated GIF files through giflib: each picture after the first is
// stored as the rectangle that changed, with a colour table of its own
// colours, over the picture before it.
#pragma once
#include <memory>
#include <string>

#include "host/animation_writer.h"

namespace host {

std::unique_ptr<AnimationWriter> open_gif(const std::string& path, int width, int height, int loops,
                                          std::string& error);

}  // namespace host
