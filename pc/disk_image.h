// Floppy disk images: files holding a FAT file system, as other emulators
// use them, read through the host's mtools. The PC reads an image's files
// from a private copy that mtools extracts when the disk goes into a
// drive; the image itself is never written.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace pc {

// The largest image taken: a 2.88 MB floppy's.
constexpr uint64_t max_disk_image_bytes = 2949120;

// Whether `path` names a file (not a directory) that stands for a disk
// image in a floppy drive.
bool names_disk_image(const std::string& path);

// Whether `path` is a FAT image mtools reads, of at most a floppy's size;
// false with one line saying why in `error`.
bool check_disk_image(const std::string& path, std::string& error);

struct DiskImageVolume {
  std::string label;  // empty: none
  bool has_serial = false;
  uint32_t serial = 0;
  uint64_t free_bytes = 0;
};

// An image's files extracted into a fresh temporary directory, removed
// again with this.
class ExtractedImage {
 public:
  // Null, with one line in `error`, when the image cannot be read.
  static std::unique_ptr<ExtractedImage> extract(const std::string& image, std::string& error);
  ~ExtractedImage();
  ExtractedImage(const ExtractedImage&) = delete;
  ExtractedImage& operator=(const ExtractedImage&) = delete;

  const std::string& directory() const { return directory_; }
  const DiskImageVolume& volume() const { return volume_; }

 private:
  ExtractedImage() = default;
  std::string directory_;
  DiskImageVolume volume_;
};

}  // namespace pc
