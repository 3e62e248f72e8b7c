// Catching what code under test writes to the host's standard output, by
// pointing fd 1 at a scratch file for a while.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

namespace support {

// Points the host's fd 1 at a scratch file until finish().
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(1);
    dup2(fileno(file_), 1);
  }
  ~StdoutCapture() { finish(); }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  std::string finish() {
    if (saved_ >= 0) {
      std::fflush(stdout);
      dup2(saved_, 1);
      close(saved_);
      saved_ = -1;
      std::rewind(file_);
      int c;
      while ((c = std::fgetc(file_)) != EOF) text_.push_back(static_cast<char>(c));
      std::fclose(file_);
    }
    return text_;
  }

 private:
  FILE* file_ = nullptr;
  int saved_ = -1;
  std::string text_;
};

}  // namespace support
