// The DOS streams behind the C library's FILE objects. Reading takes the
// host file a piece at a time as the program asks, turning CR LF into LF and
// ending at the 0x1A end-of-file byte in text mode. Writing goes into a
// temporary file beside the target, which takes the target's place only
// when the stream is closed complete; an append copies the old contents
// into it only when the program first writes.
#include "pc/dos_open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos_errors.h"
#include "pc/dos_stdio.h"
#include "pc/dos_temporaries.h"
#include "pc/floppy_space.h"

namespace pc {

// One open file. The cookie functions of its FILE call these.
struct DosStream {
  virtual ~DosStream() = default;
  virtual ssize_t read(char* /*buffer*/, size_t /*size*/) {
    errno = EBADF;
    return -1;
  }
  virtual ssize_t write(const char* /*buffer*/, size_t /*size*/) {
    errno = EBADF;
    return -1;
  }
  virtual int seek(off64_t* offset, int whence) = 0;
  // 0, or -1 with errno set when what was written did not all arrive.
  virtual int close() = 0;
  virtual long length() = 0;
  // Gives up what is being written: the target stays as it was.
  virtual void abandon() {}
  // The file's stamp when the stream opened it, for a stream that reads.
  virtual bool stamp(DosFileStamp& /*stamp*/) { return false; }
  // For a stream that writes: complete only while the target has `stamp`.
  virtual bool expect(const DosFileStamp& /*stamp*/) { return false; }
  // For a stream that writes: LF as CR LF from now on or not; the mode it
  // had.
  virtual int set_text(bool /*text*/) { return -1; }

