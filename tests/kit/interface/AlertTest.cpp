// Tests of alerts: answers by click, shortcut and Enter, layout for their font, whole text, modality.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "kit/app/Application.h"
#include "kit/app/Invoker.h"
#include "kit/app/Message.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/TextView.h"
#include "tests/support/ControlWindow.h"
#include "tests/support/TextInk.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr uint32 kAnswer = FourCC("&f9d");
constexpr uint32 kAsk = FourCC("ask?");
constexpr uint32 kAsked = FourCC("askd");
const char kQuestion[] = "Soll das Produkt bis auf weiters aus der Liste entfernt werden?.";

class AlertTest : public ControlWindowTest {
protected:
  void SetUp() override { ShowWindow(); }

  // Waits until the alert is the window that gets the keys; never waits for other windows.
  static bool WaitUntilActive(BAlert* alert)
  {
    // Keys go to the active window, so a key pressed before this holds could land in another
    // window.
    return WaitUntil([alert] { return kit::HeadlessDisplay::ActiveWindow() == alert; });
  }

  // Compares addresses and never follows the pointer, so it also works once the alert has been
  // deleted.
  static bool WaitUntilGone(BAlert* alert)
  {
    return WaitUntil([alert] {
      const auto windows = kit::HeadlessDisplay::WindowsFrontToBack();
      return std::find(windows.begin(), windows.end(), alert) == windows.end();
    });
  }

  static BPoint ButtonMiddle(BAlert* alert, int32 index)
  {
    // The alert has its own thread; the lock keeps the layout still while the frame is read and is
    // released on return, before the caller clicks.
    WindowLocker lock(alert);
    BRect frame = kit::HeadlessDisplay::ViewFrame(alert->ButtonAt(index));
    return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  }

  BAlert* Question() { return new BAlert("Produkt Entfernen", kQuestion, "Abbrechen", "Ok"); }
};

TEST_F(AlertTest, GoReturnsTheIndexOfTheClickedButton)
{
  // A fresh alert for each index, because an answered one closes itself and cannot be asked again.
  for (int32 index = 0; index < 3; ++index) {
    auto* alert = new BAlert("error", "Einige Felder sind nicht korrekt gefüllt.", "eins", "zwei", "drei");
    // -2 is neither a button's index nor the -1 of an unanswered alert, so it shows that Go() has
    // not returned a value.
    std::atomic<int32> result{-2};
    // This Go() blocks until there is an answer, so it needs a thread of its own while the test
    // does the clicking.
    std::thread asker([&] { result = alert->Go(); });
    ASSERT_TRUE(WaitUntilActive(alert));
    kit::HeadlessDisplay::Click(ButtonMiddle(alert, index));
    // After the join the result is final and the captured locals are no longer in use by the other
    // thread.
    asker.join();
    EXPECT_EQ(result, index);
    EXPECT_TRUE(WaitUntilGone(alert)) << "the alert closes itself";
  }
}

TEST_F(AlertTest, GoWithAnInvokerSendsWhichAndDoesNotKeepTheInvoker)
{
  BAlert* alert = Question();
  auto* invoker = new BInvoker(new BMessage(kAnswer), window);
  EXPECT_EQ(alert->Go(invoker), B_OK);
  // Deleted before the click on purpose: the answer can arrive only if Go() kept what it needs
  // from the invoker and not the pointer to it.
  delete invoker;  // the editor may close (and delete its invoker) while the question is open
  ASSERT_TRUE(WaitUntilActive(alert));
  kit::HeadlessDisplay::Click(ButtonMiddle(alert, 1));
  std::vector<BMessage> answers = WaitFor(kAnswer, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].GetInt32("which", -1), 1);
  EXPECT_TRUE(WaitUntilGone(alert));
}

// One row of the key test: where the shortcuts go, which key is pressed and which button index
// must come back. In Question() index 0 is "Abbrechen" and index 1 is "Ok".
struct KeyCase {
  const char* name;
  int32 escapeShortcutOn;  // button with B_ESCAPE, −1 none
  int32 spaceShortcutOn;   // button with B_SPACE, −1 none
  uint8 key;
  int32 expected;  // −1: the key presses nothing
};

