// Files and directories of the DOS C library. Names are DOS names (drive
// letter and colon optional, backslashes between directories, case
// insensitive) resolved through the machine's drives (A and B: the disks in
// the floppy drives); the streams are the C library's own FILE, so fgetc,
// fprintf, fseek and fclose apply. Text modes ("rt", "wt", "at") turn CR LF
// on disk into LF in memory and LF into CR LF on writing, and a text-mode
// read ends at the end-of-file byte 0x1A. Only files open: a host entry that
// is neither file nor directory (a named pipe, a device) is refused at once.
// errno is set as DOS sets it: ENOENT, EACCES, ENOSPC, EMFILE, EINVAL, ...
//
// A file opened for writing ("wt", "at", "wb") is written beside its target
// and takes the target's place only when fclose completes it, so the old
// contents stay whole until then; fclose returns EOF when that fails. An
// append that writes nothing leaves the file untouched.
#pragma once
#include <cstdio>

FILE* dos_fopen(const char* name, const char* mode);
// The length of an open file in bytes, as the file system reports it.
long dos_filelength(FILE* file);

// What tells one state of a file from another, as DOS's date and time of a
// file does, finer: which file it is, its length and the time it was last
// written.
struct DosFileStamp {
  unsigned long long device = 0, file = 0;
  long long size = -1;
  long long written_ns = 0;
  bool operator==(const DosFileStamp&) const = default;
};
// The stamp of the file `file` reads, as it was when the stream opened it:
// 0, or -1 with errno EBADF for a stream that reads no file.
int dos_filestamp(FILE* file, DosFileStamp* stamp);
// Makes the completion of `out` (a file open for writing) wait on the file
// as it was read: fclose puts the new contents in the target's place only
// while the target still has `stamp`, checked right before; a target that
// has changed since (another program wrote it) keeps what it holds, and
// fclose returns EOF with errno EACCES. 0, or -1 (errno EBADF) for a stream
// that writes no file.
int dos_replace_only_unchanged(FILE* out, const DosFileStamp* stamp);

// DOS's setmode for an open stream: dos_binary_mode makes what is written
// from now on go out byte for byte, dos_text_mode turns each LF into CR LF
// again. Returns the mode it had, or -1 (errno EINVAL) for a stream that
// is not open for writing or a mode that is neither.
constexpr int dos_text_mode = 0x4000;
constexpr int dos_binary_mode = 0x8000;
int dos_setmode(FILE* file, int mode);

int dos_remove(const char* name);
int dos_mkdir(const char* name);
int dos_rmdir(const char* name);
int dos_chdir(const char* name);
// The current directory of the current drive, as "C:\DIR" ("C:\" at the
// root), in `buffer` of `size` bytes, or with a null buffer in a new block
// of `size` bytes from dos_malloc. Null with errno ERANGE when it does not
// fit, EACCES when the current drive is a floppy drive without a disk.
char* dos_getcwd(char* buffer, int size);
