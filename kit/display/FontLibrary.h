// The font library under the font engine's caches: it opens font files and renders and measures text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/display/FontEngine.h"
#include "kit/support/SupportDefs.h"

namespace kit::fonts {

// A font file opened at one pixel size. Defined by the library's source alone; open fonts
// live until the process ends.
struct OpenFont;

// The engine calls these with its lock held, on the surface thread (SurfaceThread.h): the
// library is not safe for calls from several threads at once.

// Starts the library; false when it cannot run (text then renders as nothing).
bool StartLibrary();
// The font in the file at `size` pixels; null when the file cannot be opened as a font.
OpenFont* OpenFontFile(const std::string& file, int32 size);
// The text's coverage; null when the library renders nothing for it.
std::shared_ptr<TextMask> RenderText(OpenFont* font, std::string_view text);
// The text's width in pixels; nothing when the library cannot measure it.
std::optional<float> MeasureText(OpenFont* font, std::string_view text);
// Ascent, descent and leading of the font in pixels.
FontMetrics MetricsOf(OpenFont* font);

}  // namespace kit::fonts
