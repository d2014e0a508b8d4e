// BScreen's frame: the open display's size, or the default without one.

#include "kit/interface/Screen.h"

#include "kit/display/Display.h"

namespace {
constexpr BRect kDefaultFrame(0, 0, 1023, 767);
}

BScreen::BScreen(screen_id id) : fId(id) {}

BScreen::BScreen(BWindow*) : fId(B_MAIN_SCREEN_ID) {}

bool BScreen::IsValid() const
{
  return fId.id == B_MAIN_SCREEN_ID.id && kit::Display::Current() != nullptr;
}

BRect BScreen::Frame() const
{
  auto display = kit::Display::Current();
  return display ? display->Frame() : kDefaultFrame;
}
