// Tests of windows: keys and focus, floating and modal windows, clicks, drawing and idle waiting.

#include "kit/interface/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/View.h"
#include "kit/kernel/OS.h"
#include "tests/support/Watchdog.h"

namespace {

using kit::HeadlessDisplay;

// Runs real windows on a headless 640 by 480 display, feeds them keys, clicks and messages, and
// checks what reaches which view and what is drawn. Probe views and LogWindow turn events into
// lines of text in one shared Log, and the tests compare those lines in order. A typical test
// builds the view tree, shows the window, waits with Idle, sends input, waits again and only then
// reads the log, the pixels or the draw counts. Without the second wait it could look before the
// window's own thread has handled the input. Focus changes and moves in a window already shown are
// made between Lock and Unlock.
constexpr uint32 kCustom = FourCC("cust");
constexpr uint32 kSlow = FourCC("slow");
constexpr uint32 kTouch = FourCC("tuch");
constexpr uint32 kSlowTouch = FourCC("stch");

// Guards its lines with a mutex, because window threads add to them while the test thread reads
// and clears.
class Log {
public:
  void Add(std::string line)
  {
    std::lock_guard lock(fMutex);
    fLines.push_back(std::move(line));
  }
  // Returns a copy made under the lock, so a test can compare it while windows go on adding lines.
  std::vector<std::string> Lines()
  {
    std::lock_guard lock(fMutex);
    return fLines;
  }
  void Clear()
  {
    std::lock_guard lock(fMutex);
    fLines.clear();
  }

private:
  std::mutex fMutex;
  std::vector<std::string> fLines;
};

// A view that writes what reaches it into the log. With passKeys it handles no key itself.
class Probe : public BView {
public:
  // The default flags make the view a stop for Tab. Tests pass B_WILL_DRAW alone for a view that
  // Tab must not choose.
  Probe(BRect frame, const char* name, Log& log, bool passKeys = false, uint32 flags = B_WILL_DRAW | B_NAVIGABLE)
    : BView(frame, name, B_FOLLOW_NONE, flags), fLog(log), fPassKeys(passKeys)
  {
  }

  // Logs first and passes on second, so the log lists the views from the focus view upwards.
  // Without passKeys the base class is not called and the key ends here.
  void KeyDown(const char* bytes, int32 numBytes) override
  {
    fLog.Add(std::string(Name()) + ":key:" + bytes);
    if (fPassKeys)
      BView::KeyDown(bytes, numBytes);
  }
  // The point is in the view's own coordinates and is cut to whole numbers. A first click at (10,
  // 5) in "inner" is logged as "inner:mouse:10,5:1".
  void MouseDown(BPoint where) override
  {
    // The click count is no parameter, so it is read from the message the window is handling. A 0
    // in the log would mean that the message carries no count.
    const int32 clicks = Window()->CurrentMessage()->GetInt32("clicks", 0);
    fLog.Add(std::string(Name()) + ":mouse:" + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)) +
             ":" + std::to_string(clicks));
  }
  // A custom message is logged and still goes to BView, which hands it on towards the window. The
  // two touch messages end here, so that a flood of them costs nothing but the invalidation.
  void MessageReceived(BMessage* message) override
  {
    if (message->what == kCustom)
      fLog.Add(std::string(Name()) + ":custom");
    if (message->what == kTouch || message->what == kSlowTouch) {
      // Only asks for a drawing. How many such requests end up in one Draw is what the flood tests
      // measure.
      Invalidate();
      // The clock counts microseconds, so 1000 is the 1 ms.
      if (message->what == kSlowTouch && slowClock != nullptr)
        slowClock->fetch_add(1000);
      return;
    }
    BView::MessageReceived(message);
  }
  void Draw(BRect) override { draws.fetch_add(1); }

  // Atomic because the window's thread counts while the test thread reads.
  std::atomic<int> draws{0};
  // A clock that each kSlowTouch moves on by 1 ms, as if handling it took that long.
  std::atomic<bigtime_t>* slowClock = nullptr;

private:
  // Held by reference, so the log has to outlive every view that writes to it.
  Log& fLog;
  bool fPassKeys;
};

