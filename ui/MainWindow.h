// MainWindow: the till's one window with its three screens, routing messages to them.

#pragma once

#include <memory>

#include "app/RecordList.h"
#include "app/RecordRef.h"
#include "kit/interface/Window.h"
#include "kit/support/String.h"
#include "kit/support/SupportDefs.h"

class BarcodeFilter;
class DayEndView;
class EditorGate;
class HeldInputFilter;
class MainView;
class NoticeLine;
class ProductView;
class QuorStackView;
class RecordGuard;
class SellView;
class Timer;
class TradeTimeSource;
struct basket_f;
struct config;

// The one window of the till: full screen, no border, the three screens on top of each other in
// viewStack (product overview, sales screen, main menu), one shown at a time. Its
// MessageReceived routes the application object's answers to the screens that show them, turns
// the user's input into screen operations and requests to the application object, and plays the
// scan sound for every barcode. It starts on the sales screen's welcome page.
class MainWindow : public BWindow {
public:
  // The frame is replaced by the main screen's at once; settings only reach the sales screen.
  // guard is the one of the application object's records, handed on to the two screens that
  // read them, and baskets the application object's list of baskets, handed on to the sales
  // screen; both must outlive the window.
  MainWindow(BRect frame, const char* title, config& settings, RecordGuard& guard,
             const RecordList<basket_f>& baskets);
  ~MainWindow() override;

  void MessageReceived(BMessage* message) override;
  // Tab moves no focus here: every screen of this window is worked by its list's keys, and a
  // focus moved off the list (the main menu's is navigable) would leave them dead.
  void DispatchMessage(BMessage* message, BHandler* handler) override;
  // Posts B_QUIT_REQUESTED to the application object (no export on this path) and agrees.
  bool QuitRequested() override;
  void WorkspaceActivated(int32 workspace, bool active) override;
  void WindowActivated(bool active) override;

  std::shared_ptr<TradeTimeSource> TradeTimes() const { return tradeTimes; }
  // Keeps to one product editor at a time, for every opener of the editor.
  std::shared_ptr<EditorGate> Editors() const { return editorGate; }

  // The scan sound thread started last (-1 before the first barcode; see ui/ScanSound.h).
  thread_id LastScanSound() const { return lastScanSound; }

  // For the window's tests; the views belong to the view tree.
  MainView* MainMenu() const { return mainView; }
  ProductView* Products() const { return productView; }
  QuorStackView* ViewStack() const { return viewStack; }
  Timer* TradeTimer() const { return timer.get(); }
  HeldInputFilter* HeldInput() const { return heldInput; }
  BarcodeFilter* Barcodes() const { return barcodes; }
  // Tells when a pending save has waited long enough to be shown as waiting.
  Timer* SaveNoticeTimer() const { return saveNoticeTimer.get(); }
  NoticeLine* Notice() const { return noticeLine; }
  // What the sales screen shows (its pages, texts, list and current basket), only to be read.
  const SellView& SalesScreen() const { return *sellView; }

  // How long a save may wait for its answer before the notice line says so.
  static constexpr bigtime_t kSaveNoticeDelay = 300000;

private:
  void MainMenuChosen(BMessage* message);
  void BarcodeEntered(BMessage* message);
  void OpenManualInput();
  void ProductInvoked();
  void NextBasket();
  void PrevBasket();
  void SaveBasket();
  // The sale's end on the welcome page, thanks or abort, until the timer brings the scan prompt.
  enum class SaleEnd { kThanks, kAborted };
  void EndSale(SaleEnd end);
  void ShowBackupFailed(const BMessage* message);
  void EscapePressed();
  // The application object's answer to a basket save, and its other storing failures.
  bool AnswersPendingSave(const BMessage* message) const;
  void BasketSaved(BMessage* message);
  void BasketNotSaved(BMessage* message);
  void StoringFailed(BMessage* message);
  static void ShowAlert(const BString& text);
  void ShowCursor(bool shown);

  MainView* mainView;
  SellView* sellView;
  ProductView* productView;
  QuorStackView* viewStack;
  DayEndView* dayEndView;  // a child of the window, like viewStack
  std::unique_ptr<Timer> timer;
  std::shared_ptr<TradeTimeSource> tradeTimes;
  std::shared_ptr<EditorGate> editorGate;
  thread_id lastScanSound = -1;
  // While a save is pending (pendingBasket set), the sale stays on display and the input that
  // would change it is held. The filter belongs to the window; the basket is only compared, by
  // pointer and serial, with the one an answer names.
  HeldInputFilter* heldInput;
  BarcodeFilter* barcodes;  // belongs to the window
  // Says "Verkauf wird gespeichert …" once a save has waited kSaveNoticeDelay, and why a scan
  // was not taken; belongs to the view tree.
  NoticeLine* noticeLine;
  std::unique_ptr<Timer> saveNoticeTimer;
  uint64 saveCount = 0;  // saves asked for so far; a notice due names the one it is for
  void SaveNoticeDue(const BMessage* message);
  void ScanRefused();
  RecordRef<basket_f> pendingBasket;
};
