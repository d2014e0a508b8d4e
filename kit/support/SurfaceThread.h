// The one thread on which pictures are decoded and written and text is rasterised.

#pragma once

#include "kit/support/WorkThread.h"

namespace kit {

// The one thread on which pictures are decoded and written and text is rasterised. SDL's
// surface code shares pixel formats and blit maps between surfaces without locking them, so
// SDL_image and SDL_ttf calls from several threads at once race inside SDL itself.
WorkThread& SurfaceThread();

}  // namespace kit