const KeyCase kKeyCases[] = {
  {"escape with its shortcut presses Abbrechen", 0, 1, B_ESCAPE, 0},
  {"space with its shortcut presses Ok", 0, 1, B_SPACE, 1},
  {"enter presses the default button", 0, 1, B_ENTER, 1},
  {"escape without a shortcut presses nothing", -1, -1, B_ESCAPE, -1},
  {"a shortcut wins over the default button", 0, -1, B_ENTER, 1},
};

TEST_F(AlertTest, ShortcutsAndEnter)
{
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    // Drops the answers of the rows before, so that the counts below concern this row alone.
    log->Clear();
    BAlert* alert = Question();
    if (c.escapeShortcutOn >= 0)
      alert->SetShortcut(c.escapeShortcutOn, B_ESCAPE);
    if (c.spaceShortcutOn >= 0)
      alert->SetShortcut(c.spaceShortcutOn, B_SPACE);
    // Lives on the stack until the end of the round, longer than the alert, whose closing is
    // awaited below.
    BInvoker invoker(new BMessage(kAnswer), window);
    alert->Go(&invoker);
    ASSERT_TRUE(WaitUntilActive(alert));
    kit::HeadlessDisplay::PressKey(c.key);
    // That nothing was sent can be checked only after the display has gone idle; earlier, an
    // answer might still be on its way. The alert is then still open, so Enter closes it through
    // button 1 and the next row starts without it.
    if (c.expected < 0) {
      ASSERT_TRUE(Idle());
      EXPECT_TRUE(log->WithCode(kAnswer).empty());
      EXPECT_EQ(kit::HeadlessDisplay::ActiveWindow(), alert) << "the alert is still open";
      kit::HeadlessDisplay::PressKey(B_ENTER);
      std::vector<BMessage> answers = WaitFor(kAnswer, 1);
      ASSERT_EQ(answers.size(), 1u);
      EXPECT_EQ(answers[0].GetInt32("which", -1), 1);
    } else {
      std::vector<BMessage> answers = WaitFor(kAnswer, 1);
      ASSERT_EQ(answers.size(), 1u);
      EXPECT_EQ(answers[0].GetInt32("which", -1), c.expected);
    }
    ASSERT_TRUE(WaitUntilGone(alert));
    // Idle once more before counting, so that a second answer sent late would be in the log and
    // fail the check.
    ASSERT_TRUE(Idle());
    EXPECT_EQ(log->WithCode(kAnswer).size(), 1u) << "one answer only";
  }
}

TEST_F(AlertTest, IsLaidOutForTheFontOfItsTextView)
{
  // Two alerts with the same text and buttons, so a difference in size can come only from the
  // font, which is set before Go() shows the alert.
  BAlert* plain = Question();
  BAlert* large = Question();
  BFont font;
  font.SetSize(30);
  large->TextView()->SetFontAndColor(&font, B_FONT_ALL);
  BInvoker invoker(new BMessage(kAnswer), window);
  // Shown in this order, the large alert ends up active on top of the plain one; the keys at the
  // end rely on that.
  plain->Go(&invoker);
  large->Go(&invoker);
  ASSERT_TRUE(WaitUntilActive(large));
  ASSERT_TRUE(Idle());
  {
    // The alerts are separate windows with separate locks, and both frames are compared below, so
    // both are held for the whole block. They are released before the keys are sent, as the alerts
    // must be able to handle them.
    WindowLocker lockPlain(plain);
    WindowLocker lockLarge(large);
    BFont textFont;
    large->TextView()->GetFontAndColor(&textFont, nullptr);
    EXPECT_EQ(textFont.Size(), 30);
    const BRect small = plain->Frame();
    const BRect big = large->Frame();
    // The text wraps at a limited width, so the larger font shows mainly in the height; the width
    // merely must not shrink.
    EXPECT_GT(big.Height(), small.Height() * 1.5);
    EXPECT_GE(big.Width(), small.Width());
    EXPECT_LE(big.Width(), 600) << "wrapped to stay within the screen";
    EXPECT_GE(large->TextView()->CountLines(), 2);

    for (const BRect& frame : {small, big}) {
      // The screen is 800 by 600 with edges 0 to 799 and 0 to 599, so its middle is (399.5,
      // 299.5). One pixel of tolerance leaves room for rounding to whole pixels.
      EXPECT_NEAR((frame.left + frame.right) / 2, 399.5, 1) << "centred on the screen";
      EXPECT_NEAR((frame.top + frame.bottom) / 2, 299.5, 1);
    }
    // The text fits in the window; the buttons stand in order at the bottom right.
    const BRect bounds = large->Bounds();
    EXPECT_TRUE(bounds.Contains(large->TextView()->Frame()));
    const BRect cancel = large->ButtonAt(0)->Frame();
    const BRect ok = large->ButtonAt(1)->Frame();
    // Abbrechen stands left of Ok, and Ok lies within 30 pixels of the right and bottom edges and
    // wholly below the text.
    EXPECT_LT(cancel.right, ok.left);
    EXPECT_GT(ok.right, bounds.right - 30);
    EXPECT_GT(ok.bottom, bounds.bottom - 30);
    EXPECT_GT(ok.top, large->TextView()->Frame().bottom);
    EXPECT_TRUE(large->ButtonAt(1)->IsDefault());
  }
  // Enter goes to the active alert. The large one closes first, which makes the plain one active,
  // and the second Enter answers that: two alerts, two messages.
  kit::HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(WaitUntilGone(large));
  ASSERT_TRUE(WaitUntilActive(plain));
  kit::HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(WaitUntilGone(plain));
  EXPECT_EQ(WaitFor(kAnswer, 2).size(), 2u);
}

