// Rendering text through the font library on the surface thread, finding font files and caching the masks.

#include "kit/display/FontEngine.h"
#include "kit/display/FontLibrary.h"
#include "kit/interface/Font.h"

#include "kit/support/SurfaceThread.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

namespace kit::fonts {
namespace {

// Turns a font description and a string into a coverage mask, a width or line metrics, and keeps
// recent answers for texts that come again. Render, Width and Metrics take the engine's lock, look
// in their own cache and, on a miss, run the work on the surface thread with the lock still held.
// That work goes through OpenLocked, which finds a file with fontconfig and opens it once per
// family, face and size. Failures are stored like successes, so a missing font is not searched for
// again.
constexpr size_t kMaskCacheBytes = 48u << 20;
constexpr size_t kWidthCacheEntries = 50000;

struct Engine {
  std::mutex lock;
  // Both flags false means the start has not been tried; OpenLocked then sets exactly one of them,
  // so it is tried once.
  bool libraryReady = false;
  bool libraryFailed = false;
  std::map<std::pair<std::string, bool>, std::string> files;  // (family, bold) -> file
  std::map<std::tuple<std::string, bool, int32>, OpenFont*> open;

  using MaskList = std::list<std::pair<std::string, std::shared_ptr<const TextMask>>>;
  MaskList masks;  // most recently used first
  // The iterators stay valid when Render moves an entry to the front, because splice relinks list
  // nodes without copying them.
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
  // Both substitutions must come before FcFontMatch: they apply the configuration's rules and fill
  // in the properties left unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    // The path belongs to the match, so it is copied into file before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

// Called with the engine locked, on the surface thread.
OpenFont* OpenLocked(Engine& e, const FontKey& key)
{
  const auto id = std::make_tuple(key.family, key.bold, key.size);
  if (auto it = e.open.find(id); it != e.open.end())
    return it->second;
  OpenFont* font = nullptr;
  if (!e.libraryReady && !e.libraryFailed) {
    e.libraryReady = StartLibrary();
    e.libraryFailed = !e.libraryReady;
  }
  if (e.libraryReady) {
    // The asked family first, then any sans-serif font.
    for (const std::string& family : {key.family, std::string("sans-serif")}) {
      auto fileKey = std::make_pair(family, key.bold);
      auto fit = e.files.find(fileKey);
      // An empty path is stored too, and sizes share the entry: 12 and 14 pixels of one face cost
      // a single search.
      if (fit == e.files.end())
        fit = e.files.emplace(fileKey, Match(family, key.bold)).first;
      if (!fit->second.empty())
        font = OpenFontFile(fit->second, key.size);
      if (font)
        break;
    }
  }
  e.open[id] = font;  // null is remembered too: no retrying on every string
  return font;
}

int32 CountCharacters(std::string_view text)
{
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "aé" is three bytes, 61 c3
  // a9, and counts 2.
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
  // Ends the digits, so that size 1 with text "2a" and size 12 with text "a" get different keys.
  id += '\0';
  id += text;
  return id;
}

// Called with the engine locked, on the surface thread.
std::shared_ptr<TextMask> Rasterise(Engine& e, const FontKey& key, std::string_view text)
{
  OpenFont* font = OpenLocked(e, key);
  return font ? RenderText(font, text) : nullptr;
}

}  // namespace

FontKey KeyFor(const char* family, bool bold, float size)
{
  FontKey key;
  key.family = (family && *family) ? family : kDefaultFontFamily;
  key.bold = bold;
  // Rounding lets 11.6 and 12.4 share the entries of size 12; 0.3 rounds to 0 and is raised to 1.
  key.size = std::max(1, int32(std::lround(size)));
  return key;
}

void FindDefaultFaces()
{
  Engine& e = TheEngine();
  std::lock_guard lock(e.lock);
  for (bool bold : {false, true}) {
    auto fileKey = std::make_pair(std::string(kDefaultFontFamily), bold);
    if (e.files.find(fileKey) == e.files.end())
      e.files.emplace(fileKey, Match(fileKey.first, bold));
  }
}

std::string FileFor(const FontKey& key)
{
  // Asks fontconfig afresh, using neither the files map nor OpenLocked's sans-serif fallback.
  Engine& e = TheEngine();
  std::lock_guard lock(e.lock);
  return Match(key.family, key.bold);
}

std::shared_ptr<const TextMask> Render(const FontKey& key, std::string_view text)
{
  // Null is returned for empty text alone; text that cannot be drawn gives a mask of zero width
  // and height.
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
  // The newest entry stays even if it alone exceeds the budget. The size subtracted must be
  // computed just as it was added, or maskBytes would drift. The index entry goes before the list
  // node, since its key is read from that node.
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
    if (OpenFont* font = OpenLocked(e, key))
      if (const std::optional<float> measured = MeasureText(font, text))
        return *measured;
    // Estimate without a usable font: at size 20, four characters give 0.55 * 20 * 4 = 44 pixels.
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
    if (OpenFont* font = OpenLocked(e, key))
      return MetricsOf(font);
    // Estimate without a usable font: at size 12, ascent 9.6 becomes 10, descent 2.4 becomes 3 and
    // leading stays 0.
    FontMetrics m;
    m.ascent = std::ceil(0.8f * float(key.size));
    m.descent = std::ceil(0.2f * float(key.size));
    return m;
  });
  e.metrics.emplace(id, metrics);
  return metrics;
}

}  // namespace kit::fonts
