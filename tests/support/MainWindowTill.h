// MainWindowTill: the main window on a headless screen over hand-made records, as its tests build it.

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/RecordGuard.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/support/Rect.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Scanner.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/MainWindow.h"

// The fixed clock of every main window test.
inline constexpr uint32 kMainWindowClock = 1200000000;

// The main window on a 1024 × 768 headless screen with a recording application object (it answers
// nothing by itself), records under a guard and a fixed clock; the working directory is a fresh
// one holding the click sound. The status timer's clock is the test's, and so are the clocks the
// test names: the save notice's, or the held input's and the barcode filter's.
class MainWindowTill : public ::testing::Test {
public:  // tests and their tables of steps reach in
  enum class HeldClocks { kSaveNotice, kHeldInputAndBarcodes };
  // The click sound from the source tree in the working directory, or none there.
  enum class ClickSound { kCopied, kNone };
  struct Plan {
    const char* signature;  // the application object's
    const char* title;      // the window's
    BRect frame;
    HeldClocks clocks;
    ClickSound sound;
    std::chrono::seconds patience;  // the watchdog's limit for the whole test
    RecordingApplication::Logged logged = RecordingApplication::Logged::kReceived;
  };

  explicit MainWindowTill(const Plan& plan);

  // Opens the window over the fixture's own records.
  void SetUp() override { OpenWindow(records.guard, records.baskets); }
  // Closes every other window the test opened, then the main window, then the application.
  void TearDown() override;

  // Starts the application object, makes the window over these records and shows it.
  void OpenWindow(RecordGuard& guard, RecordList<basket_f>& baskets);
  void CloseOtherWindows();

  template <typename Fn>
  auto Locked(Fn fn)
  {
    WindowLocker lock(messenger, window);
    EXPECT_TRUE(lock.IsLocked());
    return fn();
  }

  bool Idle() { return kit::HeadlessDisplay::WaitForIdle(); }

  // Sent as the application object sends its answers: to the window itself.
  void Answer(BMessage message);
  // What the window posted to the application object with this code.
  std::vector<BMessage> Posted(uint32 what);
  // The counts of the sale list's rows, top to bottom.
  std::vector<std::string> RowCounts();

  // The windows of this kind on the screen, front to back.
  template <typename T>
  std::vector<T*> OpenWindows()
  {
    EXPECT_TRUE(Idle());
    std::vector<T*> found;
    for (BWindow* w : kit::HeadlessDisplay::WindowsFrontToBack())
      if (auto* t = dynamic_cast<T*>(w))
        found.push_back(t);
    return found;
  }

  const Plan fPlan;
  kit::HeadlessDisplayScope display{1024, 768};
  Watchdog watchdog;
  TempDir dir;
  WorkingDirectory workingDirectory{dir.Path()};
  TestClock clock{kMainWindowClock};
  ManualTimerClock timerClock;   // the status timer's: its five seconds pass when a test says so
  ManualTimerClock noticeClock;  // the save notice's
  ManualTimerClock heldClock;    // the held input's longest wait
  ManualTimerClock keyClock;     // the barcode filter's wake-up for typing
  HeldRecords records;           // outlives the window
  config settings;
  std::shared_ptr<MessageLog> sent = std::make_shared<MessageLog>();
  RecordingApplication app;
  MainWindow* window = nullptr;
  BMessenger messenger;
  Scanner scanner;
};