// The whole text is on the screen, in the text view's font, whatever its size: every line's
// glyphs inside the text's rectangle, nothing scrolled out of sight.
TEST_F(AlertTest, DrawsItsWholeTextAtAnySize)
{
  const char* longText =
    "Soll das Produkt bis auf weiters aus der Liste entfernt werden?. Ein zweiter Satz, damit der Text "
    "auch bei kleiner Schrift auf mehrere Zeilen umbricht, und noch ein dritter, weil es geht.";
  struct SizeCase {
    const char* text;
    float size;
    // Decides which way the shown size is compared: equal to the size asked for, or smaller
    // because the alert shrank the font to fit.
    bool keepsTheFont;  // false: too large for the screen even at its whole width
  };
  // The texts are chosen to need at least two lines at their size. The sizes 12, 30 and 48 must be
  // kept, while 200 has to come back smaller.
  const SizeCase cases[] = {
    {longText, 12, true}, {longText, 30, true}, {kQuestion, 48, true}, {longText, 200, false}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.size);
    BAlert* alert = new BAlert("Produkt Entfernen", c.text, "Abbrechen", "Ok");
    BFont font;
    font.SetSize(c.size);
    alert->TextView()->SetFontAndColor(&font, B_FONT_ALL);
    BInvoker invoker(new BMessage(kAnswer), window);
    alert->Go(&invoker);
    ASSERT_TRUE(WaitUntilActive(alert));
    ASSERT_TRUE(Idle());
    {
      WindowLocker lock(alert);
      BTextView* text = alert->TextView();
      BFont shown;
      // Reads the font back after the alert is shown, since that is when an oversized one has been
      // reduced.
      text->GetFontAndColor(&shown, nullptr);
      if (c.keepsTheFont)
        EXPECT_EQ(shown.Size(), c.size);
      else
        EXPECT_LT(shown.Size(), c.size);
      EXPECT_GE(text->CountLines(), 2);
      // A top of 0 means the view shows its text from the first line, so no line is hidden above.
      EXPECT_EQ(text->Bounds().top, 0) << "not scrolled";
      EXPECT_TRUE(alert->Bounds().Contains(text->Frame()));
      EXPECT_TRUE(kit::HeadlessDisplay::ViewFrame(text).Intersects(BRect(0, 0, 799, 599)));
      EXPECT_TRUE(BRect(0, 0, 799, 599).Contains(alert->Frame())) << "the alert fits the screen";
      // The two counts bracket the ink that a complete drawing leaves. A clipped or missing line
      // would push the pixel count below the strong count, and stray drawing would push it above
      // the other.
      const GlyphCount glyphs = TextViewGlyphs(text);
      const int32 ink = InkPixels(kit::HeadlessDisplay::ViewFrame(text), text->ViewColor());
      EXPECT_GE(ink, glyphs.strong) << "every glyph of every line is drawn";
      EXPECT_LE(ink, glyphs.any);
      // Without a floor, a view with no glyphs at all would pass the two checks above as 0 >= 0
      // and 0 <= 0.
      EXPECT_GT(glyphs.strong, 100);
    }
    kit::HeadlessDisplay::PressKey(B_ENTER);
    ASSERT_TRUE(WaitUntilGone(alert));
    ASSERT_TRUE(Idle());
  }
}

