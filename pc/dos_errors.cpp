// The host's errno values mapped onto the DOS C library's.
#include "pc/dos_errors.h"

#include <cerrno>

namespace pc {

int dos_error(int host_error) {
  switch (host_error) {
    case 0:
      return 0;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ENOENT;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return ENOSPC;
    case EMFILE:
    case ENFILE:
      return EMFILE;
    case ENOMEM:
    case EBADF:
    case EINVAL:
    case ERANGE:
      return host_error;
    default:
      return EACCES;
  }
}

}  // namespace pc
