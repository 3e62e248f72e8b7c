// A stream of the DOS C library held for one scope: whatever way the scope
// is left, the stream is closed once. A file opened for writing that is
// left without close() is closed as DOS closes it, and its result is lost:
// call close() where the result matters.
#pragma once
#include <cstdio>
#include <utility>

class DosFile {
 public:
  explicit DosFile(FILE* file = nullptr) : file_(file) {}
  ~DosFile() { close(); }
  DosFile(DosFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  DosFile& operator=(DosFile&& other) noexcept {
    if (this != &other) {
      close();
      file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
  }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Closes the stream now: fclose's result (0, or EOF when what was
  // written could not be completed), 0 when none is held.
  int close() { return file_ ? std::fclose(std::exchange(file_, nullptr)) : 0; }

 private:
  FILE* file_ = nullptr;
};
