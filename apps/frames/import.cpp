// Importing pictures: a first reading of every picture chooses the
// palettes, a second makes the frames. A stretch of pictures whose colours
// together number at most N keeps them exactly, under one palette; pictures
// of more colours than N are reduced together, stretch by stretch, to one
// palette chosen for all of them by libimagequant.
#include "apps/frames/import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "apps/frame_files/frame_file.h"
#include "apps/frames/colour_reduction.h"
#include "apps/frames/encoder.h"
#include "apps/frames/fit_picture.h"
#include "apps/frames/picture.h"
#include "apps/frames/picture_source.h"

namespace frames {
namespace {

constexpr uint32_t black = 0;

// A colour as the VGA holds it: 6-bit red, green and blue in one word.
uint32_t vga_key(uint32_t rgb) {
  return uint32_t(to_6bit(static_cast<uint8_t>(rgb >> 16))) << 16 |
         uint32_t(to_6bit(static_cast<uint8_t>(rgb >> 8))) << 8 | to_6bit(static_cast<uint8_t>(rgb));
}

// The VGA colours of `rgb` in the order they first occur, up to `most` + 1.
std::vector<uint32_t> colours_of(const std::vector<uint32_t>& rgb, size_t most) {
  std::vector<uint32_t> found;
  uint32_t last = 0xFFFFFFFF;
  for (uint32_t p : rgb) {
    if (p == last) continue;
    last = p;
    const uint32_t key = vga_key(p);
    if (std::find(found.begin(), found.end(), key) == found.end()) {
      found.push_back(key);
      if (found.size() > most) break;
    }
  }
  return found;
}

// A picture fitted into the frame, and whether it keeps its colours.
struct Prepared {
  pc::Picture fitted;
  bool exact = false;
  std::vector<uint32_t> colours;  // when exact: its VGA colours, first seen first
};

// The border is black, unless black would be a colour more than N: then it
// is the picture's darkest colour, so that the picture keeps its own.
Prepared prepare(const pc::Picture& picture, int lines, size_t most) {
  Prepared p;
  const std::vector<uint32_t> own = colours_of(picture.rgb, most);
  p.exact = own.size() <= most;
  uint32_t border = black;
  if (p.exact && own.size() == most && std::find(own.begin(), own.end(), vga_key(black)) == own.end()) {
    const auto light = [](uint32_t c) { return 299 * (c >> 16) + 587 * (c >> 8 & 0xFF) + 114 * (c & 0xFF); };
    uint32_t darkest = own[0];
    for (uint32_t c : own)
      if (light(c) < light(darkest)) darkest = c;
    border = uint32_t(pc::dac_to_8bit(static_cast<uint8_t>(darkest >> 16))) << 16 |
             uint32_t(pc::dac_to_8bit(static_cast<uint8_t>(darkest >> 8))) << 8 |
             pc::dac_to_8bit(static_cast<uint8_t>(darkest));
  }
  p.fitted = fit_picture(picture, lines, p.exact ? Resampling::exact : Resampling::by_area, border);
  if (p.exact) p.colours = colours_of(p.fitted.rgb, most);
  return p;
}

// Pictures that share a palette: the first of them is a full frame.
struct Stretch {
  size_t first = 0;
  bool reduced = false;
  std::vector<uint32_t> palette;  // kept colours, by register
  std::unique_ptr<ColourReduction> reduction;
};

// Every picture of every input in turn, counted against the bound.
class Pictures {
 public:
  explicit Pictures(const std::vector<std::string>& inputs) : inputs_(inputs) {}

