// What a window shares with the display: its pixels, their lock and the targets for its input.

#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "kit/app/Messenger.h"
#include "kit/interface/InterfaceDefs.h"

class BWindow;

namespace kit {

// What a window shares with the display. The window thread draws into `pixels` while it holds
// `pixelLock` and then tells the display which part changed; the display thread copies from
// them while composing. Pixels are 0xAARRGGBB, `width` × `height`, rows without padding.
struct WindowLink {
  BWindow* window = nullptr;  // identity only: the display never calls into windows or views
  BMessenger focusTarget;     // the window's preferred handler (keys)
  BMessenger windowTarget;    // the window itself (mouse, activation, close)
  window_look look = B_TITLED_WINDOW_LOOK;
  window_feel feel = B_NORMAL_WINDOW_FEEL;
  uint32 flags = 0;

  std::mutex pixelLock;
  int32 width = 0;
  int32 height = 0;
  std::vector<uint32> pixels;
  bool hasContent = false;  // nothing is shown before the first finished frame

  std::atomic<bool> active{false};
};

}  // namespace kit
