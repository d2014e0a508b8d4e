// The fixed-width integer names and basic types the rest of the system uses.

#pragma once

#include <cstddef>
#include <cstdint>

// Fixed-width names the rest of the system uses, as on the platform the till was written for.
using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;

using status_t = int32;
using bigtime_t = int64;  // microseconds
using thread_id = int32;
using type_code = uint32;

#include "kit/support/Errors.h"
