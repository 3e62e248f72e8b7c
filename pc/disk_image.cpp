// Disk images through mtools: `mdir` checks an image and reads its volume
// label, serial number and free space; `mcopy` extracts its files. The
// image is always named by its absolute path, so that no name can read as
// an option, and mtools sees it only through -i.
#include "pc/disk_image.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "pc/host_program.h"

namespace pc {
namespace {

// mtools on one image takes well under a second; a stuck one is stopped.
constexpr int mtools_limit_s = 20;
// mtools reads its output in the C locale, so the numbers are plain.
const std::vector<std::string> mtools_environment = {"LC_ALL=C", "MTOOLS_NO_VFAT=1"};

std::string absolute(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// The volume lines of mdir's listing of the image's root.
bool read_volume(const std::string& output, DiskImageVolume& volume) {
  bool free_found = false;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    const size_t is = line.find("Volume in drive : is ");
    if (is != std::string::npos) volume.label = trimmed(line.substr(is + 21));
    const size_t serial = line.find("Volume Serial Number is ");
    if (serial != std::string::npos) {
      std::string digits;
      for (char c : line.substr(serial + 24))
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
      if (digits.size() == 8) {
        volume.has_serial = true;
        volume.serial = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
      }
    }
    const size_t free = line.find("bytes free");
    if (free != std::string::npos) {
      std::string digits;
      for (char c : line.substr(0, free))
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
      volume.free_bytes = std::strtoull(digits.c_str(), nullptr, 10);
      free_found = !digits.empty();
    }
  }
  return free_found;
}

bool list_image(const std::string& image, DiskImageVolume& volume, std::string& error) {
  const HostProgramResult r =
      run_host_program({"mdir", "-a", "-i", image, "::/"}, mtools_environment, mtools_limit_s);
  if (!r.ran) {
    error = "cannot read disk images: mtools (mdir) is not installed";
    return false;
  }
  if (r.status != 0 || !read_volume(r.output, volume)) {
    const std::string why = first_line(r.output);
    error = "is no FAT disk image" + (why.empty() ? std::string() : " (mtools: " + why + ")");
    return false;
  }
  return true;
}

}  // namespace

bool names_disk_image(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool check_disk_image(const std::string& path, std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    error = "is not there";
    return false;
  }
  // mtools would wait for ever on a named pipe, and a device is no image.
  if (!S_ISREG(st.st_mode)) {
    error = "is neither a directory nor a disk image file";
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > max_disk_image_bytes) {
    error = "is larger than a floppy disk image (2.88 MB at most)";
    return false;
  }
  const std::string image = absolute(path);
  DiskImageVolume volume;
  return !image.empty() && list_image(image, volume, error);
}

std::unique_ptr<ExtractedImage> ExtractedImage::extract(const std::string& path, std::string& error) {
  if (!check_disk_image(path, error)) return nullptr;
  const std::string image = absolute(path);
  std::unique_ptr<ExtractedImage> extracted(new ExtractedImage);
  if (!list_image(image, extracted->volume_, error)) return nullptr;

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/reelsmith-disk-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    error = "cannot make a directory for the image's files";
    return nullptr;
  }
  extracted->directory_ = pattern;
  // Every file with its time, into the new directory; a name that clashes
  // with one already there is not asked about (-n) but kept.
  const HostProgramResult r =
      run_host_program({"mcopy", "-s", "-m", "-n", "-i", image, "::/*", extracted->directory_ + "/"},
                       mtools_environment, mtools_limit_s);
  // An empty disk has nothing to copy: mcopy says it finds no file, which
  // is no failure.
  if (!r.ran || (r.status != 0 && r.output.find("not found") == std::string::npos)) {
    error = "cannot read the files of the disk image";
    return nullptr;
  }
  return extracted;
}

ExtractedImage::~ExtractedImage() {
  if (directory_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(directory_, ec);
}

}  // namespace pc
