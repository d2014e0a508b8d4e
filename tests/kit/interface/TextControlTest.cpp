// Tests of text controls: their messages, focus and tabbing, the disabled state, the divider and look.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kit/app/Message.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/OS.h"
#include "tests/support/ControlWindow.h"

namespace {

// Drives two labelled text fields in a shown window by typing, keys and clicks, and checks their
// messages, focus and colours. SetUp focuses the first field, so typing goes there until a test
// moves the focus. Input is followed by Idle() before state or pixels are read, and state is read
// under the window's lock. Messages are told apart by kInvoked for Enter and kModified for changed
// text. The divider tests check the layout of controls that have no window.
constexpr uint32 kInvoked = FourCC("ivkd");
constexpr uint32 kModified = FourCC("mdfd");

class TextControlTest : public ControlWindowTest {
protected:
  void SetUp() override
  {
    control = new BTextControl(BRect(10, 10, 309, 40), "name", "Barcode: ", "", new BMessage(kInvoked));
    control->SetModificationMessage(new BMessage(kModified));
    // This control has no invocation message; its text of four characters is what the focus test
    // expects to be selected.
    other = new BTextControl(BRect(10, 60, 309, 90), "other", "Preis", "0.00", nullptr);
    window->AddChild(control);
    window->AddChild(other);
    // The control passes the focus on to its inner text view, which is what CurrentFocus() then
    // returns.
    control->MakeFocus(true);
    ShowWindow();
  }

  std::string Text(BTextControl* c)
  {
    WindowLocker lock(window);
    return c->Text();
  }

  BTextControl* control;
  BTextControl* other;
};

TEST_F(TextControlTest, EveryChangeSendsTheModificationMessageWithItsSource)
{
  // The second character takes two bytes in UTF-8 but is one keystroke, so it must send one
  // message, and one backspace removes it whole.
  kit::HeadlessDisplay::TypeText("Kä");
  kit::HeadlessDisplay::PressKey(B_BACKSPACE);
  ASSERT_TRUE(Idle());
  WithLock([&] { control->SetText("4012"); });
  ASSERT_TRUE(Idle());
  WithLock([&] { control->SetText("4012"); });  // unchanged: no message
  // The inserted digit lands after the text that SetText put in, which gives 40129. A change made
  // in the inner text view must be reported like one made through the control.
  WithLock([&] { control->TextView()->Insert("9"); });
  ASSERT_TRUE(Idle());

  std::vector<BMessage> modified = WaitFor(kModified, 5);
  ASSERT_EQ(modified.size(), 5u) << "typing K, typing ä, backspace, SetText, Insert";
  // The source has to be the control, even for changes that were made in its text view.
  for (const BMessage& m : modified) {
    EXPECT_EQ(m.GetPointer("source"), control);
    int64 when = 0;
    EXPECT_EQ(m.FindInt64("when", &when), B_OK);
  }
  EXPECT_EQ(Text(control), "40129");
  EXPECT_TRUE(log->WithCode(kInvoked).empty()) << "a change is no invocation";
}

TEST_F(TextControlTest, EnterInvokesWithWhenAndSourceAndTypesNothing)
{
  kit::HeadlessDisplay::TypeText("4012");
  ASSERT_TRUE(Idle());
  // The clock is read after the typing has settled, so the message's time must lie between here
  // and the check below.
  const bigtime_t before = system_time();
  kit::HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(Idle());
  std::vector<BMessage> invoked = WaitFor(kInvoked, 1);
  ASSERT_EQ(invoked.size(), 1u);
  EXPECT_EQ(invoked[0].GetPointer("source"), control);
  int64 when = 0;
  ASSERT_EQ(invoked[0].FindInt64("when", &when), B_OK);
  EXPECT_GE(when, before);
  EXPECT_LE(when, system_time());
  // Enter must not add a line break to the text.
  EXPECT_EQ(Text(control), "4012");
  EXPECT_TRUE(log->WithCode(B_KEY_DOWN).empty()) << "the control took the Enter key";
}

TEST_F(TextControlTest, InvocationGoesToAnExplicitTarget)
{
  // The log is shared with the looper, so it can still be read when the looper is gone.
  auto targetLog = std::make_shared<MessageLog>();
  auto* target = new RecordingLooper(targetLog);
  target->Run();
  WithLock([&] { control->SetTarget(target); });
  kit::HeadlessDisplay::PressKey(B_ENTER);
  // The target runs in its own thread, so the test waits for its log to fill, with a limit of ten
  // seconds.
  ASSERT_TRUE(targetLog->WaitForCount(1, std::chrono::seconds(10)));
  EXPECT_EQ(targetLog->Messages()[0].what, kInvoked);
  ASSERT_TRUE(Idle());
  // The message must go to the new target instead of the window, not to both.
  EXPECT_TRUE(log->WithCode(kInvoked).empty());
  // A looper must be locked to quit, and Quit() deletes it, so there is no delete here.
  target->Lock();
  target->Quit();
}

TEST_F(TextControlTest, FocusGoesIntoTheFieldAndSelectsItsText)
{
  WithLock([&] {
    EXPECT_EQ(window->CurrentFocus(), control->TextView());
    other->MakeFocus(true);
    EXPECT_EQ(window->CurrentFocus(), other->TextView());
    int32 from, to;
    other->TextView()->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    // The selection runs from 0 to 4, the whole of "0.00". The typing that follows therefore
    // replaces the text instead of adding to it.
    EXPECT_EQ(to, 4);
  });
  kit::HeadlessDisplay::TypeText("2,5");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Text(other), "2,5") << "typing replaced the selected text";
}

