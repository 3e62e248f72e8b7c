// Animated WebP files through libwebp's animation encoder, lossless: every
// pixel comes back as it was given.
#pragma once
#include <memory>
#include <string>

#include "host/animation_writer.h"

namespace host {

std::unique_ptr<AnimationWriter> open_webp(const std::string& path, int width, int height, int loops,
                                           std::string& error);

}  // namespace host
