// Whole input and output files of the tool.
#include "apps/tinta_palette/whole_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "apps/tinta_palette/refusal.h"
#include "host/bounded_read.h"
#include "host/output_file.h"
#include "host/output_target.h"

namespace tinta_palette {

std::string read_input_file(const std::string& path, size_t limit) {
  // Opened without waiting, so a named pipe with no writer does not block.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw Refusal{"cannot open " + path + ": " + std::strerror(errno)};
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Refusal{path + " is not a file"};
  }
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    ::close(fd);
    throw Refusal{path + " is " + std::to_string(st.st_size) + " bytes long; a palette file is at most " +
                  std::to_string(limit)};
  }
  // Room for the whole file at once: growing as it is read would take up
  // to twice its size.
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size) + 1);
  const int failure = host::read_to_end(fd, limit, bytes);
  ::close(fd);
  if (failure == EFBIG)
    throw Refusal{path + " grew beyond " + std::to_string(limit) + " bytes while it was read"};
  if (failure != 0) throw Refusal{"cannot read " + path + ": " + std::strerror(failure)};
  return bytes;
}

void write_output(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
      throw Refusal{std::string("cannot write to standard output: ") + std::strerror(errno)};
    }
    return;
  }
  std::string error;
  if (!host::output_allowed(path, error)) throw Refusal{error};
  if (!host::write_whole_file(path, bytes, error)) throw Refusal{error};
}

}  // namespace tinta_palette
