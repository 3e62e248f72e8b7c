// A file the host writes whole: it goes to a temporary file beside the
// target and is renamed over it only when complete, so a failed write
// leaves the target as it was (a link to a file stays a link; the file it
// names is replaced). The temporary is removed however the program ends,
// by a signal too, and a write over the file-size limit is a failed write.
// A target that is a pipe or a device has no file to put in its place: the
// output goes straight into it; a named pipe that nothing reads is refused
// at once instead of waiting for a reader. A name of one of the process's open
// streams (/dev/stdout, /dev/fd/N) stands for that stream: the output is
// written where the stream stands.
#pragma once
#include <cstdio>
#include <string>

namespace host {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons a file not committed

  // Creates the temporary file (or opens the pipe or device); false with a
  // message in `error`, for a directory too.
  bool open(const std::string& path, std::string& error);
  FILE* stream() const { return stream_; }
  bool is_open() const { return stream_ != nullptr; }
  // Whether the output goes straight into its target (a pipe, a device or
  // an open stream), and whether that is an open stream, added to.
  bool direct() const { return target_ != Target::file; }
  bool stream_target() const { return target_ == Target::stream; }
  // Writes `n` bytes; a failure is remembered and reported by commit().
  void write(const void* data, size_t n);
  // Writes `n` bytes at byte `offset` of the file, after what was written
  // before has gone out; the position of write() stays. A failure is
  // remembered as write()'s is.
  void write_at(long offset, const void* data, size_t n);
  // Flushes, closes and renames into place; false with a message when any
  // write failed (the temporary file is removed, the target untouched).
  bool commit(std::string& error);
  // Puts what has been written in the target's place now and goes on
  // writing there, for a file kept whole as it grows (a recording that a
  // lost display or a kill may end at any moment); commit then only
  // completes it. False when a write failed or the rename does (nothing is
  // then in place); a pipe or a device is written straight anyway.
  bool place();
  bool placed() const { return placed_; }
  // Whether a write has failed.
  bool failed() const { return failed_; }
  // Removes the temporary file without touching the target.
  void abandon();
  // The system's reason for the last failure, for messages.
  std::string failure() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_, temp_path_;
  std::string target_path_;  // the file renamed over: path_, or the file a link names
  FILE* stream_ = nullptr;
  // Where the bytes go: a temporary renamed over the file, straight into a
  // pipe or a device, or into an open stream.
  enum class Target { file, device, stream } target_ = Target::file;
  int slot_ = -1;        // the temporary's place in the registry of temporaries
  bool placed_ = false;  // the file written is the target itself now
  bool failed_ = false;
  int saved_errno_ = 0;
};

// The descriptor that `path` names when it is one of this process's open
// streams (/dev/stdout, /dev/fd/N, /proc/self/fd/N), itself or through
// links; -1 for any other name. Such a name stands for the stream,
// wherever it leads: it is written where the stream stands, never replaced.
int stream_descriptor(std::string path);

// The stream `fd` as a stream of its own that shares its position; null
// with a message (naming `path`) in `error` when it cannot be had.
FILE* open_stream(int fd, std::string& error, const std::string& path);

// Opens `path` for writing straight into it without waiting in the open: a
// named pipe that nothing reads fails at once with ENXIO, instead of
// blocking until a reader comes; the stream then blocks as usual (a pipe
// with a reader takes everything). With `create`, a missing file is made
// and a file is emptied. Null with errno set when it cannot be opened.
FILE* open_without_waiting(const std::string& path, bool create);

// Why an output could not be opened or written, for errno `error`.
std::string output_failure(int error);

// Whether `path` could be written by an OutputFile, without changing
// anything there (a pipe is not opened); false with a message in `error`.
bool output_writable(const std::string& path, std::string& error);

// Writes `text` to `path` as one whole file.
bool write_whole_file(const std::string& path, const std::string& text, std::string& error);

}  // namespace host
