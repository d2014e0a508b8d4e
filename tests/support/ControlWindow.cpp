// The recording window, and the headless screen and watchdog of the control tests.

#include "tests/support/ControlWindow.h"

#include "kit/app/Message.h"
#include "kit/interface/View.h"

// Puts a window on a headless screen and records the messages it receives, for tests of controls.
// Window and fixture share one log: the window adds to it and the test waits on it. The helpers
// that read or change views hold the window's lock meanwhile.
RecordingWindow::RecordingWindow(BRect frame, std::shared_ptr<MessageLog> log)
  : BWindow(frame, "controls", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0), fLog(std::move(log))
{
}

void RecordingWindow::MessageReceived(BMessage* message)
{
  // Logged before the base class handles it, so the entry does not depend on what happens there.
  fLog->Add(*message);
  BWindow::MessageReceived(message);
}

ControlWindowTest::ControlWindowTest()
  : window(new RecordingWindow(BRect(kWindowLeft, kWindowTop, kWindowLeft + 399, kWindowTop + 299), log))
{
}

ControlWindowTest::~ControlWindowTest()
{
  // The Be API requires the window to be locked when Quit() is called.
  window->Lock();
  window->Quit();
}

void ControlWindowTest::ShowWindow()
{
  window->Show();
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(Idle());
}

void ControlWindowTest::WithLock(const std::function<void()>& fn)
{
  WindowLocker lock(window);
  fn();
}

BRect ControlWindowTest::ScreenFrame(const BView* view)
{
  WindowLocker lock(window);
  return kit::HeadlessDisplay::ViewFrame(view);
}

BPoint ControlWindowTest::Middle(const BView* view)
{
  BRect frame = ScreenFrame(view);
  return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}

std::vector<BMessage> ControlWindowTest::WaitFor(uint32 what, size_t count)
{
  return log->WaitForCode(what, count, std::chrono::seconds(10));
}
