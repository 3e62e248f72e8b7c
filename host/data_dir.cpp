// Finding the shipped files from the running program's own location, so
// that an installation under any prefix, moved or not, and the build tree
// all work without a path built in.
#include "host/data_dir.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace host {

std::string installed_directory_of(const std::string& program_dir, const std::string& relative) {
  namespace fs = std::filesystem;
  for (const fs::path& candidate :
       {fs::path(program_dir) / ".." / relative, fs::path(program_dir) / relative}) {
    std::error_code ec;
    if (fs::is_directory(candidate, ec)) return candidate.lexically_normal().string();
  }
  return "";
}

std::string installed_directory(const std::string& relative) {
  // The kernel's name of the program file, links resolved: a link to the
  // program in another directory still finds the program's own files, and
  // ".." above a resolved directory is its real parent.
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  const std::string program(buffer, static_cast<size_t>(n));
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos) return "";
  return installed_directory_of(slash == 0 ? "/" : program.substr(0, slash), relative);
}

std::string data_directory() { return installed_directory("share/reelsmith"); }

std::string disks_directory() { return installed_directory("lib/reelsmith/dist"); }

}  // namespace host
