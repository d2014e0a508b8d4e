// The modifiers held now, the system colours, tinting, and wheel notches as rows to scroll.

#include "kit/interface/InterfaceDefs.h"

#include <algorithm>
#include <cmath>

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/display/Display.h"

// Provides independent helpers for input and colours: wheel movement as rows, the current
// modifiers, the system palette and tinting. Nothing is stored here; the modifiers come from the
// current display and the palette is fixed.
int32 wheel_scroll_rows(const BMessage* message)
{
  constexpr float kRowsPerNotch = 3;
  float notches = 0;
  if (!message || message->what != B_MOUSE_WHEEL_CHANGED || message->FindFloat("be:wheel_delta_y", &notches) != B_OK)
    return 0;
  // Rounds halves away from zero, so half a notch is 1.5 and scrolls 2 rows, or -2 the other way.
  return int32(std::lround(notches * kRowsPerNotch));
}

uint32 modifiers()
{
  auto display = kit::Display::Current();
  return display ? display->Modifiers() : 0;
}

rgb_color ui_color(color_which which)
{
  switch (which) {
    case B_PANEL_BACKGROUND_COLOR:
      return {216, 216, 216, 0};
    case B_PANEL_TEXT_COLOR:
    case B_DOCUMENT_TEXT_COLOR:
    case B_CONTROL_TEXT_COLOR:
    case B_LIST_ITEM_TEXT_COLOR:
    case B_LIST_SELECTED_ITEM_TEXT_COLOR:
    case B_WINDOW_TEXT_COLOR:
      return {0, 0, 0, 0};
    case B_DOCUMENT_BACKGROUND_COLOR:
    case B_CONTROL_BACKGROUND_COLOR:
    case B_LIST_BACKGROUND_COLOR:
      return {255, 255, 255, 0};
    case B_CONTROL_BORDER_COLOR:
      return {172, 172, 172, 0};
    case B_CONTROL_HIGHLIGHT_COLOR:
    case B_KEYBOARD_NAVIGATION_COLOR:
    case B_NAVIGATION_BASE_COLOR:
      return {0, 0, 229, 0};
    case B_WINDOW_TAB_COLOR:
      return {255, 203, 0, 0};
    case B_LIST_SELECTED_BACKGROUND_COLOR:
      return {190, 190, 190, 0};
  }
  // Values without a case get the same grey as the panel background.
  return {216, 216, 216, 0};
}

rgb_color tint_color(rgb_color color, float tint)
{
  // Worked on 216: a tint of 1.147 gives 216 * 0.853 = 184.2, so 184; 0.590 gives 216 + 39 * 0.41
  // = 232.0, so 232. The clamp holds tints outside 0 to 2 at black or white.
  auto channel = [tint](uint8 value) {
    float v;
    if (tint < 1.0f)
      v = float(value) + (255.0f - float(value)) * (1.0f - tint);  // towards white
    else
      v = float(value) * (2.0f - tint);  // towards black
    return uint8(std::clamp(v + 0.5f, 0.0f, 255.0f));
  };
  return {channel(color.red), channel(color.green), channel(color.blue), color.alpha};
}
