// Tests of the manual barcode window: its place, its field, Enter and Escape, and scanner keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Font.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "tests/support/ControlWindow.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/Watchdog.h"
#include "ui/Layout.h"
#include "ui/ManualBCInputWindow.h"
#include "ui/Theme.h"

using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

// A full-screen window standing in for the main window, and the entry window above it, opened
// as the main window opens it.
class ManualBCInputWindowTest : public ::testing::Test {
protected:
  // The in-class initialisers run before this body, so the display, the watchdog and the log
  // already exist when the first window is made.
  ManualBCInputWindowTest()
  {
    target = new RecordingWindow(BRect(0, 0, 1023, 767), log);
    targetMessenger = BMessenger(target);
    target->Show();
    entry = new ManualBCInputWindow(BRect(300, 200, 800, 300), "Barcode Eingabe", target);
    entryMessenger = BMessenger(entry);
    entry->Show();
    // Waiting here lets both windows finish opening, so keys a test sends straight away find the
    // entry window active. EXPECT is used because the fatal ASSERT macros cannot be used in a
    // constructor.
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
  }
  ~ManualBCInputWindowTest() override
  {
    // A window that closed itself during the test has already been deleted, and then LockTarget
    // fails and the stale pointer is left alone. Quit needs the window locked and deletes it, so
    // there is neither an Unlock nor a delete afterwards.
    if (entryMessenger.LockTarget())
      entry->Quit();
    if (targetMessenger.LockTarget())
      target->Quit();
  }

  // Lets pending input settle, then checks the display and the messenger against each other: a
  // window hidden but still running, or gone but still listed, fails the test. The entry pointer
  // is only compared, never dereferenced, so this also works after the window is deleted.
  bool EntryOpen()
  {
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
    const std::vector<BWindow*> shown = HeadlessDisplay::WindowsFrontToBack();
    const bool onScreen = std::find(shown.begin(), shown.end(), entry) != shown.end();
    EXPECT_EQ(onScreen, entryMessenger.IsValid());
    return entryMessenger.IsValid();
  }

  // The text belongs to the window's thread, so it is copied under the window's lock. A closed
  // window yields "<gone>", which no test types, so it can't pass for an empty field.
  std::string FieldText()
  {
    if (!entryMessenger.LockTarget())
      return "<gone>";
    std::string text = entry->BarcodeControl()->Text();
    entry->Unlock();
    return text;
  }

  // Everything that reached the stand-in main window, apart from the kit's own messages.
  std::vector<BMessage> Received()
  {
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
    std::vector<BMessage> mine;
    // A four-character code keeps its first character in the top byte, so the shift by 24 selects
    // the codes that begin with '&'.
    for (const BMessage& m : log->Messages())
      if ((m.what >> 24) == '&')
        mine.push_back(m);
    return mine;
  }

  // Declared first so that it is destroyed last, after the destructor body has quit the windows
  // that are shown on it.
  kit::HeadlessDisplayScope display{1024, 768};
  Watchdog watchdog{30s, "manual entry test"};
  std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
  // Both windows delete themselves on Quit, so these raw pointers can go stale; the messengers
  // below tell whether a window still exists.
  RecordingWindow* target;
  ManualBCInputWindow* entry;
  BMessenger entryMessenger;
  BMessenger targetMessenger;
};

TEST_F(ManualBCInputWindowTest, StandsCentredOnTheScreenFloatingAboveTheMainWindow)
{
  ASSERT_TRUE(entryMessenger.LockTarget());
  const BRect frame = entry->Frame();
  // Only the size of the requested frame survives, 500 by 100. Centring in the screen's 0 to 1023
  // by 0 to 767 gives (1023 - 500) / 2 = 261.5 and (767 - 100) / 2 = 333.5, not the requested 300
  // and 200.
  EXPECT_FLOAT_EQ(frame.left, 261.5f);
  EXPECT_FLOAT_EQ(frame.top, 333.5f);
  EXPECT_FLOAT_EQ(frame.Width(), 500);
  EXPECT_FLOAT_EQ(frame.Height(), 100);
  EXPECT_STREQ(entry->Title(), "Barcode Eingabe");
  EXPECT_EQ(entry->Look(), B_BORDERED_WINDOW_LOOK);
  EXPECT_EQ(entry->Feel(), B_FLOATING_APP_WINDOW_FEEL);
  EXPECT_TRUE(entry->Flags() & B_NOT_MOVABLE);
  entry->Unlock();

  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), entry);
  const std::vector<BWindow*> shown = HeadlessDisplay::WindowsFrontToBack();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], entry);
}