TEST_F(TextControlTest, TabMovesBetweenFieldsAndSkipsADisabledOne)
{
  kit::HeadlessDisplay::PressKey(B_TAB);
  ASSERT_TRUE(Idle());
  WithLock([&] { EXPECT_EQ(window->CurrentFocus(), other->TextView()); });
  kit::HeadlessDisplay::PressKey(B_TAB, B_SHIFT_KEY);
  ASSERT_TRUE(Idle());
  WithLock([&] {
    EXPECT_EQ(window->CurrentFocus(), control->TextView());
    // With the second field disabled, only the first can take the focus, so the next Tab has to
    // end where it began.
    other->SetEnabled(false);
  });
  kit::HeadlessDisplay::PressKey(B_TAB);
  ASSERT_TRUE(Idle());
  WithLock([&] { EXPECT_EQ(window->CurrentFocus(), control->TextView()); });
}

TEST_F(TextControlTest, DisabledControlTakesNoTypingAndNoFocus)
{
  WithLock([&] {
    control->SetEnabled(false);
    EXPECT_EQ(window->CurrentFocus(), nullptr) << "disabling gives up the focus";
    control->MakeFocus(true);
    EXPECT_EQ(window->CurrentFocus(), nullptr);
    // Focusing the inner text view directly must be refused too, or typing could get past the
    // disabled control.
    control->TextView()->MakeFocus(true);
    EXPECT_EQ(window->CurrentFocus(), nullptr);
    EXPECT_FALSE(control->TextView()->IsEditable());
  });
  // A click, typing and Enter are the three ways a user could reach the field; none may change the
  // text or send a message.
  kit::HeadlessDisplay::Click(Middle(control->TextView()));
  kit::HeadlessDisplay::TypeText("12");
  kit::HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Text(control), "");
  EXPECT_TRUE(log->WithCode(kModified).empty());
  EXPECT_TRUE(log->WithCode(kInvoked).empty());

  WithLock([&] {
    control->SetEnabled(true);
    // The test asks for the focus again, because disabling the control gave it up.
    control->MakeFocus(true);
    EXPECT_EQ(window->CurrentFocus(), control->TextView());
  });
  kit::HeadlessDisplay::TypeText("12");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Text(control), "12");
}

TEST_F(TextControlTest, DisabledFieldIsGreyed)
{
  const BRect field = ScreenFrame(other->TextView());
  // Three pixels in from the corner is inside the frame lines, so the sample shows the field's
  // background.
  const BPoint inside(field.right - 3, field.top + 3);  // right of the text
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(inside), make_color(255, 255, 255));
  WithLock([&] { other->SetEnabled(false); });
  ASSERT_TRUE(Idle());
  rgb_color grey = kit::HeadlessDisplay::Pixel(inside);
  EXPECT_NE(grey, make_color(255, 255, 255));
  // Equal red, green and blue make a grey without fixing its exact shade.
  EXPECT_EQ(grey.red, grey.green);
  EXPECT_EQ(grey.green, grey.blue);
}

TEST_F(TextControlTest, ClickOnAFieldFocusesIt)
{
  kit::HeadlessDisplay::Click(Middle(other->TextView()));
  ASSERT_TRUE(Idle());
  WithLock([&] { EXPECT_EQ(window->CurrentFocus(), other->TextView()); });
}

TEST_F(TextControlTest, FieldIsAWhiteBoxWithADarkFrameHighlightedWhenFocused)
{
  // The field's box is the text view's frame grown by the two frame lines.
  const BRect focused = ScreenFrame(control->TextView()).InsetByCopy(-2, -2);
  const BRect plain = ScreenFrame(other->TextView()).InsetByCopy(-2, -2);
  // The right edge at half height is sampled, far from the label on the left.
  const BPoint plainEdge(plain.right, (plain.top + plain.bottom) / 2);
  const BPoint focusedEdge(focused.right, (focused.top + focused.bottom) / 2);
  rgb_color edge = kit::HeadlessDisplay::Pixel(plainEdge);
  // The sum stays below three times 128, so the colour is on average darker than middle grey.
  EXPECT_LT(edge.red + edge.green + edge.blue, 3 * 128) << "dark frame";
  // Without the focus the frame is one dark line, and the next pixel inwards is already white.
  // With the focus both lines have the navigation colour, as checked below.
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(plain.right - 1, int32(plainEdge.y)), make_color(255, 255, 255));
  rgb_color navigation = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
  navigation.alpha = 255;
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(focusedEdge), navigation);
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(focused.right - 1, int32(focusedEdge.y)), navigation);

  // Moving the focus must redraw both fields, one to gain the highlight and the other to lose it.
  kit::HeadlessDisplay::PressKey(B_TAB);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(plainEdge), navigation);
  edge = kit::HeadlessDisplay::Pixel(focusedEdge);
  EXPECT_LT(edge.red + edge.green + edge.blue, 3 * 128) << "the old focus lost its highlight";
}

