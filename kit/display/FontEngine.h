// Rendering and measuring text for a font: coverage masks, metrics and the font file each face uses.

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/support/SupportDefs.h"

namespace kit {

// A rendered string: 8-bit coverage, `width` × `height`; its top row lies `ascent` pixels
// above the baseline.
struct TextMask {
  int32 width = 0;
  int32 height = 0;
  int32 ascent = 0;
  std::vector<uint8> alpha;
};

struct FontMetrics {
  float ascent = 0;
  float descent = 0;
  float leading = 0;
};

// Which font file a description means, at which pixel size.
struct FontKey {
  std::string family;
  bool bold = false;
  int32 size = 12;
};

// Text through the font library (FontLibrary.h, SDL_ttf) on fonts found by fontconfig. The
// library may be used by one thread at a time, so every call goes through one lock; rendered
// strings and widths are cached (the screens draw the same few texts over and over). Without
// any usable font, text renders as nothing and widths are estimated from the size.
namespace fonts {

FontKey KeyFor(const char* family, bool bold, float size);
std::shared_ptr<const TextMask> Render(const FontKey& key, std::string_view text);
float Width(const FontKey& key, std::string_view text);
FontMetrics Metrics(const FontKey& key);
// The file fontconfig chose for the key's family and face (empty when none).
std::string FileFor(const FontKey& key);
// Finds the files of the default family's plain and bold faces ahead of their first use:
// fontconfig's start reads its whole configuration, several milliseconds that the first view
// to set a font would otherwise wait for. For a thread of its own; any font use meanwhile waits.
void FindDefaultFaces();

}  // namespace fonts
}  // namespace kit
