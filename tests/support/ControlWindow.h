// A window that logs every message it gets, and the fixture for tests of controls shown in it.

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Window.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"

// A borderless window that copies every message reaching its own MessageReceived into a log:
// the controls' invocation and modification messages go to their window by default.
class RecordingWindow : public BWindow {
public:
  RecordingWindow(BRect frame, std::shared_ptr<MessageLog> log);
  void MessageReceived(BMessage* message) override;

private:
  std::shared_ptr<MessageLog> fLog;
};

// A headless screen of 800 × 600 and one recording window at (100, 100), 400 × 300, for
// controls that are added to it before Show(). Every test has a watchdog.
class ControlWindowTest : public ::testing::Test {
protected:
  static constexpr float kWindowLeft = 100;
  static constexpr float kWindowTop = 100;

  ControlWindowTest();
  ~ControlWindowTest() override;

  // Shows the window and waits until it is drawn.
  void ShowWindow();
  bool Idle() { return kit::HeadlessDisplay::WaitForIdle(); }
  // Runs fn with the window locked.
  void WithLock(const std::function<void()>& fn);
  // The view's frame on the screen and its middle.
  BRect ScreenFrame(const BView* view);
  BPoint Middle(const BView* view);
  // Messages that reached the window with this code, waiting up to a second for count of them.
  std::vector<BMessage> WaitFor(uint32 what, size_t count);

  kit::HeadlessDisplayScope display{800, 600};
  Watchdog watchdog{std::chrono::seconds(30), "interface control test"};
  std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
  RecordingWindow* window;  // quits itself in the destructor
};