TEST_F(AlertTest, FloatingAlertStaysOnTopAndAnswers)
{
  BAlert* alert = Question();
  alert->SetShortcut(0, B_ESCAPE);
  alert->SetShortcut(1, B_SPACE);
  alert->SetFeel(B_FLOATING_APP_WINDOW_FEEL);
  // Pins the number behind the constant, so a reordering of the enum fails here.
  EXPECT_EQ(int(alert->Feel()), 4);
  BInvoker invoker(new BMessage(kAnswer), window);
  alert->Go(&invoker);
  ASSERT_TRUE(WaitUntilActive(alert));
  // Activating the normal window tries to bring it forward; the front of the list must still be
  // the alert.
  window->Activate();
  ASSERT_TRUE(Idle());
  std::vector<BWindow*> windows = kit::HeadlessDisplay::WindowsFrontToBack();
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(windows.front(), alert) << "a floating window stays above a normal one";
  // The window was activated in between, so the alert is made active again before the key, or the
  // space would go elsewhere.
  alert->Activate();
  ASSERT_TRUE(WaitUntilActive(alert));
  kit::HeadlessDisplay::PressKey(B_SPACE);
  std::vector<BMessage> answers = WaitFor(kAnswer, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].GetInt32("which", -1), 1);
  EXPECT_TRUE(WaitUntilGone(alert));
}

TEST_F(AlertTest, AlertClosedWithoutAnAnswerGivesMinusOne)
{
  BAlert* alert = Question();
  // The start value differs from the expected -1, so the check cannot pass on a result that was
  // never written.
  std::atomic<int32> result{-2};
  std::thread asker([&] { result = alert->Go(); });
  ASSERT_TRUE(WaitUntilActive(alert));
  // A quit request closes the alert with no button pressed, and that also has to release the
  // blocked Go().
  alert->PostMessage(B_QUIT_REQUESTED);
  asker.join();
  EXPECT_EQ(result, -1);
}

// A window whose handler asks synchronously, as the product editor does on an incomplete form.
class AskingWindow : public BWindow {
public:
  explicit AskingWindow(std::shared_ptr<MessageLog> log)
    : BWindow(BRect(0, 0, 99, 99), "asking", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0), fLog(std::move(log))
  {
  }
  // Runs in the window's own thread and stays inside Go() until the alert is answered or closed,
  // so this window handles no other message meanwhile. Whatever Go() returns is logged as "which"
  // under kAsked.
  void MessageReceived(BMessage* message) override
  {
    if (message->what != kAsk) {
      BWindow::MessageReceived(message);
      return;
    }
    auto* alert = new BAlert("error", "Einige Felder sind nicht korrekt gefüllt.", "ok");
    alert->SetShortcut(0, B_ESCAPE);
    // Published before Go(), which blocks: stored afterwards, the test would never get the pointer
    // while the alert is open. From Go() on, the handler uses its return value and not the alert.
    asked.store(alert);
    BMessage answer(kAsked);
    answer.AddInt32("which", alert->Go());
    fLog->Add(answer);
  }
  // Null until the question is put; written by the window's thread and read by the test's, hence
  // atomic.
  std::atomic<BAlert*> asked{nullptr};

private:
  std::shared_ptr<MessageLog> fLog;
};