TEST_F(ManualBCInputWindowTest, HoldsOneLabelledFieldWithTheFocusInTheLayoutsMiddle)
{
  ASSERT_TRUE(entryMessenger.LockTarget());
  BTextControl* control = entry->BarcodeControl();
  EXPECT_STREQ(control->Name(), "name");
  EXPECT_STREQ(control->Label(), "Barcode: ");
  EXPECT_STREQ(control->Text(), "");
  ASSERT_NE(control->Message(), nullptr);
  EXPECT_EQ(control->Message()->what, BARCODE_ENTERED);

  BFont font;
  control->GetFont(&font);
  EXPECT_FLOAT_EQ(font.Size(), FONT_SIZE);
  rgb_color color;
  // The label uses the control's font, but the typed text uses that of the inner text view, so the
  // size is checked in both.
  control->TextView()->GetFontAndColor(&font, &color);
  EXPECT_FLOAT_EQ(font.Size(), FONT_SIZE);

  auto* layout = dynamic_cast<Layout*>(control->Parent());
  ASSERT_NE(layout, nullptr);
  EXPECT_STREQ(layout->Name(), "LayoutV");
  EXPECT_EQ(layout->Parent(), nullptr);  // directly in the window
  EXPECT_EQ(layout->Frame(), entry->Bounds());
  EXPECT_TRUE(SameColor(layout->ViewColor(), kViewColor));

  // Full width, its own height for the 30-point font, in the vertical middle.
  float width, height;
  control->GetPreferredSize(&width, &height);
  const BRect frame = control->Frame();
  EXPECT_FLOAT_EQ(frame.left, 0);
  EXPECT_FLOAT_EQ(frame.Width(), 500);
  EXPECT_FLOAT_EQ(frame.Height(), height);
  // The window is 100 high, so its middle is 50; the tolerance of 1 allows for rounding to whole
  // pixels.
  EXPECT_NEAR((frame.top + frame.bottom) / 2, 50, 1);

  // Keyboard focus in a text control rests on its inner text view, not on the control itself.
  EXPECT_EQ(entry->CurrentFocus(), control->TextView());
  entry->Unlock();
}

TEST_F(ManualBCInputWindowTest, EnterSendsTheTypedBarcodeToTheTargetAndCloses)
{
  HeadlessDisplay::TypeText("4012");
  HeadlessDisplay::PressKey(B_ENTER);
  EXPECT_FALSE(EntryOpen());
  std::vector<BMessage> got = Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].what, BARCODE_ENTERED);
  EXPECT_STREQ(got[0].GetString("barcode", "<none>"), "4012");
  // Comparing the whole list of names also catches an extra field, which reading "barcode" alone
  // would miss.
  EXPECT_EQ(got[0].FieldNames(), std::vector<std::string>{"barcode"});
}

TEST_F(ManualBCInputWindowTest, EnterOnAnEmptyFieldSendsAnEmptyBarcode)
{
  HeadlessDisplay::PressKey(B_ENTER);
  EXPECT_FALSE(EntryOpen());
  std::vector<BMessage> got = Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_STREQ(got[0].GetString("barcode", "<none>"), "");
}

TEST_F(ManualBCInputWindowTest, EscapeClosesAndSendsNothing)
{
  HeadlessDisplay::TypeText("4012");
  HeadlessDisplay::PressKey(B_ESCAPE);
  EXPECT_FALSE(EntryOpen());
  EXPECT_TRUE(Received().empty());
}

TEST_F(ManualBCInputWindowTest, ArrowsAndSpaceOnlyEditTheField)
{
  HeadlessDisplay::TypeText("12");
  // The caret moves between 1 and 2, so typing 3 gives "132" and the space "13 2"; the right arrow
  // then passes the 2, and 4 lands at the end: "13 24".
  HeadlessDisplay::PressKey(B_LEFT_ARROW);
  HeadlessDisplay::TypeText("3");
  HeadlessDisplay::PressKey(B_SPACE);
  HeadlessDisplay::PressKey(B_RIGHT_ARROW);
  HeadlessDisplay::TypeText("4");
  EXPECT_TRUE(EntryOpen());
  EXPECT_EQ(FieldText(), "13 24");
  EXPECT_TRUE(Received().empty());

  HeadlessDisplay::PressKey(B_ENTER);
  std::vector<BMessage> got = Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_STREQ(got[0].GetString("barcode", "<none>"), "13 24");
}

TEST_F(ManualBCInputWindowTest, FunctionKeysDoNothing)
{
  HeadlessDisplay::TypeText("7");
  HeadlessDisplay::FunctionKey(2);
  HeadlessDisplay::FunctionKey(9);
  EXPECT_TRUE(EntryOpen());
  EXPECT_EQ(FieldText(), "7");
  EXPECT_TRUE(Received().empty());
}

TEST_F(ManualBCInputWindowTest, ScannerKeysAreTypedIntoTheField)
{
  // The same key frames the digits as prefix and suffix. Neither press may leave a character in
  // the field, and the closing one must not submit as Enter does.
  HeadlessDisplay::UnmappedKeyDown(PRE_POST_FIX);
  HeadlessDisplay::TypeText("4001");
  HeadlessDisplay::UnmappedKeyDown(PRE_POST_FIX);
  EXPECT_TRUE(EntryOpen());
  EXPECT_EQ(FieldText(), "4001");
  EXPECT_TRUE(Received().empty());
}

TEST_F(ManualBCInputWindowTest, OddTextIsSentAsTyped)
{
  // The 300 digits would expose a length limit, the quotes any escaping, and the last words any
  // damage to multi-byte UTF-8.
  const std::string odd = std::string(300, '9') + "\"quoted\" 'x' Grüße €";
  HeadlessDisplay::TypeText(odd.c_str());
  HeadlessDisplay::PressKey(B_ENTER);
  std::vector<BMessage> got = Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::string(got[0].GetString("barcode", "")), odd);
}

TEST_F(ManualBCInputWindowTest, AVanishedTargetStillLetsTheWindowClose)
{
  ASSERT_TRUE(target->Lock());
  // Quit deletes the main window while the entry window still has it as its target. The fixture's
  // destructor then finds targetMessenger's target gone and skips it.
  target->Quit();
  HeadlessDisplay::TypeText("4012");
  HeadlessDisplay::PressKey(B_ENTER);
  EXPECT_FALSE(EntryOpen());
}

}  // namespace
