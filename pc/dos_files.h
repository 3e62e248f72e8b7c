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

// system() of the same library runs the PC's own command interpreter.
#include "pc/command_interpreter.h"

FILE* dos_fopen(const char* name, const char* mode);
// The length of an open file in bytes, as the file system reports it.
long dos_filelength(FILE* file);

int dos_remove(const char* name);
int dos_mkdir(const char* name);
int dos_rmdir(const char* name);
int dos_chdir(const char* name);
// The current directory of the current drive, as "C:\DIR" ("C:\" at the
// root), in `buffer` of `size` bytes, or with a null buffer in a new block
// of `size` bytes from dos_malloc. Null with errno ERANGE when it does not
// fit, EACCES when the current drive is a floppy drive without a disk.
char* dos_getcwd(char* buffer, int size);
