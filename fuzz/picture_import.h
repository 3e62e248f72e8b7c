// What the GIF and WebP import targets share: the fuzzer's bytes as a
// picture file in a scratch directory, imported into a directory beside it
// as `frames import FILE DIR` does. The input's length picks the import's
// options (mode, colours, dithering), so that every option meets every
// file without a byte of the file spent on them. A refusal names the file
// and makes nothing; an import writes exactly its frames, each one the
// frame tool's own check takes, a full frame first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/frame_files/frame_check.h"
#include "apps/frames/import.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

inline void import_picture_file(const uint8_t* data, size_t size, const char* file_name) {
  static Scratch scratch;
  const fs::path input = scratch / file_name;
  const fs::path out = scratch / "OUT";
  empty_directory(scratch.root());
  write_file(input, std::string(reinterpret_cast<const char*>(data), size));

  frames::ImportRequest request;
  request.inputs = {input.string()};
  request.dir = out.string();
  request.mode_record = (size >> 1) & 1;
  request.colours = (size >> 2) % 3 == 0 ? 4 : 16;
  request.dither = (size & 1) != 0;
  frames::ImportSummary summary;
  std::string error;
  const bool imported = frames::import_pictures(request, summary, error);

  if (!imported) {
    check(!error.empty(), "an import refused without a message");
    check(error.find(file_name) != std::string::npos, "a refusal that does not name the file");
    check(!fs::exists(out), "a refused import made its directory");
    check(read_file(input) == std::string(reinterpret_cast<const char*>(data), size), "the input changed");
    return;
  }
  check(summary.frames >= 1 && summary.frames <= frames::most_imported_frames, "an import of no frames");
  check(summary.full_frames >= 1 && summary.full_frames <= summary.frames, "full frames out of count");
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    (void)entry;
    ++files;
  }
  check(files == summary.frames, "the directory holds other than the frames counted");
  size_t full_frames = 0;
  std::string problem;
  for (size_t k = 0; k < summary.frames; ++k) {
    const std::string bytes = read_file(out / frames::shot_name(k));
    frames::FrameLayout layout;
    check(frames::check_frame(std::vector<uint8_t>(bytes.begin(), bytes.end()), layout, problem),
          "the import wrote a frame its check refuses");
    check(layout.mode_record == request.mode_record, "a frame of another mode than asked");
    const bool full = layout.kind == 0;
    check(k > 0 || full, "the first frame is not a full frame");
    check(!full || layout.has_palette, "a full frame without its palette");
    full_frames += full;
  }
  check(full_frames == summary.full_frames, "full frames other than counted");
}

}  // namespace fuzz
