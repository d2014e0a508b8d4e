// MainWindowTill: the main window on a headless screen over hand-made records, as its tests build it.

#include "tests/support/MainWindowTill.h"

#include <filesystem>

#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "tests/support/SourceDataDir.h"
#include "ui/BarcodeFilter.h"
#include "ui/HeldInputFilter.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;

// Brings up the main window on the headless display, passes messages to and from it, and takes it
// down again. OpenWindow hands over the timer clocks before the window is shown. Answer waits for
// the program to go idle after sending, and Posted waits before reading the log, so a test sees
// settled results.
MainWindowTill::MainWindowTill(const Plan& plan)
    : fPlan(plan), watchdog(plan.patience, plan.signature), app(plan.signature, sent, plan.logged)
{
}

void MainWindowTill::OpenWindow(RecordGuard& guard, RecordList<basket_f>& baskets)
{
  if (fPlan.sound == ClickSound::kCopied)
    fs::copy_file(fs::path(SourceDataDir()) / "klack", fs::path(dir.Path()) / "klack");
  app.HideCursor();  // as the application object does at start-up
  app.Start();

  window = new MainWindow(fPlan.frame, fPlan.title, settings, guard, baskets);
  window->TradeTimer()->SetClock(timerClock.Clock());
  // Only the chosen clocks are replaced: under kSaveNotice, advancing heldClock or keyClock moves
  // nothing in the window.
  if (fPlan.clocks == HeldClocks::kSaveNotice) {
    window->SaveNoticeTimer()->SetClock(noticeClock.Clock());
  } else {
    window->HeldInput()->SetClock(heldClock.Clock());
    window->Barcodes()->SetClock(keyClock.Clock());
  }
  messenger = BMessenger(window);
  window->Show();
  ASSERT_TRUE(Idle());
}

void MainWindowTill::TearDown()
{
  CloseOtherWindows();
  // Quit needs the window's lock and deletes the window itself, so no unlock or delete follows; a
  // window already gone cannot be locked and is skipped.
  if (messenger.LockTarget())
    window->Quit();
  app.Stop();
}

void MainWindowTill::CloseOtherWindows()
{
  for (BWindow* other : HeadlessDisplay::WindowsFrontToBack()) {
    BMessenger otherMessenger(other);
    if (other != window && otherMessenger.LockTarget())
      other->Quit();
  }
  EXPECT_TRUE(Idle());
}

void MainWindowTill::Answer(BMessage message)
{
  messenger.SendMessage(&message);
  EXPECT_TRUE(Idle());
}

std::vector<BMessage> MainWindowTill::Posted(uint32 what)
{
  EXPECT_TRUE(Idle());
  return sent->WithCode(what);
}

std::vector<std::string> MainWindowTill::RowCounts()
{
  // The counts are copied into strings under the window's lock, so they stay valid once it is
  // released.
  return Locked([&] {
    std::vector<std::string> counts;
    // A null row ends the loop.
    for (int32 i = 0; BRow* row = window->SalesScreen().SaleList()->RowAt(i); ++i)
      counts.push_back(static_cast<BStringField*>(row->GetField(sale_list::NUMBER_COLUMN))->String());
    return counts;
  });
}
