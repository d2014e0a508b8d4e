// The window side's calls: making and showing the main window, the trade time, the product editor.

#include "ui/MainWindowSide.h"

#include "kit/app/Message.h"
#include "kit/kernel/OS.h"
#include "ui/EditProductWindow.h"
#include "ui/MainWindow.h"
#include "ui/SellView.h"
#include "ui/StartupProgressWindow.h"
#include "ui/TradeTimeSource.h"

MainWindowSide::MainWindowSide() = default;

MainWindowSide::~MainWindowSide()
{
  // A start that failed while its screen showed how far it was.
  if (progressMessenger.LockTarget())
    progressWindow->Quit();
  // A window that is gone (quit with the application, or closed by itself) refuses the lock.
  if (windowMessenger.LockTarget())
    window->Quit();
}

BLooper* MainWindowSide::CreateMainWindow(BRect frame, const char* title, config& settings, RecordGuard& guard,
                                          const RecordList<basket_f>& baskets)
{
  window = new MainWindow(frame, title, settings, guard, baskets);
  windowMessenger = BMessenger(window);
  tradeTimes = window->TradeTimes();
  editorGate = window->Editors();
  return window;
}

void MainWindowSide::ShowMainWindow()
{
  window->Show();
}

// The application thread asks while the window thread runs, and the window may close by itself
// at any moment; the trade time source outlives it and answers with the clock time after.
int64 MainWindowSide::InitTradeTime()
{
  return tradeTimes ? tradeTimes->InitTradeTime() : int64(real_time_clock());
}

void MainWindowSide::ShowStartupProgress(const BMessage& progress)
{
  if (!progressMessenger.IsValid()) {
    if (progress.GetBool("done", false))
      return;
    progressWindow = new StartupProgressWindow;
    progressMessenger = BMessenger(progressWindow);
    progressWindow->Show();
  }
  BMessage copy(progress);
  progressMessenger.SendMessage(&copy);
}

void MainWindowSide::OpenProductEditor(BRect frame, const char* title, const product_f* product, bool sellAfterSave,
                                       int64 tradeTime)
{
  // A barcode that reached the application before the open editor took the keys opens nothing.
  EditProductWindow::OpenOnce(editorGate, frame, title, product, sellAfterSave, tradeTime);
}
