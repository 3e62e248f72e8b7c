// errno as the DOS C library sets it: DOS knows only a few error values, so
// every host error that a DOS call meets becomes the one DOS would give.
#pragma once

namespace pc {

// ENOENT for names and paths that are not there; ENOSPC for a disk that is
// full or a file that may grow no more; EMFILE, ENOMEM, EBADF, EINVAL and
// ERANGE as they are; anything else is EACCES, DOS's "access denied".
int dos_error(int host_error);

}  // namespace pc