  // False at the end or on a failure (then `error` is set).
  bool next(pc::Picture& picture, uint32_t& delay_ms, std::string& error) {
    for (;;) {
      if (!source_) {
        if (input_ == inputs_.size()) return false;
        source_ = open_picture_source(inputs_[input_], error);
        if (!source_) return false;
      }
      switch (source_->next(picture, delay_ms, error)) {
        case PictureSource::Next::picture:
          if (++count_ > most_imported_frames) {
            error = "the pictures number more than " + std::to_string(most_imported_frames) +
                    " (SHOT_000.SNP to SHOT_999.SNP) at " + inputs_[input_] + "; import fewer at once";
            return false;
          }
          return true;
        case PictureSource::Next::end:
          source_.reset();
          ++input_;
          break;
        case PictureSource::Next::failed:
          return false;
      }
    }
  }

 private:
  const std::vector<std::string>& inputs_;
  size_t input_ = 0;
  std::unique_ptr<PictureSource> source_;
  size_t count_ = 0;
};

bool is_shot_name(const std::string& name) {
  if (name.size() != 12) return false;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.compare(0, 5, "SHOT_") == 0 && std::isdigit(static_cast<unsigned char>(upper[5])) &&
         std::isdigit(static_cast<unsigned char>(upper[6])) &&
         std::isdigit(static_cast<unsigned char>(upper[7])) && upper.compare(8, 4, ".SNP") == 0;
}

// The directory the frames go into: there already, without frames of an
// earlier import (which `SHOT_*.SNP` would play with the new ones), or to
// be made (with `make`, made now) in a parent that exists.
bool directory_ready(const std::string& dir, bool make, bool& made, std::string& error) {
  namespace fs = std::filesystem;
  made = false;
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) {
      error = dir + " is not a directory; the frames go into a directory";
      return false;
    }
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (is_shot_name(name)) {
        error = dir + " already holds " + name +
                "; import into a directory without SHOT_nnn.SNP files, so that SHOT_*.SNP plays this "
                "animation alone";
        return false;
      }
    }
    if (ec) {
      error = "cannot look into " + dir + ": " + ec.message();
      return false;
    }
    return true;
  }
  const fs::path parent = fs::path(dir).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    error = "cannot make the directory " + dir + ": " + parent.string() + " does not exist";
    return false;
  }
  if (!make) return true;
  if (::mkdir(dir.c_str(), 0777) != 0) {
    error = "cannot make the directory " + dir + ": " + std::strerror(errno);
    return false;
  }
  made = true;
  return true;
}

// The first reading: which pictures keep their colours, where a palette
// changes, and the colours the reduced stretches are chosen from.
bool choose_palettes(const ImportRequest& request, std::vector<Stretch>& stretches,
                     std::vector<size_t>& stretch_of, std::vector<uint32_t>& delays, std::string& error) {
  const int lines = frame::lines_of_mode[request.mode_record];
  const size_t most = static_cast<size_t>(request.colours);
  Pictures pictures(request.inputs);
  pc::Picture picture;
  uint32_t delay_ms = 0;
  error.clear();
  while (pictures.next(picture, delay_ms, error)) {
    const size_t k = stretch_of.size();
    Prepared p = prepare(picture, lines, most);
    Stretch* current = stretches.empty() ? nullptr : &stretches.back();
    if (p.exact) {
      std::vector<uint32_t> joined;
      if (current && !current->reduced) {
        joined = current->palette;
        for (uint32_t c : p.colours)
          if (std::find(joined.begin(), joined.end(), c) == joined.end()) joined.push_back(c);
      }
      if (current && !current->reduced && joined.size() <= most) {
        current->palette = std::move(joined);
      } else {
        stretches.push_back(Stretch{k, false, p.colours, nullptr});
      }
    } else {
      if (!current || !current->reduced) {
        stretches.push_back(Stretch{k, true, {}, std::make_unique<ColourReduction>(request.colours)});
        current = &stretches.back();
      }
      if (!current->reduction->add(p.fitted, error)) return false;
    }
    stretch_of.push_back(stretches.size() - 1);
    delays.push_back(delay_ms);
  }
  if (!error.empty()) return false;
  for (Stretch& s : stretches)
    if (s.reduced && !s.reduction->choose(error)) return false;
  return true;
}

