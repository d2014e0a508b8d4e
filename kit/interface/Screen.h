// BScreen: the size of the screen the display shows.

#pragma once

#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

class BWindow;

// The screen the display shows. Without an open display it reports the default size
// (1024 × 768) and is not valid.
class BScreen {
public:
  explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
  explicit BScreen(BWindow* window);

  bool IsValid() const;
  BRect Frame() const;  // (0, 0, width − 1, height − 1)
  screen_id ID() const { return fId; }

private:
  screen_id fId;
};