TEST_F(TextControlTest, LabelIsDrawnLeftOfTheDivider)
{
  const BRect frame = ScreenFrame(control);
  float divider = 0;
  WithLock([&] { divider = control->Divider(); });
  // The label has the columns from 0 to one before the divider, so the field's own pixels are not
  // counted.
  const BRect label(frame.left, frame.top, frame.left + divider - 1, frame.bottom);
  rgb_color background = ui_color(B_PANEL_BACKGROUND_COLOR);
  background.alpha = 255;
  EXPECT_GT(kit::HeadlessDisplay::CountPixelsNot(label, background), 20);
}

// --- Without a window ---

TEST(TextControlDividerTest, DefaultFollowsTheLabelUntilSet)
{
  BTextControl control(BRect(0, 0, 299, 30), "name", "Produkt Name", "", nullptr);
  const float width = be_plain_font->StringWidth("Produkt Name");
  EXPECT_GT(control.Divider(), width);
  // The divider leaves a small gap after the label, at most 8 pixels beyond the rounded width.
  EXPECT_LE(control.Divider(), std::ceil(width) + 8);

  BFont big;
  big.SetSize(30);
  // No divider has been set yet, so a new font moves it to fit the wider label.
  control.SetFont(&big);
  EXPECT_GT(control.Divider(), big.StringWidth("Produkt Name"));
  EXPECT_LE(control.Divider(), std::ceil(big.StringWidth("Produkt Name")) + 10);

  control.SetDivider(95);
  EXPECT_EQ(control.Divider(), 95);
  // The field's frame takes two pixels from the divider on, so the text view starts at 95 + 2.
  EXPECT_EQ(control.TextView()->Frame().left, 97) << "the field starts at the divider, inside its frame";
  control.SetFont(be_plain_font);
  EXPECT_EQ(control.Divider(), 95) << "a divider that was set stays";

  // Without a label the field may use the whole width.
  BTextControl unlabelled(BRect(0, 0, 299, 30), "name", nullptr, "", nullptr);
  EXPECT_EQ(unlabelled.Divider(), 0);
}

TEST(TextControlDividerTest, FieldFollowsTheControlsSize)
{
  BTextControl control(BRect(0, 0, 499, 10), "name", "Barcode: ", "", nullptr);
  control.ResizeTo(299, 40);
  BRect field = control.TextView()->Frame();
  // The two frame lines are taken off the control's edges: 299 - 2 is 297 and 40 - 2 is 38.
  EXPECT_EQ(field.right, 297);
  EXPECT_EQ(field.bottom, 38);
  EXPECT_EQ(field.left, control.Divider() + 2);
}

TEST(TextControlDividerTest, PreferredHeightFollowsTheLargerFont)
{
  BTextControl control(BRect(0, 0, 299, 10), "name", "Barcode: ", "", nullptr);
  float width = 0, small = 0;
  control.GetPreferredSize(&width, &small);
  EXPECT_EQ(width, 299) << "the width stays";

  BFont big;
  big.SetSize(30);
  font_height fh;
  big.GetHeight(&fh);
  const float bigLine = std::ceil(fh.ascent + fh.descent + fh.leading);

  // Only the field's font is large here. Further down the fonts are swapped, and the same height
  // must result, so the larger of the two decides.
  control.TextView()->SetFontAndColor(&big);
  float textBig = 0;
  // A caller that needs only the height may pass null for the width.
  control.GetPreferredSize(nullptr, &textBig);
  EXPECT_GE(textBig, bigLine);
  EXPECT_LE(textBig, bigLine + 12);

  control.TextView()->SetFontAndColor(be_plain_font);
  control.SetFont(&big);
  float labelBig = 0;
  control.GetPreferredSize(nullptr, &labelBig);
  EXPECT_EQ(labelBig, textBig) << "the label's font counts the same";
  EXPECT_GT(textBig, small + 10);

  control.ResizeToPreferred();
  EXPECT_EQ(control.Bounds().Height(), labelBig);
  // Height() is one less than the number of rows. The field may be up to 4 pixels shorter than the
  // full line.
  EXPECT_GE(control.TextView()->Bounds().Height() + 1, bigLine - 4);
}

}  // namespace