// The second reading: each picture numbered by its stretch's palette and
// made into a frame.
bool make_frames(const ImportRequest& request, std::vector<Stretch>& stretches,
                 const std::vector<size_t>& stretch_of, std::vector<std::vector<uint8_t>>& files,
                 size_t& full_frames, std::string& error) {
  const int lines = frame::lines_of_mode[request.mode_record];
  const size_t most = static_cast<size_t>(request.colours);
  Pictures pictures(request.inputs);
  pc::Picture picture;
  uint32_t delay_ms = 0;
  Picture16 previous;
  error.clear();
  for (size_t k = 0; k < stretch_of.size(); ++k) {
    if (!pictures.next(picture, delay_ms, error)) {
      if (error.empty()) error = "the pictures changed while they were read";
      return false;
    }
    Stretch& s = stretches[stretch_of[k]];
    const Prepared p = prepare(picture, lines, most);
    Picture16 numbered;
    if (s.reduced) {
      if (!s.reduction->map(p.fitted, request.dither, numbered, error)) return false;
    } else {
      numbered.width = p.fitted.width;
      numbered.height = p.fitted.height;
      for (size_t c = 0; c < s.palette.size(); ++c) {
        numbered.palette[3 * c + 0] = static_cast<uint8_t>(s.palette[c] >> 16);
        numbered.palette[3 * c + 1] = static_cast<uint8_t>(s.palette[c] >> 8);
        numbered.palette[3 * c + 2] = static_cast<uint8_t>(s.palette[c]);
      }
      numbered.pixels.resize(p.fitted.rgb.size());
      uint32_t last = 0xFFFFFFFF;
      uint8_t number = 0;
      for (size_t i = 0; i < p.fitted.rgb.size(); ++i) {
        if (p.fitted.rgb[i] != last) {
          last = p.fitted.rgb[i];
          const auto found = std::find(s.palette.begin(), s.palette.end(), vga_key(last));
          number = static_cast<uint8_t>(found - s.palette.begin());
        }
        numbered.pixels[i] = number;
      }
    }
    const bool full = s.first == k;
    files.push_back(full ? encode_full_frame(numbered) : encode_delta_frame(previous, numbered));
    if (full) ++full_frames;
    previous = std::move(numbered);
  }
  return true;
}

int rate_of(std::vector<uint32_t> delays) {
  delays.erase(std::remove(delays.begin(), delays.end(), 0u), delays.end());
  if (delays.empty()) return 0;
  std::nth_element(delays.begin(), delays.begin() + ptrdiff_t(delays.size() / 2), delays.end());
  const uint32_t median = delays[delays.size() / 2];
  return std::clamp(static_cast<int>((1000 + median / 2) / median), 1, 1000);
}

}  // namespace

std::string shot_name(size_t k) {
  char name[16];
  std::snprintf(name, sizeof name, "SHOT_%03zu.SNP", k);
  return name;
}

bool import_pictures(const ImportRequest& request, ImportSummary& summary, std::string& error) {
  summary = ImportSummary{};
  bool made = false;
  if (!directory_ready(request.dir, false, made, error)) return false;
  std::vector<Stretch> stretches;
  std::vector<size_t> stretch_of;
  std::vector<uint32_t> delays;
  if (!choose_palettes(request, stretches, stretch_of, delays, error)) return false;
  std::vector<std::vector<uint8_t>> files;
  if (!make_frames(request, stretches, stretch_of, files, summary.full_frames, error)) return false;

  if (!directory_ready(request.dir, true, made, error)) return false;
  for (size_t k = 0; k < files.size(); ++k) {
    if (!write_frame_file(request.dir + "/" + shot_name(k), files[k], error)) {
      // What was written of this import goes again, so that the directory
      // is as it was.
      for (size_t j = 0; j < k; ++j) ::unlink((request.dir + "/" + shot_name(j)).c_str());
      if (made) ::rmdir(request.dir.c_str());
      return false;
    }
  }
  summary.frames = files.size();
  summary.fps = rate_of(delays);
  return true;
}

}  // namespace frames
