#include "kit/translation/TranslationUtils.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "kit/interface/Bitmap.h"

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// SDL_image loads its codec libraries on first use; windows may build their views at the same
// time, so the decoding is serialised.
std::mutex& DecoderMutex()
{
  static std::mutex mutex;
  return mutex;
}

}  // namespace

BBitmap* BTranslationUtils::GetBitmapFile(const char* path)
{
  if (path == nullptr || *path == '\0')
    return nullptr;

  Surface pixels;
  {
    std::lock_guard lock(DecoderMutex());
    Surface loaded(IMG_Load(path));
    if (loaded == nullptr)
      return nullptr;
    // BBitmap keeps 0xAARRGGBB words, which is ARGB8888 in SDL's terms.
    pixels.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  }
  if (pixels == nullptr || pixels->w <= 0 || pixels->h <= 0)
    return nullptr;

  auto bitmap = std::make_unique<BBitmap>(int32(pixels->w), int32(pixels->h), B_RGBA32);
  if (!bitmap->IsValid())
    return nullptr;
  if (SDL_MUSTLOCK(pixels.get()))
    SDL_LockSurface(pixels.get());
  const auto* source = static_cast<const uint8*>(pixels->pixels);
  for (int32 y = 0; y < bitmap->Height(); ++y)
    std::memcpy(bitmap->Row(y), source + size_t(y) * size_t(pixels->pitch), size_t(bitmap->BytesPerRow()));
  if (SDL_MUSTLOCK(pixels.get()))
    SDL_UnlockSurface(pixels.get());
  return bitmap.release();
}