// Logs the keys and custom messages that reach the window itself, either because no view kept them
// or because no view has the focus, and also the workspace changes.
class LogWindow : public BWindow {
public:
  LogWindow(BRect frame, Log& log, window_feel feel = B_NORMAL_WINDOW_FEEL, uint32 flags = 0,
            window_look look = B_NO_BORDER_WINDOW_LOOK)
    : BWindow(frame, "log", look, feel, flags), fLog(log)
  {
  }
  // kSlow keeps the window's thread in the loop, in steps of 1 ms, until the test sets released.
  // Until then the window takes no further message. After its own work each message still goes to
  // BWindow.
  void MessageReceived(BMessage* message) override
  {
    if (message->what == B_KEY_DOWN)
      fLog.Add(std::string("window:key:") + message->GetString("bytes", ""));
    else if (message->what == kCustom)
      fLog.Add("window:custom");
    else if (message->what == kSlow)
      while (!released.load())
        snooze(1000);
    BWindow::MessageReceived(message);
  }

  // Hiding the screen gives "window:workspace:0:hidden". The line does not say which window wrote
  // it, so tests with two windows count equal lines.
  void WorkspaceActivated(int32 workspace, bool active) override
  {
    fLog.Add("window:workspace:" + std::to_string(workspace) + (active ? ":shown" : ":hidden"));
  }

  // Ends the handler of kSlow, which stays busy until then.
  std::atomic<bool> released{false};

private:
  Log& fLog;
};

// Owns the display, the log and the windows of one test. Windows come from Make and are ended by
// the destructor, unless the test ends them itself and calls Forget.
class WindowTest : public ::testing::Test {
protected:
  // The body of a destructor runs before the members are destroyed, so the log, the clock and the
  // display still exist while the windows are being ended.
  ~WindowTest() override
  {
    for (BWindow* window : fWindows) {
      // Quit is called on a locked window and ends it, so no Unlock follows.
      window->Lock();
      window->Quit();
    }
  }

  // Remembers the window for the destructor and does not show it, so the test can add views first.
  LogWindow* Make(BRect frame, window_feel feel = B_NORMAL_WINDOW_FEEL, uint32 flags = 0,
                  window_look look = B_NO_BORDER_WINDOW_LOOK)
  {
    auto* window = new LogWindow(frame, log, feel, flags, look);
    fWindows.push_back(window);
    return window;
  }
  // Takes a window off the destructor's list, for tests in which it ends earlier. Otherwise it
  // would be locked and quit a second time. The window must still be in the list, as erase needs a
  // valid position.
  void Forget(BWindow* window) { fWindows.erase(std::find(fWindows.begin(), fWindows.end(), window)); }
  // Tests wrap this in ASSERT_TRUE, so they stop here when the windows do not settle, and do not
  // go on to compare half-finished results.
  bool Idle() { return HeadlessDisplay::WaitForIdle(); }
  BPoint Middle(BView* view)
  {
    view->Window()->Lock();
    const BRect r = HeadlessDisplay::ViewFrame(view);
    view->Window()->Unlock();
    return BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  // How often a view is drawn while its window works through count messages `what` to it, all
  // queued before the window takes the first. The window's drawing clock is drawClock: it stands
  // still but for the 1 ms that each kSlowTouch moves it on.
  void DrawsDuringAFlood(uint32 what, int count, int* draws)
  {
    // The count is handed back through a pointer because ASSERT_TRUE can only be used in a
    // function that returns void.
    LogWindow* window = Make(BRect(0, 0, 99, 99));
    // Set before Show, so the window draws by this clock from its first drawing on.
    window->SetDrawClockForTesting([this] { return drawClock.load(); });
    auto* view = new Probe(BRect(0, 0, 50, 50), "drawn", log);
    view->slowClock = &drawClock;
    window->AddChild(view);
    window->Show();
    ASSERT_TRUE(Idle());
    // Leaves out the drawings that showing the window caused.
    const int before = view->draws.load();
    window->Lock();  // queue the whole flood before the window can take any of it
    for (int i = 0; i < count; ++i) {
      BMessage message(what);
      window->PostMessage(&message, view);
    }
    window->Unlock();
    ASSERT_TRUE(Idle());
    *draws = view->draws.load() - before;
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  kit::HeadlessDisplayScope display{640, 480};
  Watchdog watchdog{std::chrono::seconds(30), "window test"};
  Log log;
  // In microseconds, so it starts at one second. Atomic because the view moves it on in the
  // window's thread.
  std::atomic<bigtime_t> drawClock{1000000};

private:
  // The windows that the destructor still has to end.
  std::vector<BWindow*> fWindows;
};

// Both child and parent pass keys on, so one key leaves three lines: child, parent, window. The
// keeper handles its key, which shows where the way up ends.
TEST_F(WindowTest, KeysReachTheFocusViewAndUnhandledOnesTravelUp)
{
  LogWindow* window = Make(BRect(0, 0, 299, 199));
  auto* parent = new Probe(BRect(0, 0, 299, 199), "parent", log, true);
  auto* child = new Probe(BRect(10, 10, 100, 50), "child", log, true);
  auto* keeper = new Probe(BRect(10, 60, 100, 100), "keeper", log, false);
  parent->AddChild(child);
  parent->AddChild(keeper);
  window->AddChild(parent);
  // The focus is set before the window is shown and has to be in force when the first key arrives.
  child->MakeFocus(true);
  window->Show();
  ASSERT_TRUE(Idle());

  HeadlessDisplay::TypeText("a");
  BMessage custom(kCustom);
  window->PostMessage(&custom);  // no handler named: the focus view gets it
  ASSERT_TRUE(Idle());
  // The custom message takes the same way up as the key, because Probe hands both to its base
  // class.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"child:key:a", "parent:key:a", "window:key:a", "child:custom",
                                                   "parent:custom", "window:custom"}));

  log.Clear();
  // The window is running by now, so the focus is moved and checked under one lock, with no
  // message handled in between.
  window->Lock();
  keeper->MakeFocus(true);
  EXPECT_FALSE(child->IsFocus());
  EXPECT_EQ(window->CurrentFocus(), keeper);
  window->Unlock();
  HeadlessDisplay::TypeText("b");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"keeper:key:b"}) << "a handled key goes no further";

  log.Clear();
  window->Lock();
  keeper->MakeFocus(false);
  window->Unlock();
  HeadlessDisplay::PressKey(B_ESCAPE);
  ASSERT_TRUE(Idle());
  // \x1b is the character that Escape sends.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"window:key:\x1b"}) << "without a focus view the window gets keys";
}

