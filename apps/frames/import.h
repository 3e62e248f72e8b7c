// Pictures into frames (`frames import`): every picture of GIF or WebP
// animations and PNG files, fitted into a frame, with as few palettes as
// keep the pictures' colours, written as SHOT_000.SNP, SHOT_001.SNP, ... of
// a directory: a full frame where the palette changes, a delta frame where
// only pixels change.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace frames {

// SHOT_000.SNP to SHOT_999.SNP: the most pictures an import makes frames of.
constexpr size_t most_imported_frames = 1000;

struct ImportRequest {
  std::vector<std::string> inputs;
  std::string dir;
  int mode_record = 1;
  int colours = 16;  // 2 to 16
  bool dither = false;
};

struct ImportSummary {
  size_t frames = 0, full_frames = 0;
  // The pictures' usual rate (from their median time), 0 when the files
  // give no times.
  int fps = 0;
};

// Makes the frames and writes them into the request's directory (made
// when its parent exists). Every picture is read and made into a frame
// before the first file is written; false with a message when an input
// cannot be read or the directory cannot take the frames.
bool import_pictures(const ImportRequest& request, ImportSummary& summary, std::string& error);

// The frame file names an import writes: SHOT_000.SNP, ...
std::string shot_name(size_t k);

}  // namespace frames
