// Turning errno values into the kit's status codes.

#include "kit/support/Errors.h"

#include <cerrno>

namespace kit {

int32_t StatusFromErrno(int error, int32_t otherwise)
{
  switch (error) {
    case ENOENT:
    case ENODATA:  // an extended attribute that is not there
      return B_ENTRY_NOT_FOUND;
    case EEXIST:
      return B_FILE_EXISTS;
    case ENOTDIR:
      return B_NOT_A_DIRECTORY;
    case EACCES:
    case EPERM:
    case EROFS:
      return B_PERMISSION_DENIED;
    case ENOTSUP:
      return B_NOT_SUPPORTED;
    case ENOMEM:
      return B_NO_MEMORY;
    default:
      return otherwise;
  }
}

}  // namespace kit