// The focus is lost when a parent is hidden, refused while it stays hidden, and can be taken again
// once it is shown.
TEST_F(WindowTest, HiddenViewsNeverHoldTheFocus)
{
  LogWindow* window = Make(BRect(0, 0, 299, 199));
  auto* box = new Probe(BRect(0, 0, 200, 100), "box", log, true);
  auto* field = new Probe(BRect(10, 10, 100, 50), "field", log);
  box->AddChild(field);
  window->AddChild(box);
  window->Show();
  ASSERT_TRUE(Idle());

  window->Lock();
  field->MakeFocus(true);
  ASSERT_TRUE(field->IsFocus());
  box->Hide();  // hiding a parent takes the focus from its children
  EXPECT_TRUE(field->IsHidden());
  EXPECT_EQ(window->CurrentFocus(), nullptr);
  field->MakeFocus(true);  // a view nobody can see cannot take it either
  EXPECT_EQ(window->CurrentFocus(), nullptr);
  window->Unlock();

  HeadlessDisplay::TypeText("x");
  ASSERT_TRUE(Idle());
  // The box would have passed the key on and the field would have kept it. Neither has a line, so
  // the key went straight to the window.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"window:key:x"});

  window->Lock();
  box->Show();
  // Asked for anew, since the test does not count on Show giving the focus back.
  field->MakeFocus(true);
  EXPECT_TRUE(field->IsFocus());
  window->Unlock();
}

