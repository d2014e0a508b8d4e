// Making a pixel buffer: reserving it, mapping its pages at once, filling it.

#include "kit/display/FreshPixels.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace kit {
namespace {

// Linux 5.14 and later; older kernels refuse the advice and the pages come one fault at a time.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

void MapPagesForWriting(void* data, size_t bytes)
{
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + page - 1) & ~(page - 1);
  const uintptr_t end = (begin + bytes) & ~(page - 1);
  if (end > first)
    static_cast<void>(madvise(reinterpret_cast<void*>(first), end - first, kPopulateWrite));
}

}  // namespace

std::vector<uint32> FreshPixels(size_t count, uint32 value)
{
  std::vector<uint32> pixels;
  pixels.reserve(count);
  MapPagesForWriting(pixels.data(), count * sizeof(uint32));
  pixels.assign(count, value);
  return pixels;
}

}  // namespace kit
