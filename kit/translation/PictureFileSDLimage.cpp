// Decoding picture files with SDL_image on the surface thread, and writing PNG files.

#include "kit/translation/TranslationUtils.h"
#include "kit/translation/PNGWriter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <memory>

#include "kit/interface/Bitmap.h"
#include "kit/support/SurfaceThread.h"

namespace {

// Moves pictures between files and memory as 32-bit ARGB pixels, one direction per function. Both
// check their arguments on the calling thread, then hand the whole SDL part to the surface thread
// and block until it has a result. The surfaces are locals of that job, so they are also freed on
// that thread, whichever return ends it.
struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

namespace kit {

bool WritePNG(const char* path, const uint32* pixels, int32 width, int32 height, bool keepAlpha)
{
  if (path == nullptr || *path == '\0' || pixels == nullptr || width <= 0 || height <= 0)
    return false;
  // Capturing the bare pointers is enough, because Run returns only after the job has finished and
  // the caller's path and pixels last that long.
  return kit::SurfaceThread().Run([=] {
    // SDL only reads the pixels through this surface; it does not write them.
    Surface argb(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32*>(pixels), width, height, 32, width * 4,
                                                    SDL_PIXELFORMAT_ARGB8888));
    if (argb == nullptr)
      return false;
    if (keepAlpha)
      return IMG_SavePNG(argb.get(), path) == 0;
    // RGB24 has no alpha channel, so the conversion drops the alpha bytes before the file is
    // written.
    Surface rgb(SDL_ConvertSurfaceFormat(argb.get(), SDL_PIXELFORMAT_RGB24, 0));
    return rgb != nullptr && IMG_SavePNG(rgb.get(), path) == 0;
  });
}

}  // namespace kit

BBitmap* BTranslationUtils::GetBitmapFile(const char* path)
{
  if (path == nullptr || *path == '\0')
    return nullptr;
  return kit::SurfaceThread().Run([path]() -> BBitmap* {
    Surface loaded(IMG_Load(path));
    if (loaded == nullptr)
      return nullptr;
    // BBitmap keeps 0xAARRGGBB words, which is ARGB8888 in SDL's terms.
    Surface pixels(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    // The null test must come first, since the size is read through the pointer.
    if (pixels == nullptr || pixels->w <= 0 || pixels->h <= 0)
      return nullptr;
    // Held by a unique_ptr so that the early return below frees it; release() hands it to the
    // caller only once it is filled.
    auto bitmap = std::make_unique<BBitmap>(int32(pixels->w), int32(pixels->h), B_RGBA32);
    if (!bitmap->IsValid())
      return nullptr;
    // Some surfaces, RLE-encoded ones for instance, have readable pixels only while locked, so the
    // pixel pointer is fetched after this.
    if (SDL_MUSTLOCK(pixels.get()))
      SDL_LockSurface(pixels.get());
    const auto* source = static_cast<const uint8*>(pixels->pixels);
    // Copied row by row because SDL may pad its rows: with a pitch of 408 bytes, row 3 starts at
    // byte 1224 even if a row holds only 404 bytes of pixels. Widening to size_t first keeps the
    // product from overflowing an int.
    for (int32 y = 0; y < bitmap->Height(); ++y)
      std::memcpy(bitmap->Row(y), source + size_t(y) * size_t(pixels->pitch), size_t(bitmap->BytesPerRow()));
    if (SDL_MUSTLOCK(pixels.get()))
      SDL_UnlockSurface(pixels.get());
    return bitmap.release();
  });
}
