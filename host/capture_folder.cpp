// The capture folder from the environment and the user-dirs file, made
// when needed, and file names by the time of day.
#include "host/capture_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "host/bounded_read.h"
#include "host/shown_text.h"

namespace host {
namespace {

constexpr size_t largest_user_dirs_file = 64 * 1024;

// An unset variable and an empty one come out the same, so callers need only test for "".
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" (or an absolute path) in the user-dirs
// file, as xdg-user-dirs writes it; "" when the file says nothing of it.
std::string pictures_in_user_dirs(const std::string& home) {
  std::string config = environment("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  // O_NONBLOCK keeps the open from hanging if the path turns out to be a pipe; the file type is
  // checked afterwards on the descriptor itself.
  const int fd = ::open((config + "/user-dirs.dirs").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  struct stat st {};
  std::string text;
  // The order matters: only a regular file is read. One above the limit makes read_to_end return
  // EFBIG and counts as saying nothing, like a missing file.
  const bool read =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_to_end(fd, largest_user_dirs_file, text) == 0;
  ::close(fd);
  if (!read) return "";
  std::string found;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The key is 18 characters with its opening quote. A line of just those 18 also ends in a
    // quote, and without the size test the length computed below would wrap around.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // The five characters of $HOME are replaced: with a home of /home/u, "$HOME/Bilder" gives
    // /home/u/Bilder. Other values must be absolute, or the line is passed over.
    if (value.rfind("$HOME", 0) == 0)
      value = home + value.substr(5);
    else if (value.empty() || value[0] != '/')
      continue;
    found = value;  // the last line that says it counts
  }
  return found;
}

}  // namespace

// The environment comes first, then the user-dirs file, then Pictures under the home directory.
// With none of them the result is "", which ready_capture_folder turns into a message.
std::string default_capture_folder() {
  const std::string home = environment("HOME");
  std::string pictures = environment("XDG_PICTURES_DIR");
  if (pictures.empty() && !home.empty()) pictures = pictures_in_user_dirs(home);
  if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
  if (pictures.empty()) return "";
  while (pictures.size() > 1 && pictures.back() == '/') pictures.pop_back();
  return pictures + "/reelsmith";
}

bool ready_capture_folder(const std::string& folder, bool given, std::string& error) {
  namespace fs = std::filesystem;
  if (folder.empty()) {
    error = "no folder for captures: neither XDG_PICTURES_DIR nor HOME is set (--capture-dir DIR gives one)";
    return false;
  }
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  if (fs::exists(folder, ec)) {
    error = "the capture folder " + shown_text(folder, 4096) + " is not a directory";
    return false;
  }
  // A bare name such as "shots" has no parent path, so the current directory stands in for it.
  const fs::path parent = fs::path(folder).has_parent_path() ? fs::path(folder).parent_path() : ".";
  // A folder the user gave is made only inside a directory that exists, so a mistyped path does
  // not grow a tree. The default may need both Pictures and the folder in it.
  if (given && !fs::is_directory(parent, ec)) {
    error = "cannot make the capture folder " + shown_text(folder, 4096) + ": " +
            shown_text(parent.string(), 4096) + " does not exist";
    return false;
  }
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    error = "cannot make the capture folder " + shown_text(folder, 4096) + ": " +
            (ec ? ec.message() : std::string("it did not appear"));
    return false;
  }
  return true;
}

std::string capture_stem(const std::string& folder, const std::string& program,
                         const std::vector<std::string>& endings) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
  const std::string base = folder + "/" + (program.empty() ? "reelsmith" : program) + "-" + when;
  // The first try has no number, the next ends in -2. With .webp and .wav asked for, an existing
  // .wav alone moves both to -2.
  for (int n = 1;; ++n) {
    std::string stem = n == 1 ? base : base + "-" + std::to_string(n);
    bool taken = false;
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as taken even when its target is
    // gone.
    for (const std::string& ending : endings) taken = taken || ::lstat((stem + ending).c_str(), &st) == 0;
    if (!taken) return stem;
  }
}

}  // namespace host