// The group is no stop itself, but its child "inner" is one. "hidden" would be navigable and is
// left out because it is not shown.
TEST_F(WindowTest, TabMovesTheFocusThroughNavigableShownViewsInTreeOrder)
{
  LogWindow* window = Make(BRect(0, 0, 299, 199));
  auto* first = new Probe(BRect(0, 0, 50, 20), "first", log);
  auto* group = new Probe(BRect(0, 30, 200, 100), "group", log, false, B_WILL_DRAW);  // not navigable
  auto* inner = new Probe(BRect(0, 0, 50, 20), "inner", log);
  auto* hidden = new Probe(BRect(60, 0, 100, 20), "hidden", log);
  auto* last = new Probe(BRect(0, 120, 50, 140), "last", log);
  group->AddChild(inner);
  group->AddChild(hidden);
  window->AddChild(first);
  window->AddChild(group);
  window->AddChild(last);
  hidden->Hide();
  window->Show();
  ASSERT_TRUE(Idle());

  std::vector<std::string> order;
  // Four presses for three stops, so the last one shows the wrap from "last" back to "first".
  for (int i = 0; i < 4; ++i) {
    HeadlessDisplay::PressKey(B_TAB);
    ASSERT_TRUE(Idle());
    window->Lock();
    order.push_back(window->CurrentFocus() ? window->CurrentFocus()->Name() : "none");
    window->Unlock();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"first", "inner", "last", "first"}));
  // Backwards from "first" wraps the other way, to "last".
  HeadlessDisplay::PressKey(B_TAB, B_SHIFT_KEY);
  ASSERT_TRUE(Idle());
  window->Lock();
  EXPECT_STREQ(window->CurrentFocus()->Name(), "last");
  window->Unlock();
  EXPECT_TRUE(log.Lines().empty()) << "Tab moves the focus and reaches no view";
}

// When the focus view is not navigable, Tab is an ordinary key for it, with or without Shift. That
// is why the log holds two tabs, one for each round of the loop, before the 7.
TEST_F(WindowTest, AFocusViewThatIsNotNavigableKeepsTheFocusOnTab)
{
  LogWindow* window = Make(BRect(0, 0, 299, 199));
  auto* list = new Probe(BRect(0, 0, 100, 100), "list", log, false, B_WILL_DRAW);  // not navigable
  auto* other = new Probe(BRect(0, 120, 50, 140), "other", log);
  window->AddChild(list);
  window->AddChild(other);
  list->MakeFocus(true);
  window->Show();
  ASSERT_TRUE(Idle());
  for (uint32 modifiers : {0u, uint32(B_SHIFT_KEY)}) {
    HeadlessDisplay::PressKey(B_TAB, modifiers);
    ASSERT_TRUE(Idle());
    window->Lock();
    EXPECT_EQ(window->CurrentFocus(), list);
    window->Unlock();
  }
  HeadlessDisplay::TypeText("7");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"list:key:\t", "list:key:\t", "list:key:7"}));
}

// Covers two separate orders: which window lies in front and which one gets the keys. The floating
// window is in front of the main one while the main one is active.
TEST_F(WindowTest, FloatingWindowsStayAboveAndKeysGoToTheTopMostFocusableWindow)
{
  LogWindow* main = Make(BRect(0, 0, 639, 479));
  LogWindow* floating = Make(BRect(100, 100, 299, 199), B_FLOATING_APP_WINDOW_FEEL);
  floating->Show();
  main->Show();  // shown later, but a normal window stays below a floating one
  ASSERT_TRUE(Idle());
  EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack(), (std::vector<BWindow*>{floating, main}));
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), main) << "the newest window takes the keys";
  EXPECT_TRUE(main->IsActive());
  EXPECT_FALSE(floating->IsActive());

  // Shown last and in front of all others, it would be the next to get the keys if B_AVOID_FOCUS
  // did not keep it out.
  LogWindow* shy = Make(BRect(400, 300, 499, 399), B_FLOATING_ALL_WINDOW_FEEL, B_AVOID_FOCUS);
  shy->Show();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack().front(), shy);
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), main) << "a window that avoids focus never gets it";

  floating->Activate();
  ASSERT_TRUE(Idle());
  HeadlessDisplay::TypeText("k");
  ASSERT_TRUE(Idle());
  // Both windows would log the same text, so the single line shows that just one got the key, and
  // IsActive shows which.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"window:key:k"});
  EXPECT_TRUE(floating->IsActive());

  floating->Lock();
  floating->Quit();
  // The test has ended this window itself, so the destructor must not do it again.
  Forget(floating);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), main) << "when the active window goes, the next one takes over";
  // The window in front is still passed over as the one to take the keys, because it avoids the
  // focus.
  EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack(), (std::vector<BWindow*>{shy, main}));
}

