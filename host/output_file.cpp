// Whole-file output: write beside the target, rename into place.
#include "host/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::open(const std::string& path, std::string& error) {
  abandon();
  path_ = path;
  temp_path_ = path + ".part" + std::to_string(::getpid());
  failed_ = false;
  saved_errno_ = 0;
  stream_ = std::fopen(temp_path_.c_str(), "wb");
  if (!stream_) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void OutputFile::write(const void* data, size_t n) {
  if (!stream_ || failed_ || n == 0) return;
  if (std::fwrite(data, 1, n, stream_) != n) {
    failed_ = true;
    saved_errno_ = errno;
  }
}

std::string OutputFile::failure() const {
  return saved_errno_ ? std::strerror(saved_errno_) : (errno ? std::strerror(errno) : "write failed");
}

bool OutputFile::commit(std::string& error) {
  if (!stream_) {
    error = "cannot write " + path_ + ": not open";
    return false;
  }
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    if (!failed_) saved_errno_ = errno;
    failed_ = true;
  }
  if (std::fclose(stream_) != 0 && !failed_) {
    failed_ = true;
    saved_errno_ = errno;
  }
  stream_ = nullptr;
  if (!failed_ && std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    failed_ = true;
    saved_errno_ = errno;
  }
  if (failed_) {
    error = "cannot write " + path_ + ": " + failure();
    std::remove(temp_path_.c_str());
    return false;
  }
  temp_path_.clear();
  return true;
}

void OutputFile::abandon() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temp_path_.empty()) {
    std::remove(temp_path_.c_str());
    temp_path_.clear();
  }
}

bool write_whole_file(const std::string& path, const std::string& text, std::string& error) {
  OutputFile out;
  if (!out.open(path, error)) return false;
  out.write(text.data(), text.size());
  return out.commit(error);
}

}  // namespace host