TEST_F(AlertTest, GoFromAWindowsThreadBlocksOnlyThatWindow)
{
  auto* asking = new AskingWindow(log);
  asking->Show();
  asking->PostMessage(kAsk);
  ASSERT_TRUE(WaitUntil([&] { return asking->asked.load() != nullptr; }));
  BAlert* alert = asking->asked.load();
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(WaitUntilActive(alert));
  // The other window keeps working meanwhile.
  window->PostMessage(kAnswer);
  EXPECT_EQ(WaitFor(kAnswer, 1).size(), 1u);
  // Escape is the shortcut of button 0, so Go() returns 0 in the window's thread and the handler
  // goes on to log it.
  kit::HeadlessDisplay::PressKey(B_ESCAPE);
  std::vector<BMessage> answers = WaitFor(kAsked, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].GetInt32("which", -2), 0);
  asking->Lock();
  asking->Quit();
}

// An application whose loop runs on a thread of its own, as the till's does, so that a test can
// ask it to quit and see whether the quit ends.
class ApplicationOnItsThread {
public:
  ApplicationOnItsThread()
    : fApp(std::make_unique<BApplication>("application/x-vnd.ladora-alert-test")), fLoop([this] {
        fApp->Run();
        fEnded = true;
      })
  {
  }
  ~ApplicationOnItsThread()
  {
    if (fLoop.joinable()) {
      RequestQuit();
      (void)EndsInTime();
    }
  }
  BApplication& App() { return *fApp; }
  void RequestQuit() { fApp->PostMessage(B_QUIT_REQUESTED); }
  // Waits up to 20 s for the loop to end after the quit request. When it does not, Enter answers
  // the alert that holds it, so that the test can end, and the answer is false.
  bool EndsInTime()
  {
    const bool inTime = WaitUntil([&] { return fEnded.load(); }, std::chrono::seconds(20));
    if (!inTime)
      kit::HeadlessDisplay::PressKey(B_ENTER);
    fLoop.join();
    fApp.reset();
    return inTime;
  }

private:
  std::unique_ptr<BApplication> fApp;
  std::atomic<bool> fEnded{false};
  std::thread fLoop;
};

// Quitting closes the windows while one of them still waits in Go(): the alert is closed, Go()
// returns −1 and the waiting window is closed after it. A quit that waited for the window would
// wait until someone answered the alert, which here nobody does.
TEST_F(AlertTest, QuittingWhileAWindowWaitsInGoEndsCleanly)
{
  ApplicationOnItsThread app;
  auto* asking = new AskingWindow(log);
  const BMessenger askingAlive(asking);
  asking->Show();
  asking->PostMessage(kAsk);
  ASSERT_TRUE(WaitUntil([&] { return asking->asked.load() != nullptr; }));
  BAlert* alert = asking->asked.load();
  const BMessenger alertAlive(alert);
  ASSERT_TRUE(WaitUntilActive(alert));

  app.RequestQuit();
  EXPECT_TRUE(app.EndsInTime()) << "the application's quit waits for the window that waits in Go()";
  std::vector<BMessage> answers = WaitFor(kAsked, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].GetInt32("which", -2), -1);
  EXPECT_FALSE(alertAlive.IsValid());
  EXPECT_FALSE(askingAlive.IsValid());
}

// A window that makes its alert and then waits for the test before it calls Go(): the alert is
// registered but not running yet when the quit chooses what to close first.
class HesitantAskingWindow : public BWindow {
public:
  explicit HesitantAskingWindow(std::shared_ptr<MessageLog> log)
    : BWindow(BRect(0, 0, 99, 99), "hesitant", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0),
      fLog(std::move(log))
  {
  }
  void MessageReceived(BMessage* message) override
  {
    if (message->what != kAsk) {
      BWindow::MessageReceived(message);
      return;
    }
    auto* alert = new BAlert("error", "Einige Felder sind nicht korrekt gefüllt.", "ok");
    made = true;
    goAhead.wait();
    BMessage answer(kAsked);
    answer.AddInt32("which", alert->Go());
    fLog->Add(answer);
  }
  std::atomic<bool> made{false};
  std::shared_future<void> goAhead;

private:
  std::shared_ptr<MessageLog> fLog;
};

