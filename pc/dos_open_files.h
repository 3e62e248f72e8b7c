// The files a program has open on the PC's drives: each one the C
// library's own FILE, with the DOS stream behind it that reads the host file
// or writes a temporary file beside its target.
#pragma once
#include <cstdio>
#include <map>
#include <memory>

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
  // until fclose completes it. Null with errno set when it cannot be opened.
  FILE* open_for_writing(const DosLocation& where, bool text, bool append);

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

  // Called by a stream as it closes.
  void forget(FILE* file);

 private:
  FILE* adopt(std::unique_ptr<DosStream> stream, const char* mode);

  std::map<FILE*, std::unique_ptr<DosStream>> streams_;
};

}  // namespace pc
