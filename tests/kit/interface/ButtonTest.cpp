// Tests of buttons: clicks and keys that invoke, the disabled state, the look and the preferred height.

#include <gtest/gtest.h>

#include <cmath>

#include "kit/app/Message.h"
#include "kit/interface/Button.h"
#include "kit/kernel/OS.h"
#include "tests/support/ControlWindow.h"

namespace {

// Drives two buttons, one below the other, with simulated clicks and key presses, and checks which
// messages reach the window; one test reads screen pixels instead. The fixture adds both buttons
// before it shows the window, and each sends its own code, so a test can tell which one was
// invoked. Direct calls on a shown button run inside WithLock, while simulated input is sent
// outside it. Idle() comes before any check that a message did not arrive. The preferred-size test
// uses no window.
constexpr uint32 kSave = FourCC("save");
constexpr uint32 kOther = FourCC("othr");

class ButtonTest : public ControlWindowTest {
protected:
  void SetUp() override
  {
    button = new BButton(BRect(20, 20, 219, 59), "name", "Produkt speichern", new BMessage(kSave));
    second = new BButton(BRect(20, 100, 219, 139), "name", "Anders", new BMessage(kOther));
    window->AddChild(button);
    window->AddChild(second);
    ShowWindow();
  }

  BButton* button;
  BButton* second;
};

TEST_F(ButtonTest, ClickInvokesWithWhenAndSource)
{
  // Taken before the click, so it is a lower bound for the time stamp in the message.
  const bigtime_t before = system_time();
  kit::HeadlessDisplay::Click(Middle(button));
  ASSERT_TRUE(Idle());
  std::vector<BMessage> saved = WaitFor(kSave, 1);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].GetPointer("source"), button);
  int64 when = 0;
  ASSERT_EQ(saved[0].FindInt64("when", &when), B_OK);
  EXPECT_GE(when, before);
  EXPECT_TRUE(log->WithCode(kOther).empty());
}

TEST_F(ButtonTest, EnterAndSpaceInvokeTheFocusedButtonOnly)
{
  WithLock([&] { button->MakeFocus(true); });
  kit::HeadlessDisplay::PressKey(B_ENTER);
  kit::HeadlessDisplay::PressKey(B_SPACE);
  kit::HeadlessDisplay::TypeText("x");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(WaitFor(kSave, 2).size(), 2u);
  EXPECT_TRUE(log->WithCode(kOther).empty());
  // Exactly one, from the "x": the button used up Enter and Space itself.
  ASSERT_EQ(log->WithCode(B_KEY_DOWN).size(), 1u) << "other keys travel on to the window";

  // Tab moves the focus to the second button, so this Enter adds a kOther message and the kSave
  // count stays at 2.
  kit::HeadlessDisplay::PressKey(B_TAB);
  kit::HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(WaitFor(kOther, 1).size(), 1u);
  EXPECT_EQ(log->WithCode(kSave).size(), 2u);
}

TEST_F(ButtonTest, DisabledButtonIgnoresClicksAndKeys)
{
  WithLock([&] {
    button->MakeFocus(true);
    button->SetEnabled(false);
    EXPECT_FALSE(button->IsFocus());
    EXPECT_EQ(button->Flags() & B_NAVIGABLE, 0u);
  });
  kit::HeadlessDisplay::Click(Middle(button));
  kit::HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(log->WithCode(kSave).empty());

  WithLock([&] {
    button->SetEnabled(true);
    EXPECT_NE(button->Flags() & B_NAVIGABLE, 0u);
  });
  kit::HeadlessDisplay::Click(Middle(button));
  ASSERT_TRUE(Idle());
  // One message in total: the click made while the button was disabled was dropped, not held back
  // until now.
  EXPECT_EQ(WaitFor(kSave, 1).size(), 1u);
}

TEST_F(ButtonTest, LooksRaisedWithTheLabelInTheMiddle)
{
  const BRect frame = ScreenFrame(button);
  rgb_color topLeft = kit::HeadlessDisplay::Pixel(int32(frame.left) + 1, int32(frame.top) + 5);
  rgb_color bottomRight = kit::HeadlessDisplay::Pixel(int32(frame.right) - 1, int32(frame.bottom) - 5);
  EXPECT_GT(topLeft.red + topLeft.green + topLeft.blue, bottomRight.red + bottomRight.green + bottomRight.blue)
    << "light upper-left edge, dark lower-right edge";

  // The label's pixels lie around the middle, left and right alike.
  rgb_color face = kit::HeadlessDisplay::Pixel(int32(frame.left) + 5, int32(frame.top) + 5);
  // Width() is right minus left, here 199 for 200 pixels, so half is 100. The halves then cover
  // columns 3 to 99 and 100 to 196, 97 each, without the raised edges.
  float half = (frame.Width() + 1) / 2;
  BRect leftHalf(frame.left + 3, frame.top + 3, frame.left + half - 1, frame.bottom - 3);
  BRect rightHalf(frame.left + half, frame.top + 3, frame.right - 3, frame.bottom - 3);
  int32 left = kit::HeadlessDisplay::CountPixelsNot(leftHalf, face);
  int32 right = kit::HeadlessDisplay::CountPixelsNot(rightHalf, face);
  EXPECT_GT(left, 20);
  EXPECT_GT(right, 20);
  // Passes while neither half has twice the pixels of the other: 120 and 180 differ by 60, below
  // 100.
  EXPECT_LT(std::abs(left - right), (left + right) / 3);
}

TEST(ButtonSizeTest, PreferredHeightFollowsTheFont)
{
  BButton button(BRect(0, 0, 99, 9), "b", "Ok", nullptr);
  float width = 0, small = 0;
  button.GetPreferredSize(&width, &small);
  EXPECT_GT(width, be_plain_font->StringWidth("Ok"));
  BFont big;
  big.SetSize(30);
  button.SetFont(&big);
  float bigWidth = 0, bigHeight = 0;
  button.GetPreferredSize(&bigWidth, &bigHeight);
  font_height fh;
  big.GetHeight(&fh);
  EXPECT_GT(bigHeight, std::ceil(fh.ascent + fh.descent));
  EXPECT_GT(bigHeight, small * 2);
  EXPECT_GT(bigWidth, width * 2);
}

}  // namespace
