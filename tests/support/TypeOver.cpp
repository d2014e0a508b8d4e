// Typing over a text control's contents on the headless display.

#include "tests/support/TypeOver.h"

#include <gtest/gtest.h>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "tests/support/WindowLocker.h"

void TypeOver(BWindow* window, BTextControl* control, const char* text)
{
  Locked(window, [&] {
    control->MakeFocus(true);
    control->TextView()->SelectAll();
  });
  // Typed after the lock is released, so the window's thread can handle the keys.
  kit::HeadlessDisplay::TypeText(text);
  ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
}