// A click normally activates the window under it. Here the point (10, 10) belongs to the main
// window, and the modal one stays active all the same.
TEST_F(WindowTest, ModalWindowKeepsTheKeys)
{
  LogWindow* main = Make(BRect(0, 0, 639, 479));
  LogWindow* modal = Make(BRect(200, 200, 299, 249), B_MODAL_APP_WINDOW_FEEL);
  main->Show();
  modal->Show();
  ASSERT_TRUE(Idle());
  HeadlessDisplay::Click(BPoint(10, 10));  // on the main window, outside the modal one
  ASSERT_TRUE(Idle());
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), modal);
}

// An alert that floats (as the product editor's removal question does) stays above the
// floating window it belongs to and keeps the keys, even when that window is clicked.
TEST_F(WindowTest, AFloatingAlertStaysInFrontAndKeepsTheKeys)
{
  LogWindow* main = Make(BRect(0, 0, 639, 479));
  LogWindow* editor = Make(BRect(100, 100, 499, 399), B_FLOATING_APP_WINDOW_FEEL);
  // Has the same feel as the editor. What sets it apart is the modal look, and being shown later.
  LogWindow* alert = Make(BRect(200, 200, 399, 299), B_FLOATING_APP_WINDOW_FEEL, 0, B_MODAL_WINDOW_LOOK);
  main->Show();
  editor->Show();
  // Lets the editor settle first, so the alert arrives as a new window in front of one already
  // there.
  ASSERT_TRUE(Idle());
  alert->Show();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), alert) << "a new alert takes the keys";
  // (120, 120) lies in the editor, which starts at 100, but left of and above the alert, which
  // starts at 200. (10, 10) lies in the main window alone.
  for (BPoint click : {BPoint(120, 120), BPoint(10, 10)}) {
    HeadlessDisplay::Click(click);  // on the editor, then on the main window
    ASSERT_TRUE(Idle());
    EXPECT_EQ(HeadlessDisplay::ActiveWindow(), alert);
    EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack(), (std::vector<BWindow*>{alert, editor, main}));
  }
  // Activating the editor from code must change as little as clicking on it.
  editor->Activate();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), alert);
  EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack().front(), alert);
}

TEST_F(WindowTest, ClickActivatesTheWindowAndReachesTheDeepestViewUnderThePoint)
{
  LogWindow* left = Make(BRect(0, 0, 299, 299));
  LogWindow* right = Make(BRect(320, 0, 619, 299));
  auto* outer = new Probe(BRect(20, 20, 220, 220), "outer", log);
  auto* inner = new Probe(BRect(50, 50, 99, 99), "inner", log);
  outer->AddChild(inner);
  left->AddChild(outer);
  left->Show();
  right->Show();
  ASSERT_TRUE(Idle());
  // The window shown last is active, so the click on the left one really has something to change.
  ASSERT_EQ(HeadlessDisplay::ActiveWindow(), right);

  HeadlessDisplay::Click(BPoint(80, 75));  // window (80, 75) = outer (60, 55) = inner (10, 5)
  ASSERT_TRUE(Idle());
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), left);
  // The point lies in outer but above and left of inner, which starts at window (70, 70). The
  // double click arrives as two presses with the counts 1 and 2, and the single click before it
  // elsewhere does not add to them.
  HeadlessDisplay::DoubleClick(BPoint(30, 30));  // outer (10, 10)
  ASSERT_TRUE(Idle());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"inner:mouse:10,5:1", "outer:mouse:10,10:1", "outer:mouse:10,10:2"}));
}

// Presses one button, adds the second, then lets them go one after the other, and asks for the
// state after each step.
TEST_F(WindowTest, GetMouseReportsWhereThePointerIsAndTheButtonsHeld)
{
  LogWindow* window = Make(BRect(0, 0, 299, 299));
  auto* view = new Probe(BRect(20, 30, 220, 230), "view", log);
  window->AddChild(view);
  window->Show();
  ASSERT_TRUE(Idle());
  const struct {
    bool down;
    int32 held;  // the buttons held after the press or release
  } steps[] = {{true, B_PRIMARY_MOUSE_BUTTON},
               {true, B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON},
               {false, B_SECONDARY_MOUSE_BUTTON},
               {false, 0}};
  for (const auto& step : steps) {
    if (step.down)
      HeadlessDisplay::MouseDown(BPoint(70, 90), step.held);
    else
      HeadlessDisplay::MouseUp(BPoint(70, 90), step.held);
    ASSERT_TRUE(Idle());
    BPoint where;
    // No step expects 99, so a GetMouse that left the value alone would be noticed.
    uint32 buttons = 99;
    window->Lock();
    view->GetMouse(&where, &buttons);
    window->Unlock();
    // In the view's coordinates: 70 - 20 = 50 and 90 - 30 = 60.
    EXPECT_EQ(where, BPoint(50, 60));
    EXPECT_EQ(buttons, uint32(step.held)) << (step.down ? "after a press" : "after a release");
  }
}

