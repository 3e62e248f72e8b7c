// Files and directories of the DOS C library. Names are DOS names (drive
// letter and colon optional, backslashes between directories, case
// insensitive) resolved through the drives the machine has mounted; the
// streams are the C library's own FILE, so fgetc, fprintf, fseek and fclose
// apply. Text modes ("rt", "wt", "at") turn CR LF on disk into LF in memory
// and LF into CR LF on writing.
//
// A file opened for writing ("wt", "at", "wb") is written beside its target
// and takes the target's place only when fclose completes it, so the old
// contents stay whole until then; fclose returns EOF when that fails.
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
// The current directory of the current drive, as "C:\DIR".
char* dos_getcwd(char* buffer, int size);