// The quit comes while a window is still making its alert: the quit waits for that window, which
// then shows the alert. Nobody is there to answer it, so Go() returns -1 at once and the quit
// ends, instead of both waiting for each other.
TEST_F(AlertTest, QuittingWhileAWindowMakesItsAlertEndsCleanly)
{
  ApplicationOnItsThread app;
  std::promise<void> goAhead;
  auto* asking = new HesitantAskingWindow(log);
  asking->goAhead = goAhead.get_future().share();
  const BMessenger askingAlive(asking);
  asking->Show();
  asking->PostMessage(kAsk);
  const bool made = WaitUntil([&] { return asking->made.load(); });

  app.RequestQuit();
  EXPECT_TRUE(WaitUntil([&] { return app.App().IsClosingWindows(); }));
  goAhead.set_value();  // whatever happened above: the window must not wait for ever
  ASSERT_TRUE(made);
  EXPECT_TRUE(app.EndsInTime()) << "the quit and the window making its alert wait for each other";
  std::vector<BMessage> answers = WaitFor(kAsked, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].GetInt32("which", -2), -1);
  EXPECT_FALSE(askingAlive.IsValid());
}

}  // namespace

namespace {

constexpr uint32 kBehind = FourCC("bhnd");

// A window with a button under the place where an alert does not stand.
class AlertModalityTest : public ControlWindowTest {
protected:
  void SetUp() override
  {
    button = new BButton(BRect(5, 5, 84, 34), "behind", "Verkauf", new BMessage(kBehind));
    window->AddChild(button);
    ShowWindow();
  }

  // Clicks once and twice and turns the wheel behind the alert; counts what reached the window
  // (four without an alert: the double click invokes twice).
  size_t InputThatGotThrough()
  {
    const size_t before = log->WithCode(kBehind).size() + log->WithCode(B_MOUSE_WHEEL_CHANGED).size();
    kit::HeadlessDisplay::Click(Middle(button));
    kit::HeadlessDisplay::DoubleClick(Middle(button));
    kit::HeadlessDisplay::Wheel(BPoint(kWindowLeft + 200, kWindowTop + 250), 1);
    EXPECT_TRUE(Idle());
    return log->WithCode(kBehind).size() + log->WithCode(B_MOUSE_WHEEL_CHANGED).size() - before;
  }

  BButton* button;
};

TEST_F(AlertModalityTest, NoClickOrWheelReachesAWindowBehindAnyKindOfAlert)
{
  ASSERT_EQ(InputThatGotThrough(), 4u) << "without an alert the window takes the clicks and the wheel";
  enum class Kind { kModalWithInvoker, kFloatingWithInvoker, kModalWaited };
  for (Kind kind : {Kind::kModalWithInvoker, Kind::kFloatingWithInvoker, Kind::kModalWaited}) {
    SCOPED_TRACE(int(kind));
    auto* alert = new BAlert("error", "Der Verkauf konnte nicht gespeichert werden.", "ok");
    alert->SetShortcut(0, B_SPACE);
    std::thread waiter;
    if (kind == Kind::kFloatingWithInvoker)
      alert->SetFeel(B_FLOATING_APP_WINDOW_FEEL);
    if (kind == Kind::kModalWaited)
      waiter = std::thread([alert] { alert->Go(); });
    else
      alert->Go(nullptr);
    ASSERT_TRUE(WaitUntil([alert] { return kit::HeadlessDisplay::ActiveWindow() == alert; }));
    ASSERT_FALSE(kit::HeadlessDisplay::WindowFrame(alert).Contains(Middle(button)));

    EXPECT_EQ(InputThatGotThrough(), 0u);
    EXPECT_EQ(kit::HeadlessDisplay::ActiveWindow(), alert) << "a click behind does not take the keys away";
    EXPECT_EQ(kit::HeadlessDisplay::WindowsFrontToBack().front(), alert);

    kit::HeadlessDisplay::PressKey(B_SPACE);
    if (waiter.joinable())
      waiter.join();
    ASSERT_TRUE(WaitUntil([alert] {
      const auto windows = kit::HeadlessDisplay::WindowsFrontToBack();
      return std::find(windows.begin(), windows.end(), alert) == windows.end();
    }));
    EXPECT_EQ(InputThatGotThrough(), 4u) << "once the alert is answered the window takes them again";
  }
}

}  // namespace