// Each real change gives one line per window, two in all, and a hidden window is told as well.
// Setting the state that already holds adds no line.
TEST_F(WindowTest, HidingAndShowingTheScreenTellsEveryWindowOncePerChange)
{
  LogWindow* shown = Make(BRect(0, 0, 99, 99));
  LogWindow* hidden = Make(BRect(100, 0, 199, 99));
  shown->Show();
  hidden->Show();
  hidden->Hide();
  ASSERT_TRUE(Idle());
  HeadlessDisplay::SetWorkspaceActive(true);  // shown already: no change
  HeadlessDisplay::SetWorkspaceActive(false);
  HeadlessDisplay::SetWorkspaceActive(false);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"window:workspace:0:hidden", "window:workspace:0:hidden"}));
  log.Clear();
  HeadlessDisplay::SetWorkspaceActive(true);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"window:workspace:0:shown", "window:workspace:0:shown"}));
}

// Screen positions are the window's corner (10, 20) plus the place in the view, so the view's
// first pixel is (10, 20) and its last is (73, 51).
TEST_F(WindowTest, ViewColourFillsExactlyTheViewsPixels)
{
  LogWindow* window = Make(BRect(10, 20, 209, 219));
  auto* view = new BView(BRect(0, 0, 63, 31), "green", B_FOLLOW_NONE, 0);
  view->SetViewColor(make_color(20, 200, 0, 0));
  auto* hidden = new BView(BRect(100, 100, 150, 150), "hidden", B_FOLLOW_NONE, 0);
  hidden->SetViewColor(make_color(240, 0, 0, 0));
  hidden->Hide();
  window->AddChild(view);
  window->AddChild(hidden);
  window->Show();
  ASSERT_TRUE(Idle());

  const rgb_color green = make_color(20, 200, 0);
  EXPECT_EQ(HeadlessDisplay::Pixel(10, 20), green);
  EXPECT_EQ(HeadlessDisplay::Pixel(10 + 63, 20 + 31), green) << "frames include their right and bottom edge";
  EXPECT_NE(HeadlessDisplay::Pixel(10 + 64, 20 + 31), green);
  EXPECT_NE(HeadlessDisplay::Pixel(10 + 63, 20 + 32), green);
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(10, 20, 73, 51), green), 0);
  // The area from 110 to 160 is 51 pixels wide and high with both edges counted. All 51 * 51
  // pixels must differ from the hidden view's colour.
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(110, 120, 160, 170), make_color(240, 0, 0)), 51 * 51)
    << "a hidden view draws nothing";

  // The view's new corner is at window (100, 100), which is (110, 120) on the screen.
  window->Lock();
  view->MoveTo(100, 100);
  window->Unlock();
  ASSERT_TRUE(Idle());
  EXPECT_NE(HeadlessDisplay::Pixel(10, 20), green) << "the old place is drawn again";
  EXPECT_EQ(HeadlessDisplay::Pixel(110, 120), green);
}

class TextView : public BView {
public:
  // Black text on white, so that a test can count the pixels the letters have changed.
  TextView(BRect frame) : BView(frame, "text", B_FOLLOW_NONE, B_WILL_DRAW)
  {
    SetViewColor(255, 255, 255);
    SetFontSize(30);
  }
  void Draw(BRect) override
  {
    SetHighColor(0, 0, 0);
    // Far too long for the view: what does not fit must be clipped away.
    DrawString("Bitte Produkt einscannen. Vielen Dank!", BPoint(5, 30));
  }
};

