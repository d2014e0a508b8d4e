// MainWindowSide: the till's real window side, the main window and the product editor.

#pragma once

#include <memory>

#include "app/WindowSide.h"
#include "kit/app/Messenger.h"

class EditorGate;
class MainWindow;
class StartupProgressWindow;
class TradeTimeSource;

// The till's real window side: the main window with its screens, and the product editor the
// application object opens for a barcode that belongs to no product.
class MainWindowSide : public WindowSide {
public:
  MainWindowSide();
  // Closes the main window if it is still open (the application's quit normally has already).
  ~MainWindowSide() override;

  BLooper* CreateMainWindow(BRect frame, const char* title, config& settings, RecordGuard& guard,
                            const RecordList<basket_f>& baskets) override;
  void ShowMainWindow() override;
  int64 InitTradeTime() override;
  void OpenProductEditor(BRect frame, const char* title, const product_f* product, bool sellAfterSave,
                         int64 tradeTime) override;
  // The screen of a long start-up (ui/StartupProgressWindow), made at the first call.
  void ShowStartupProgress(const BMessage& progress) override;

  // The main window; only for use while it exists (it closes itself on a close request).
  MainWindow* Window() const { return window; }

private:
  MainWindow* window = nullptr;  // the platform closes and deletes it
  BMessenger windowMessenger;    // tells whether it still exists
  StartupProgressWindow* progressWindow = nullptr;  // the platform closes and deletes it
  BMessenger progressMessenger;                     // tells whether it still exists
  std::shared_ptr<TradeTimeSource> tradeTimes;
  std::shared_ptr<EditorGate> editorGate;  // the main window's; outlives it
};
