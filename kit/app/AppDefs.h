// Four-character codes and the platform's message codes with their fields.

#pragma once

#include "kit/support/SupportDefs.h"

// Four-character codes: the bytes of the characters from the most significant down.
constexpr uint32 FourCC(const char (&code)[5])
{
  // Each char goes through uint8 first, since a negative char would otherwise sign-extend over the
  // higher bytes. "_QRQ" gives 0x5F515251; the array size of 5 admits only four characters plus
  // the terminator, which is left out.
  return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16) | (uint32(uint8(code[2])) << 8) |
         uint32(uint8(code[3]));
}

// Platform message codes.
enum : uint32 {
  B_KEY_DOWN = FourCC("_KYD"),
  B_KEY_UP = FourCC("_KYU"),
  B_UNMAPPED_KEY_DOWN = FourCC("_UKD"),
  B_UNMAPPED_KEY_UP = FourCC("_UKU"),
  B_MOUSE_DOWN = FourCC("_MDN"),
  B_MOUSE_UP = FourCC("_MUP"),
  B_MOUSE_MOVED = FourCC("_MMV"),
  // "be:wheel_delta_y" (float): notches turned, positive towards the user (scrolls down).
  B_MOUSE_WHEEL_CHANGED = FourCC("_MWC"),
  B_QUIT_REQUESTED = FourCC("_QRQ"),
  B_NO_REPLY = FourCC("_NRP"),
  B_READY_TO_RUN = FourCC("_RTR"),
  B_WINDOW_ACTIVATED = FourCC("_ACT"),
  B_WORKSPACE_ACTIVATED = FourCC("_WAC"),
  B_CONTROL_INVOKED = FourCC("CIVK"),
  B_CONTROL_MODIFIED = FourCC("CMOD"),
};

// Type codes of message fields.
enum : type_code {
  B_ANY_TYPE = FourCC("ANYT"),
  B_INT8_TYPE = FourCC("BYTE"),
  B_INT32_TYPE = FourCC("LONG"),
  B_INT64_TYPE = FourCC("LLNG"),
  B_BOOL_TYPE = FourCC("BOOL"),
  B_FLOAT_TYPE = FourCC("FLOT"),
  B_STRING_TYPE = FourCC("CSTR"),
  B_POINTER_TYPE = FourCC("PNTR"),
  B_POINT_TYPE = FourCC("BPNT"),
  B_RECT_TYPE = FourCC("RECT"),
  B_MESSAGE_TYPE = FourCC("MSGG"),
};

// The largest 64-bit value, so adding it to a current time overflows; test for it before computing
// a deadline.
constexpr bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;