// The text view covers 50 to 249 across and 50 to 99 down. The four areas checked for green make
// up all the rest of the window, so a letter that ran over any edge would be counted.
TEST_F(WindowTest, TextIsDrawnInsideItsViewOnly)
{
  LogWindow* window = Make(BRect(0, 0, 399, 199));
  auto* background = new BView(BRect(0, 0, 399, 199), "background", B_FOLLOW_NONE, 0);
  background->SetViewColor(20, 200, 0);
  auto* text = new TextView(BRect(50, 50, 249, 99));
  background->AddChild(text);
  window->AddChild(background);
  window->Show();
  ASSERT_TRUE(Idle());

  const rgb_color green = make_color(20, 200, 0), white = make_color(255, 255, 255);
  // Everything outside the text view is the background's green.
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(0, 0, 399, 49), green), 0);
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(0, 100, 399, 199), green), 0);
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(250, 50, 399, 99), green), 0);
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(0, 50, 49, 99), green), 0);
  // Inside, letters darken a good part of the line, and only between the line's top and bottom.
  EXPECT_GT(HeadlessDisplay::CountPixelsNot(BRect(50, 50, 249, 99), white), 400);
  // The baseline is at 50 + 30 = 80, so rows from 90 on lie below even the letters that reach
  // under the line.
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(50, 90, 249, 99), white), 0) << "nothing far below the baseline";
}

TEST_F(WindowTest, CloseRequestAsksTheWindowToQuit)
{
  LogWindow* window = Make(BRect(0, 0, 99, 99));
  window->Show();
  ASSERT_TRUE(Idle());
  // Done before the request, because the window ends itself on it and the destructor must not
  // touch it afterwards.
  Forget(window);
  HeadlessDisplay::CloseRequest();
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(HeadlessDisplay::WindowsFrontToBack().empty());
}

// A handler that is still running counts as busy, even with no other message waiting.
TEST_F(WindowTest, WaitForIdleWaitsForBusyLoopers)
{
  LogWindow* window = Make(BRect(0, 0, 99, 99));
  window->Show();
  ASSERT_TRUE(Idle());
  window->PostMessage(kSlow);  // busy in a handler until released
  // This limit is meant to run out, so it is short. The later one is long, because there the wait
  // should end by itself.
  EXPECT_FALSE(HeadlessDisplay::WaitForIdle(50000));
  window->released = true;
  EXPECT_TRUE(HeadlessDisplay::WaitForIdle(10000000));
}

// The drawing clock stands still here, so no time for a drawing in between ever comes up. The one
// drawing happens when the queue is empty.
TEST_F(WindowTest, AFloodOfChangesIsDrawnFarFewerTimesThanChanged)
{
  int draws = 0;
  ASSERT_NO_FATAL_FAILURE(DrawsDuringAFlood(kTouch, 2000, &draws));
  EXPECT_EQ(draws, 1) << "one drawing per emptied queue, not one per message";
}

// The clock moves on 1 ms per message, so the result does not depend on how fast the machine is.
TEST_F(WindowTest, AQueueThatNeverEmptiesStillGetsDrawnEverySixteenMilliseconds)
{
  int draws = 0;
  // 300 messages of 1 ms each: the queue stays full for 300 ms.
  ASSERT_NO_FATAL_FAILURE(DrawsDuringAFlood(kSlowTouch, 300, &draws));
  // In whole numbers the bounds are 300 / 17 = 17 and 300 / 16 + 1 = 19. The lower one allows a
  // drawing to come one message late each time, the upper one adds the drawing at the end.
  EXPECT_GE(draws, 300 / 17) << "drawing must not wait for the end of the flood";
  EXPECT_LE(draws, 300 / 16 + 1);
}

TEST_F(WindowTest, ApplicationHidesAndShowsThePointerThroughTheDisplay)
{
  BApplication app("application/x-vnd.ladora-window-test");
  app.HideCursor();
  EXPECT_TRUE(HeadlessDisplay::IsCursorHidden());
  app.ShowCursor();
  EXPECT_FALSE(HeadlessDisplay::IsCursorHidden());
  // Left hidden, so that the next display has a state to take over that differs from a shown
  // pointer.
  app.HideCursor();
  // A display opened later takes over the remembered state.
  HeadlessDisplay::Start(320, 240);
  EXPECT_TRUE(HeadlessDisplay::IsCursorHidden());
}

}  // namespace
