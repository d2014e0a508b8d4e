// Rendering text with SDL_ttf on the surface thread, finding font files and caching the masks.

#include "kit/display/FontEngine.h"
#include "kit/interface/Font.h"

#include "kit/support/SurfaceThread.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

namespace kit::fonts {
namespace {

constexpr size_t kMaskCacheBytes = 48u << 20;
constexpr size_t kWidthCacheEntries = 50000;

struct Engine {
  std::mutex lock;
  bool ttfReady = false;
  bool ttfFailed = false;
  std::map<std::pair<std::string, bool>, std::string> files;  // (family, bold) -> file
  std::map<std::tuple<std::string, bool, int32>, TTF_Font*> open;

  using MaskList = std::list<std::pair<std::string, std::shared_ptr<const TextMask>>>;
  MaskList masks;  // most recently used first
  std::unordered_map<std::string, MaskList::iterator> maskIndex;
  size_t maskBytes = 0;
  std::unordered_map<std::string, float> widths;
  std::map<std::tuple<std::string, bool, int32>, FontMetrics> metrics;
};

Engine& TheEngine()
{
  static Engine* engine = new Engine;  // lives until exit: fonts may be used by late threads
  return *engine;
}

std::string Match(const std::string& family, bool bold)
{
  if (!FcInit())
    return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

// Called with the engine locked, on the surface thread.
TTF_Font* OpenLocked(Engine& e, const FontKey& key)
{
  const auto id = std::make_tuple(key.family, key.bold, key.size);
  if (auto it = e.open.find(id); it != e.open.end())
    return it->second;
  TTF_Font* font = nullptr;
  if (!e.ttfReady && !e.ttfFailed) {
    e.ttfReady = TTF_Init() == 0;
    e.ttfFailed = !e.ttfReady;
  }
  if (e.ttfReady) {
    // The asked family first, then any sans-serif font.
    for (const std::string& family : {key.family, std::string("sans-serif")}) {
      auto fileKey = std::make_pair(family, key.bold);
      auto fit = e.files.find(fileKey);
      if (fit == e.files.end())
        fit = e.files.emplace(fileKey, Match(family, key.bold)).first;
      if (!fit->second.empty())
        font = TTF_OpenFont(fit->second.c_str(), key.size);
      if (font)
        break;
    }
  }
  e.open[id] = font;  // null is remembered too: no retrying on every string
  return font;
}

int32 CountCharacters(std::string_view text)
{
  int32 n = 0;
  for (unsigned char c : text)
    if ((c & 0xc0) != 0x80)
      ++n;
  return n;
}

std::string CacheKey(const FontKey& key, std::string_view text)
{
  std::string id;
  id.reserve(key.family.size() + text.size() + 12);
  id += key.family;
  id += key.bold ? '\1' : '\2';
  id += std::to_string(key.size);
  id += '\0';
  id += text;
  return id;
}

// Called with the engine locked, on the surface thread.
std::shared_ptr<TextMask> Rasterise(Engine& e, const FontKey& key, std::string_view text)
{
  TTF_Font* font = OpenLocked(e, key);
  std::shared_ptr<TextMask> mask;
  if (font) {
    const std::string copy(text);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, copy.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface) {
      SDL_Surface* argb = surface;
      if (surface->format->format != SDL_PIXELFORMAT_ARGB8888)
        argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
      if (argb) {
        mask = std::make_shared<TextMask>();
        mask->width = argb->w;
        mask->height = argb->h;
        mask->ascent = TTF_FontAscent(font);
        mask->alpha.resize(size_t(argb->w) * size_t(argb->h));
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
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
    }
  }
  return mask;
}

}  // namespace

FontKey KeyFor(const char* family, bool bold, float size)
{
  FontKey key;
  key.family = (family && *family) ? family : kDefaultFontFamily;
  key.bold = bold;
  key.size = std::max(1, int32(std::lround(size)));
  return key;
}

std::string FileFor(const FontKey& key)
{
  Engine& e = TheEngine();
  std::lock_guard lock(e.lock);
  return Match(key.family, key.bold);
}

std::shared_ptr<const TextMask> Render(const FontKey& key, std::string_view text)
{
  if (text.empty())
    return nullptr;
  Engine& e = TheEngine();
  const std::string id = CacheKey(key, text);
  std::lock_guard lock(e.lock);
  if (auto it = e.maskIndex.find(id); it != e.maskIndex.end()) {
    e.masks.splice(e.masks.begin(), e.masks, it->second);
    return it->second->second;
  }
  std::shared_ptr<TextMask> mask = SurfaceThread().Run([&] { return Rasterise(e, key, text); });
  if (!mask)
    mask = std::make_shared<TextMask>();  // remembered as "draws nothing"
  e.masks.emplace_front(id, mask);
  e.maskIndex[id] = e.masks.begin();
  e.maskBytes += mask->alpha.size() + id.size() + 64;
  while (e.maskBytes > kMaskCacheBytes && e.masks.size() > 1) {
    auto& last = e.masks.back();
    e.maskBytes -= last.second->alpha.size() + last.first.size() + 64;
    e.maskIndex.erase(last.first);
    e.masks.pop_back();
  }
  return mask;
}

float Width(const FontKey& key, std::string_view text)
{
  if (text.empty())
    return 0;
  Engine& e = TheEngine();
  std::string id = CacheKey(key, text);
  std::lock_guard lock(e.lock);
  if (auto it = e.widths.find(id); it != e.widths.end())
    return it->second;
  const float width = SurfaceThread().Run([&] {
    TTF_Font* font = OpenLocked(e, key);
    int w = 0, h = 0;
    if (font && TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) == 0)
      return float(w);
    return 0.55f * float(key.size) * float(CountCharacters(text));
  });
  if (e.widths.size() >= kWidthCacheEntries)
    e.widths.clear();
  e.widths.emplace(std::move(id), width);
  return width;
}

FontMetrics Metrics(const FontKey& key)
{
  Engine& e = TheEngine();
  std::lock_guard lock(e.lock);
  const auto id = std::make_tuple(key.family, key.bold, key.size);
  if (auto it = e.metrics.find(id); it != e.metrics.end())
    return it->second;
  const FontMetrics metrics = SurfaceThread().Run([&] {
    TTF_Font* font = OpenLocked(e, key);
    FontMetrics m;
    if (!font) {
      m.ascent = std::ceil(0.8f * float(key.size));
      m.descent = std::ceil(0.2f * float(key.size));
      return m;
    }
    m.ascent = float(TTF_FontAscent(font));
    m.descent = float(-TTF_FontDescent(font));
    m.leading = std::max(0.0f, float(TTF_FontLineSkip(font)) - m.ascent - m.descent);
    return m;
  });
  e.metrics.emplace(id, metrics);
  return metrics;
}

}  // namespace kit::fonts
