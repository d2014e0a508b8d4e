// FreshPixels: a new pixel buffer filled with one colour, its memory mapped in one call.
#pragma once

#include <cstddef>
#include <vector>

#include "kit/support/SupportDefs.h"

namespace kit {

// count pixels of value. A full screen is megabytes of fresh memory, and taking its pages one
// fault at a time while filling it cost more than half as much again as asking the kernel for all
// of them at once (where the kernel cannot, they come one fault at a time as before).
std::vector<uint32> FreshPixels(size_t count, uint32 value);

}  // namespace kit
