// The files a program has open on the PC's drives: each one the C
// library's own FILE, with the DOS stream behind it that reads the host file
// or writes a temporary file beside its target.
//
// What a write guarantees. Every write goes into a temporary file beside
// its target, which takes the target's place by a rename only when the
// stream closes complete: nobody ever sees a half-written file, and a
// failure, a full disk or a signal leaves the target as it was. A
// program's own files (a palette library a save replaces or creates) are
// besides synced to the disk before the rename, so that after a crash or a
// power cut the target holds its old contents or its new ones, whole; the
// last save before the crash may be missing, never half there. The command
// interpreter's files (what COPY writes, a redirection's file such as the
// installer's RVTMP) are renamed unsynced: after a crash one of them may be
// missing or empty, and its source is still where it was copied from.
#pragma once
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "pc/dos_devices.h"
#include "pc/dos_drives.h"
#include "pc/dos_files.h"

namespace pc {

struct DosStream;

class DosOpenFiles {
 public:
  DosOpenFiles();
  // Closes whatever is still open, as a program's end does.
  ~DosOpenFiles();
  DosOpenFiles(const DosOpenFiles&) = delete;
  DosOpenFiles& operator=(const DosOpenFiles&) = delete;

  // An existing file for reading, in text mode (CR LF read as LF) or
  // binary. Null with errno set when it cannot be opened.
  FILE* open_for_reading(const DosLocation& where, bool text);
  // A file for writing ("w") or appending ("a"), written beside its target
  // until fclose completes it, synced to the disk first while
  // syncs_writes(). Null with errno set when it cannot be opened.
  FILE* open_for_writing(const DosLocation& where, bool text, bool append);
  // The device NUL (reads nothing, takes everything) or CON (typed lines,
  // and the screen), for reading or for writing. Null with errno set when
  // it cannot be opened.
  FILE* open_device(DosDevice device, bool writing, bool text);

  // Whether the files opened for writing from now on are synced to the
  // disk before they take their targets' places (see above).
  bool syncs_writes() const { return sync_writes_; }
  void set_sync_writes(bool on) { sync_writes_ = on; }

  // Whether `file` is one of the streams opened here.
  bool owns(FILE* file) const { return streams_.count(file) != 0; }
  // How many streams are open.
  size_t count() const { return streams_.size(); }
  // The length of an open file in bytes as the file system reports it;
  // -1 with errno set when there is none.
  long length(FILE* file);

  // The stamp of the file `file` reads (pc/dos_files.h); false for a
  // stream that reads none.
  bool stamp(FILE* file, DosFileStamp& stamp);
  // `file`, open for writing, completes only while its target has
  // `stamp`; false for a stream that writes none.
  bool expect(FILE* file, const DosFileStamp& stamp);
  // Whether `file` writes LF as CR LF from now on; the mode it had, or -1
  // for a stream that writes no file.
  int set_text(FILE* file, bool text);

  // Abandons `file`, open for writing: its fclose then removes the
  // temporary file and the target stays as it was. False for a file not
  // opened here.
  bool abandon(FILE* file);
  // Abandons every file still open for writing: removes its temporary file
  // so that the target stays as it was.
  void abandon_writes();
  // What DOS does when a program ends: every file it left open is closed,
  // writes that were not completed are abandoned.
  void close_all();

  // A program started by another one: the files opened from now on are
  // its own, and close_child_files closes them (as close_all does all).
  void start_child() { ++level_; }
  void close_child_files();

  // Called by a stream as it closes.
  void forget(FILE* file);

 private:
  FILE* adopt(std::unique_ptr<DosStream> stream, const char* mode);

  std::map<FILE*, std::unique_ptr<DosStream>> streams_;
  bool sync_writes_ = true;
  // Buffers of closed streams, for the next ones.
  static constexpr size_t most_spare_buffers = 4;
  std::vector<std::unique_ptr<char[]>> spare_buffers_;
  // How many programs deep the running one is started; each stream keeps
  // the level it was opened at.
  int level_ = 0;
};

// While one lives, the files opened for writing are not synced: the
// command interpreter's, whose sources stay where they are.
class UnsyncedWrites {
 public:
  explicit UnsyncedWrites(DosOpenFiles& files) : files_(files), was_(files.syncs_writes()) {
    files_.set_sync_writes(false);
  }
  ~UnsyncedWrites() { files_.set_sync_writes(was_); }
  UnsyncedWrites(const UnsyncedWrites&) = delete;
  UnsyncedWrites& operator=(const UnsyncedWrites&) = delete;

 private:
  DosOpenFiles& files_;
  bool was_;
};

}  // namespace pc
