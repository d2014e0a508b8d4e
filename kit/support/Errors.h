// The kit's status codes: B_OK and the negative failures.

#pragma once

#include <cstdint>

// Status codes. Every failure is negative; B_OK is 0.
enum : int32_t {
  B_OK = 0,
  B_NO_ERROR = 0,
  B_ERROR = -1,
  B_NO_MEMORY = -2147483647 - 1,
  B_BAD_VALUE = B_NO_MEMORY + 5,
  B_NAME_NOT_FOUND = B_NO_MEMORY + 11,
  B_BAD_TYPE = B_NO_MEMORY + 12,
  B_BAD_INDEX = B_NO_MEMORY + 13,
  B_TIMED_OUT = B_NO_MEMORY + 9,
  B_INTERRUPTED = B_NO_MEMORY + 10,
  B_BAD_THREAD_ID = B_NO_MEMORY + 0x1000 + 1,
  B_BAD_PORT_ID = B_NO_MEMORY + 0x1000 + 2,
  B_BAD_TEAM_ID = B_NO_MEMORY + 0x1000 + 3,
  B_BAD_HANDLER = B_NO_MEMORY + 0x2000 + 1,
  B_ENTRY_NOT_FOUND = B_NO_MEMORY + 0x6000 + 3,
  B_FILE_ERROR = B_NO_MEMORY + 0x6000 + 0,
  B_NOT_ALLOWED = B_NO_MEMORY + 0x1000 + 20,
  B_NO_INIT = B_NO_MEMORY + 0x7000 + 1,
  B_BUSY = B_NO_MEMORY + 14,
  B_WOULD_BLOCK = B_NO_MEMORY + 15,
  B_PERMISSION_DENIED = B_NO_MEMORY + 2,
  B_DUPLICATE_REPLY = B_NO_MEMORY + 0x2000 + 5,
  B_MISMATCHED_VALUES = B_NO_MEMORY + 0x2000 + 6,
  B_FILE_EXISTS = B_NO_MEMORY + 0x6000 + 2,
  B_NOT_A_DIRECTORY = B_NO_MEMORY + 0x6000 + 5,
  B_NOT_SUPPORTED = B_NO_MEMORY + 0x7000 + 0x10,
};

namespace kit {
// The status for an errno value of the system's file and process calls; `otherwise` for any
// value without a status of its own.
int32_t StatusFromErrno(int error, int32_t otherwise = B_ERROR);
}  // namespace kit
