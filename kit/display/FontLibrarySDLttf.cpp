// Text rendered and measured through SDL_ttf.
#include "kit/display/FontLibrary.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>

namespace kit::fonts {

// Carries out the engine's font calls with SDL_ttf: a file opened at one pixel size becomes an
// OpenFont, from which text is rendered or measured and metrics are read. Rendering keeps only the
// alpha of SDL's surface, packed into a TextMask.
struct OpenFont {
  TTF_Font* font;  // never closed, like the OpenFont around it
};

bool StartLibrary()
{
  return TTF_Init() == 0;
}

OpenFont* OpenFontFile(const std::string& file, int32 size)
{
  TTF_Font* font = TTF_OpenFont(file.c_str(), size);
  // Kept by the engine until the process ends: text may be drawn by threads that end late.
  return font ? new OpenFont{font} : nullptr;
}

std::shared_ptr<TextMask> RenderText(OpenFont* font, std::string_view text)
{
  // SDL_ttf reads up to a null byte, which a string_view need not end with.
  const std::string copy(text);
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font->font, copy.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface)
    return nullptr;
  std::shared_ptr<TextMask> mask;
  SDL_Surface* argb = surface;
  // The shift by 24 below takes alpha from the top byte, which is where ARGB8888 holds it.
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888)
    argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb) {
    mask = std::make_shared<TextMask>();
    mask->width = argb->w;
    mask->height = argb->h;
    mask->ascent = TTF_FontAscent(font->font);
    mask->alpha.resize(size_t(argb->w) * size_t(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
      // SDL's rows lie pitch bytes apart, which may exceed w * 4, while the mask is packed: at
      // width 5, row 2 starts at index 10.
      const auto* row = reinterpret_cast<const uint32*>(static_cast<const uint8*>(argb->pixels) + y * argb->pitch);
      uint8* out = mask->alpha.data() + size_t(y) * size_t(argb->w);
      for (int x = 0; x < argb->w; ++x)
        out[x] = uint8(row[x] >> 24);
    }
    SDL_UnlockSurface(argb);
    if (argb != surface)
      SDL_FreeSurface(argb);
  }
  SDL_FreeSurface(surface);
  return mask;
}

std::optional<float> MeasureText(OpenFont* font, std::string_view text)
{
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font->font, std::string(text).c_str(), &w, &h) != 0)
    return std::nullopt;
  return float(w);
}

FontMetrics MetricsOf(OpenFont* font)
{
  FontMetrics m;
  m.ascent = float(TTF_FontAscent(font->font));
  // SDL_ttf gives a descent below the baseline as negative. With ascent 12, descent -3 and line
  // skip 17, leading is 2; a line skip of 14 gives 0.
  m.descent = float(-TTF_FontDescent(font->font));
  m.leading = std::max(0.0f, float(TTF_FontLineSkip(font->font)) - m.ascent - m.descent);
  return m;
}

}  // namespace kit::fonts