  DosOpenFiles* owner = nullptr;
  FILE* file = nullptr;
  std::unique_ptr<char[]> buffer;  // the C library's buffer for `file`
  int level = 0;                   // of the program that opened it
};

namespace {

// The byte that ends a text file for a text-mode reader, as DOS has it.
constexpr unsigned char end_of_text = 0x1A;
// How much of a file a stream holds at once, and the C library's buffer
// in front of it.
constexpr size_t chunk_bytes = 16384;
constexpr size_t stream_buffer_bytes = 65536;
// The most bytes a text-mode write translates before it writes them.
constexpr size_t text_run = 2 * stream_buffer_bytes;

// Opens a host file for reading without ever waiting: a named pipe put in
// its place does not block, a terminal does not become this process's.
int open_to_read(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

ssize_t read_some(int fd, unsigned char* bytes, size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd, bytes, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

DosFileStamp stamp_of(const struct stat& st) {
  DosFileStamp s;
  s.device = st.st_dev;
  s.file = st.st_ino;
  s.size = st.st_size;
  s.written_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

bool write_all(int fd, const unsigned char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// Copies all of `from` (from its start) to `to`.
bool copy_contents(int from, int to) {
  if (lseek(from, 0, SEEK_SET) != 0) return false;
  for (;;) {
    const ssize_t n = copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    break;  // the kernel cannot copy between these two: copy by hand
  }
  std::vector<unsigned char> chunk(chunk_bytes);
  for (;;) {
    const ssize_t n = read_some(from, chunk.data(), chunk.size());
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(to, chunk.data(), static_cast<size_t>(n))) return false;
  }
}

// A file opened for reading, read on demand.
class ReadStream : public DosStream {
 public:
  ReadStream(int fd, bool text, const DosFileStamp& stamp = {})
      : fd_(fd), text_(text), raw_(text ? chunk_bytes : 0), stamp_(stamp) {}
  ~ReadStream() override {
    if (fd_ >= 0) ::close(fd_);
  }

  ssize_t read(char* buffer, size_t size) override {
    if (!text_) {
      const ssize_t n = read_some(fd_, reinterpret_cast<unsigned char*>(buffer), size);
      if (n > 0) position_ += n;
      return n;
    }
    size_t out = 0;
    while (out < size) {
      // The bytes up to the next CR or end-of-text byte pass as they are.
      if (!held_cr_ && !ended_ && raw_pos_ < raw_len_) {
        const unsigned char* from = raw_.data() + raw_pos_;
        const size_t most = std::min(size - out, raw_len_ - raw_pos_);
        const void* cr = std::memchr(from, '\r', most);
        size_t n = cr ? static_cast<size_t>(static_cast<const unsigned char*>(cr) - from) : most;
        if (const void* end = std::memchr(from, end_of_text, n))
          n = static_cast<size_t>(static_cast<const unsigned char*>(end) - from);
        if (n > 0) {
          std::memcpy(buffer + out, from, n);
          out += n;
          raw_pos_ += n;
          continue;
        }
      }
      const int c = next_char();
      if (c == -2 && out == 0) return -1;
      if (c < 0) break;
      buffer[out++] = static_cast<char>(c);
    }
    position_ += static_cast<long long>(out);
    return static_cast<ssize_t>(out);
  }

  // Binary streams move over the host file's bytes. Text streams count
  // the characters a reader sees: moving to a position reads up to it.
  int seek(off64_t* offset, int whence) override {
    if (!text_) {
      const off_t at = lseek(fd_, *offset, whence);
      if (at < 0) return -1;
      position_ = at;
      *offset = at;
      return 0;
    }
    long long base = position_;
    if (whence == SEEK_SET) {
      base = 0;
    } else if (whence == SEEK_END) {
      if (!rewind()) return -1;
      base = skip(-1);
      if (base < 0) return -1;
    }
    const long long target = base + *offset;
    if (target < 0) {
      errno = EINVAL;
      return -1;
    }
    if (target != position_) {
      if (target < position_ && !rewind()) return -1;
      if (skip(target - position_) < 0) return -1;
      position_ = target;  // beyond the end, reads give nothing
    }
    *offset = target;
    return 0;
  }

  int close() override {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

  long length() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
  }

  bool stamp(DosFileStamp& stamp) override {
    stamp = stamp_;
    return true;
  }

 private:
  // The next character a text-mode reader sees: -1 at the end, -2 for a
  // read error.
  int next_char() {
    for (;;) {
      if (ended_) return -1;
      const int c = next_raw();
      if (c < 0) {
        if (c == -1 && held_cr_) {
          held_cr_ = false;
          return '\r';
        }
        return c;
      }
      if (held_cr_) {
        held_cr_ = false;
        if (c == '\n') return '\n';
        --raw_pos_;  // look at this byte again after the CR
        return '\r';
      }
      if (c == end_of_text) {
        ended_ = true;
        return -1;
      }
      if (c == '\r') {
        held_cr_ = true;
        continue;
      }
      return c;
    }
  }

  int next_raw() {
    if (raw_pos_ == raw_len_) {
      const ssize_t n = read_some(fd_, raw_.data(), raw_.size());
      if (n < 0) return -2;
      if (n == 0) return -1;
      raw_pos_ = 0;
      raw_len_ = static_cast<size_t>(n);
    }
    return raw_[raw_pos_++];
  }

  bool rewind() {
    if (lseek(fd_, 0, SEEK_SET) != 0) return false;
    raw_pos_ = raw_len_ = 0;
    held_cr_ = ended_ = false;
    position_ = 0;
    return true;
  }

  // Reads past `count` characters (all of them for -1); returns how many
  // there were, or -1 for a read error.
  long long skip(long long count) {
    long long n = 0;
    while (count < 0 || n < count) {
      const int c = next_char();
      if (c == -2) return -1;
      if (c < 0) break;
      ++n;
    }
    position_ += n;
    return n;
  }

  int fd_;
  bool text_;
  std::vector<unsigned char> raw_;
  size_t raw_pos_ = 0, raw_len_ = 0;
  bool held_cr_ = false;  // a CR that may begin a CR LF
  bool ended_ = false;    // the end-of-text byte was reached
  long long position_ = 0;
  DosFileStamp stamp_;  // the file as it was opened
};

// What a write stream must give the new file so that it stands where the
// old one stood.
struct TargetInfo {
  bool exists = false;
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  off_t size = 0;
  // The bytes the new contents may take on the disk (a floppy disk's free
  // space and the old file's); -1: as many as the host gives.
  long long room = -1;
};

// A file opened for writing or appending.
class WriteStream : public DosStream {
 public:
  WriteStream(std::string target, const TargetInfo& info, bool text, bool append, bool synced)
      : target_(std::move(target)), info_(info), text_(text), append_(append), synced_(synced) {}
  ~WriteStream() override { abandon(); }

  // Creates the temporary file. For an append the old contents come first.
  bool start() {
    fd_ = create_temporary(target_, temp_);
    if (fd_ < 0) return false;
    slot_ = register_temporary(temp_);
    if (append_ && info_.exists) {
      const int old = open_to_read(target_);
      bool ok = old >= 0 && copy_contents(old, fd_);
      if (old >= 0) {
        const int saved = errno;
        ::close(old);
        errno = saved;
      }
      if (ok && text_) ok = drop_end_of_text();
      if (!ok) {
        const int saved = errno;
        discard_temporary();
        errno = saved;
        return false;
      }
    }
    return true;
  }

  ssize_t write(const char* buffer, size_t size) override {
    if (abandoned_) return static_cast<ssize_t>(size);  // goes nowhere
    if (error_ != 0) {
      errno = error_;  // the write that failed first says why
      return -1;
    }
    if (size == 0) return 0;
    if (!fits(buffer, size)) {
      errno = ENOSPC;
      return fail();
    }
    if (fd_ < 0 && !start()) return fail();
    wrote_ = true;
    bool ok = true;
    if (text_) {
      // Each line feed becomes CR LF; what a stream's buffer holds goes out
      // in one write, a longer run in runs of text_run bytes.
      text_out_.resize(std::min(text_run, 2 * size));
      unsigned char* out = text_out_.data();
      size_t used = 0;
      for (size_t i = 0; i < size && ok; ++i) {
        if (buffer[i] == '\n') out[used++] = '\r';
        out[used++] = static_cast<unsigned char>(buffer[i]);
        if (used >= text_out_.size() - 1) {
          ok = write_all(fd_, out, used);
          used = 0;
        }
      }
      if (ok && used) ok = write_all(fd_, out, used);
    } else {
      ok = write_all(fd_, reinterpret_cast<const unsigned char*>(buffer), size);
    }
    if (!ok) return fail();
    written_ += static_cast<long long>(size);
    return static_cast<ssize_t>(size);
  }

  // Whether the disk has room for `size` more bytes from `buffer` (more in
  // text mode, where a line feed becomes CR LF), in whole clusters.
  bool fits(const char* buffer, size_t size) {
    if (info_.room < 0) return true;
    long long bytes = static_cast<long long>(size);
    if (text_) bytes += static_cast<long long>(std::count(buffer, buffer + size, '\n'));
    if (disk_bytes_ < 0) disk_bytes_ = append_ && info_.exists ? static_cast<long long>(info_.size) : 0;
    const long long needed =
        static_cast<long long>(floppy_clusters_bytes(static_cast<uint64_t>(disk_bytes_ + bytes)));
    if (needed > info_.room) return false;
    disk_bytes_ += bytes;
    return true;
  }

  // A binary file being replaced may be written anywhere; otherwise the
  // position is the end, which can be asked for but not moved.
  int seek(off64_t* offset, int whence) override {
    if (!text_ && !append_) {
      if (fd_ < 0) {
        errno = EBADF;
        return -1;
      }
      const off_t at = lseek(fd_, *offset, whence);
      if (at < 0) return -1;
      *offset = at;
      return 0;
    }
    if (*offset == 0 && (whence == SEEK_CUR || whence == SEEK_END)) {
      const long long at = end_position();
      if (at < 0) return -1;
      *offset = at;
      return 0;
    }
    errno = EINVAL;
    return -1;
  }

  int close() override {
    if (abandoned_) return 0;
    if (append_ && !wrote_) return 0;  // nothing written: nothing touched
    bool ok = error_ == 0;
    int error = error_;
    auto step = [&](bool done) {
      if (!done) {
        ok = false;
        error = errno;
      }
    };
    if (ok) step(fchmod(fd_, info_.mode) == 0);
    if (ok && info_.exists) keep_owner();
    // Synced, the new contents are on the disk before the rename puts them
    // in the target's place, so that no crash leaves the target empty.
    if (ok && synced_) step(fsync(fd_) == 0);
    if (ok) {
      const int closed = ::close(fd_);
      fd_ = -1;
      step(closed == 0);
    }
    if (ok && has_expected_) step(target_unchanged());
    if (ok) step(put_in_place());
    if (!ok) {
      discard_temporary();
      errno = error ? error : EIO;
      return -1;
    }
    release_temporary(slot_);
    slot_ = -1;
    temp_.clear();
    return 0;
  }

  long length() override {
    if (fd_ < 0) return append_ ? static_cast<long>(info_.size) : 0;
    fflush(file);
    struct stat st;
    if (fstat(fd_, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
  }

  void abandon() override {
    abandoned_ = true;
    discard_temporary();
  }

  bool expect(const DosFileStamp& stamp) override {
    expected_ = stamp;
    has_expected_ = true;
    return true;
  }

  int set_text(bool text) override {
    const bool was = text_;
    text_ = text;
    return was ? dos_text_mode : dos_binary_mode;
  }

 private:
  // Whether the target is still the file the program read.
  bool target_unchanged() {
    struct stat st;
    if (stat(target_.c_str(), &st) == 0 && stamp_of(st) == expected_) return true;
    errno = EACCES;
    return false;
  }

  // A text file that ends in end-of-file bytes would hide what is appended
  // behind them from every text reader: they go, as DOS's C library drops
  // them when it appends to a text file.
  bool drop_end_of_text() {
    off_t end = lseek(fd_, 0, SEEK_END);
    if (end < 0) return false;
    unsigned char last = 0;
    while (end > 0 && pread(fd_, &last, 1, end - 1) == 1 && last == end_of_text) --end;
    return ftruncate(fd_, end) == 0 && lseek(fd_, end, SEEK_SET) == end;
  }

  ssize_t fail() {
    error_ = errno ? errno : EIO;
    return -1;
  }

  void discard_temporary() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    release_temporary(slot_);
    slot_ = -1;
  }

  // The temporary takes the target's name. An unsynced file that replaces
  // one trades names with it and the old one goes: renamed over an existing
  // file, some file systems (ext4) write the new one out before they go on,
  // which is the sync this file does without. Either way the target's name
  // holds a whole file at every moment; a crash between the two steps
  // leaves the old contents under the temporary's name, which the next
  // write of the target removes as stale.
  bool put_in_place() {
#ifdef RENAME_EXCHANGE
    if (!synced_ && info_.exists) {
      if (renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
        unlink(temp_.c_str());
        return true;
      }
      // A file system that cannot exchange two names, or a target gone in
      // the meantime: an ordinary rename.
      if (errno != EINVAL && errno != ENOSYS && errno != ENOENT && errno != EOPNOTSUPP) return false;
    }
#endif
    return rename(temp_.c_str(), target_.c_str()) == 0;
  }

  // The new file gets the old one's owner and group where this process may
  // give them; otherwise it keeps the group if it may, and is this user's.
  void keep_owner() {
    struct stat st;
    if (fstat(fd_, &st) != 0 || (st.st_uid == info_.uid && st.st_gid == info_.gid)) return;
    if (fchown(fd_, info_.uid, info_.gid) == 0) return;
    if (fchown(fd_, static_cast<uid_t>(-1), info_.gid) == 0) return;
  }

  // The position at the end of what a text reader of the file would see.
  long long end_position() {
    if (!append_ || !info_.exists) return written_;
    if (old_characters_ < 0) {
      if (!text_) {
        old_characters_ = info_.size;
      } else {
        const int fd = open_to_read(target_);
        if (fd < 0) return -1;
        ReadStream old(fd, true);
        off64_t end = 0;
        if (old.seek(&end, SEEK_END) != 0) return -1;
        old_characters_ = end;
      }
    }
    return old_characters_ + written_;
  }

  std::string target_;
  TargetInfo info_;
  bool text_;
  bool append_;
  bool synced_;                          // fsync before the rename
  std::vector<unsigned char> text_out_;  // a text-mode write's bytes, CR LF translated
  int fd_ = -1;
  std::string temp_;
  int slot_ = -1;
  bool wrote_ = false;
  int error_ = 0;  // why the first write that failed did; 0: none failed
  bool abandoned_ = false;
  long long written_ = 0;          // characters the program wrote
  long long disk_bytes_ = -1;      // the bytes the file holds on the disk, once counted
  long long old_characters_ = -1;  // of an appended file, once counted
  bool has_expected_ = false;      // the target must still be as it was read
  DosFileStamp expected_;
};

// A character device: NUL, or CON, the keyboard's typed lines and the
// screen. Seeking does nothing and its length is 0, as DOS has them.
class DeviceStream : public DosStream {
 public:
  DeviceStream(bool console, bool text) : console_(console), text_(text) {}

  ssize_t read(char* buffer, size_t size) override {
    if (!console_ || size == 0) return 0;
    if (!text_) return read_binary(buffer, size);
    return read_typed_lines(typed_, buffer, size);
  }
  ssize_t write(const char* buffer, size_t size) override {
    if (console_) write_console(buffer, size);
    return static_cast<ssize_t>(size);
  }
  int seek(off64_t* offset, int /*whence*/) override {
    *offset = 0;
    return 0;
  }
  int close() override { return 0; }
  long length() override { return 0; }

 private:
  // Read in binary, each typed line ends with CR LF, as on a disk.
  ssize_t read_binary(char* buffer, size_t size) {
    size_t n = 0;
    while (n < size) {
      if (pending_lf_) {
        buffer[n++] = '\n';
        pending_lf_ = false;
        continue;
      }
      if (n > 0 && typed_.ready_pos >= typed_.ready.size()) break;  // no waiting for more
      char c;
      if (read_typed_lines(typed_, &c, 1) <= 0) break;
      if (c == '\n') {
        buffer[n++] = '\r';
        pending_lf_ = true;
      } else {
        buffer[n++] = c;
      }
    }
    return static_cast<ssize_t>(n);
  }

  bool console_;
  bool text_;
  LineInput typed_;
  bool pending_lf_ = false;
};

// The stream calls, with errno as DOS sets it when they fail.
template <typename T>
T as_dos(T result) {
  if (result < 0) errno = dos_error(errno);
  return result;
}

ssize_t cookie_read(void* cookie, char* buffer, size_t size) {
  return as_dos(static_cast<DosStream*>(cookie)->read(buffer, size));
}

ssize_t cookie_write(void* cookie, const char* buffer, size_t size) {
  return as_dos(static_cast<DosStream*>(cookie)->write(buffer, size));
}

int cookie_seek(void* cookie, off64_t* offset, int whence) {
  return as_dos(static_cast<DosStream*>(cookie)->seek(offset, whence));
}

int cookie_close(void* cookie) {
  auto* s = static_cast<DosStream*>(cookie);
  const int result = as_dos(s->close());
  const int saved = errno;
  s->owner->forget(s->file);  // the stream goes with its entry
  errno = saved;
  return result;
}

const cookie_io_functions_t dos_io = {cookie_read, cookie_write, cookie_seek, cookie_close};

// This user may write `path` (and, for a directory, make names in it).
bool may_write(const std::string& path, int how) {
  return faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0;
}

}  // namespace

DosOpenFiles::DosOpenFiles() = default;

DosOpenFiles::~DosOpenFiles() { close_all(); }

void DosOpenFiles::forget(FILE* file) {
  auto it = streams_.find(file);
  if (it == streams_.end()) return;
  // The C library is done with the buffer once it closes the stream: the
  // next stream takes it, so that opening a file costs no fresh memory.
  if (it->second->buffer && spare_buffers_.size() < most_spare_buffers)
    spare_buffers_.push_back(std::move(it->second->buffer));
  streams_.erase(it);
}

FILE* DosOpenFiles::adopt(std::unique_ptr<DosStream> stream, const char* mode) {
  DosStream* s = stream.get();
  s->owner = this;
  s->level = level_;
  FILE* f = fopencookie(s, mode, dos_io);
  if (!f) return nullptr;
  // Whole runs of the file per call of the stream, as a copy or a compare
  // asks for them, rather than the C library's small default. The buffer
  // is the stream's, which goes only once the C library has closed it.
  if (spare_buffers_.empty()) {
    s->buffer = std::make_unique<char[]>(stream_buffer_bytes);
  } else {
    s->buffer = std::move(spare_buffers_.back());
    spare_buffers_.pop_back();
  }
  std::setvbuf(f, s->buffer.get(), _IOFBF, stream_buffer_bytes);
  s->file = f;
  streams_[f] = std::move(stream);
  return f;
}

// DOS has only files and directories: anything else on the host (a named
// pipe, a device, a socket) is a file that cannot be opened, and looking
// at it never blocks.
FILE* DosOpenFiles::open_for_reading(const DosLocation& where, bool text) {
  struct stat st;
  if (stat(where.host_path.c_str(), &st) != 0) return nullptr;
  if (!S_ISREG(st.st_mode)) {
    errno = EACCES;
    return nullptr;
  }
  const int fd = open_to_read(where.host_path);
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EACCES;
    return nullptr;
  }
  return adopt(std::make_unique<ReadStream>(fd, text, stamp_of(st)), "r");
}

FILE* DosOpenFiles::open_for_writing(const DosLocation& where, bool text, bool append) {
  TargetInfo info;
  struct stat st;
  if (stat(where.host_path.c_str(), &st) == 0) {
    // A file this user may not write, or a DOS read-only file (no write
    // permission for anyone), is refused; so is anything but a file.
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || !may_write(where.host_path, W_OK)) {
      errno = EACCES;
      return nullptr;
    }
    info.exists = true;
    // Set-user-ID and set-group-ID go, as any write to the file drops them.
    info.mode = st.st_mode & 01777;
    info.uid = st.st_uid;
    info.gid = st.st_gid;
    info.size = st.st_size;
  } else if (errno != ENOENT) {
    return nullptr;
  } else {
    // The process's mask, asked once: nothing in it changes the mask.
    static const mode_t mask = [] {
      const mode_t m = umask(0);
      umask(m);
      return m;
    }();
    info.mode = 0666 & ~mask;
  }
  if (where.free_bytes >= 0)
    info.room =
        where.free_bytes +
        static_cast<long long>(info.exists ? floppy_clusters_bytes(static_cast<uint64_t>(info.size)) : 0);
  // The new contents are made beside the target and renamed onto it.
  if (!may_write(temporary_directory(where.host_path), W_OK | X_OK)) {
    errno = EACCES;
    return nullptr;
  }
  prepare_for_writes();
  remove_stale_temporaries(where.host_path);
  auto stream = std::make_unique<WriteStream>(where.host_path, info, text, append, sync_writes_);
  // Replacing empties the file at once, as far as the program can tell; an
  // append touches nothing until the program writes.
  if (!append && !stream->start()) return nullptr;
  return adopt(std::move(stream), append ? "a" : "w");
}

FILE* DosOpenFiles::open_device(DosDevice device, bool writing, bool text) {
  if (device != DosDevice::nul && device != DosDevice::con) {
    errno = EACCES;
    return nullptr;
  }
  FILE* f = adopt(std::make_unique<DeviceStream>(device == DosDevice::con, text), writing ? "w" : "r");
  // What goes to the screen shows at once, as DOS's console output does.
  if (f && device == DosDevice::con) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

long DosOpenFiles::length(FILE* file) {
  auto it = streams_.find(file);
  if (it == streams_.end()) {
    errno = EBADF;
    return -1;
  }
  return it->second->length();
}

bool DosOpenFiles::stamp(FILE* file, DosFileStamp& stamp) {
  auto it = streams_.find(file);
  return it != streams_.end() && it->second->stamp(stamp);
}

bool DosOpenFiles::expect(FILE* file, const DosFileStamp& stamp) {
  auto it = streams_.find(file);
  return it != streams_.end() && it->second->expect(stamp);
}

int DosOpenFiles::set_text(FILE* file, bool text) {
  auto it = streams_.find(file);
  if (it == streams_.end()) return -1;
  std::fflush(file);
  return it->second->set_text(text);
}

bool DosOpenFiles::abandon(FILE* file) {
  auto it = streams_.find(file);
  if (it == streams_.end()) return false;
  it->second->abandon();
  return true;
}

void DosOpenFiles::abandon_writes() {
  for (auto& [file, s] : streams_) s->abandon();
}

void DosOpenFiles::close_all() {
  abandon_writes();
  while (!streams_.empty()) std::fclose(streams_.begin()->first);
  level_ = 0;
}

void DosOpenFiles::close_child_files() {
  std::vector<FILE*> child;
  for (auto& [file, s] : streams_) {
    if (s->level < level_) continue;
    s->abandon();
    child.push_back(file);
  }
  for (FILE* file : child) std::fclose(file);
  if (level_ > 0) --level_;
}

}  // namespace pc
