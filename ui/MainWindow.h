// MainWindow: the till's one window with its three screens, the trade time source and the scan sound.

#pragma once

#include <memory>
#include <mutex>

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
struct basket_f;
struct config;

// The scan sound: receives a file path with receive_data, plays that sound once and returns 0.
// Without the file or a sound device it ends at once, silently.
int32 playsound(void* data);

// Lets a thread other than the window's ask the sales screen for its trade time without racing
// the window's end: once the window is gone the answer is the clock time, as for no basket.
class TradeTimeSource {
public:
  explicit TradeTimeSource(SellView* view) : fView(view) {}

  int64 InitTradeTime();
  // Called by the window before its views are destroyed.
  void Detach();

private:
  std::mutex fMutex;
  SellView* fView;
};

// The one window of the till: full screen, no border, the three screens on top of each other in
// viewStack (product overview, sales screen, main menu), one shown at a time. Its
// MessageReceived routes the application object's answers to the screens that show them, turns
// the user's input into screen operations and requests to the application object, and plays the
// scan sound for every barcode. It starts on the sales screen's welcome page.
class MainWindow : public BWindow {
public:
  // The frame is replaced by the main screen's at once; settings only reach the sales screen.
  MainWindow(BRect frame, const char* title, config& settings);
  ~MainWindow() override;

  void MessageReceived(BMessage* message) override;
  // Tab moves no focus here: every screen of this window is worked by its list's keys, and a
  // focus moved off the list (the main menu's is navigable) would leave them dead.
  void DispatchMessage(BMessage* message, BHandler* handler) override;
  // Posts B_QUIT_REQUESTED to the application object (no export on this path) and agrees.
  bool QuitRequested() override;
  void WorkspaceActivated(int32 workspace, bool active) override;
  void WindowActivated(bool active) override;

  // The guard of the application object's records, handed on to the two screens that read them.
  // Set once, before the window is shown.
  void SetRecordGuard(RecordGuard* guard);

  std::shared_ptr<TradeTimeSource> TradeTimes() const { return tradeTimes; }
  // Keeps to one product editor at a time, for every opener of the editor.
  std::shared_ptr<EditorGate> Editors() const { return editorGate; }

  // Spawns the scan sound's thread ("scanSound", priority 128), hands it kScanSoundPath and lets
  // it run; does not wait. Returns the thread, or a negative error.
  static thread_id StartScanSound();
  // The scan sound thread started last (-1 before the first barcode).
  thread_id LastScanSound() const { return lastScanSound; }

  static constexpr const char* kScanSoundPath = "./klack";
  static constexpr const char* kScanSoundThreadName = "scanSound";
  static constexpr int32 kScanSoundPriority = 128;
  static constexpr int32 kScanSoundDataCode = 63;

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

  // How long a save may wait for its answer before the notice line says so.
  static constexpr bigtime_t kSaveNoticeDelay = 300000;

  // Used directly by the application side (the basket list, the trade time).
  SellView* sellView;

private:
  void MainMenuChosen(BMessage* message);
  void BarcodeEntered(BMessage* message);
  void OpenManualInput();
  void ProductInvoked();
  void NextBasket();
  void PrevBasket();
  void SaveBasket();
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
  basket_f* pendingBasket = nullptr;
  uint64 pendingSerial = 0;
};
