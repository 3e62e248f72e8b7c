// The sample animation: 27 frames of a boat sailing across a bay while the
// sun goes down, drawn here from nothing but arithmetic, so the same bytes
// come out on every machine. Frame 0 is a full frame in the day's colours,
// frame 14 a full frame in the dusk's (the palette changes there), the
// others delta frames from the picture before.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "apps/frames/picture.h"

namespace frames {

constexpr int sample_frame_count = 27;

// Whether sample frame `k` is a full frame (else a delta frame).
bool sample_frame_is_full(int k);

// The picture of sample frame `k` (640x480).
Picture16 sample_picture(int k);

// The bytes of the first `count` sample frame files (all of them by
// default), in order. Each frame is drawn and encoded, so fewer cost less.
std::vector<std::vector<uint8_t>> sample_frames(int count = sample_frame_count);

// The file name of sample frame `k`: SHOT_000.SNP to SHOT_026.SNP.
std::string sample_file_name(int k);

// Writes the sample frames into `dir` (which must exist), and with
// `pictures` each picture as SHOT_nnn.PNG beside its frame.
bool write_sample(const std::string& dir, bool pictures, std::string& error);

}  // namespace frames
