#include "ui/MainWindow.h"

#include <cstring>

#include "app/Config.h"
#include "app/Constants.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/interface/Screen.h"
#include "kit/kernel/OS.h"
#include "kit/media/Sound.h"
#include "kit/media/SoundPlayer.h"
#include "kit/storage/Entry.h"
#include "kit/support/Debug.h"
#include "ui/BarcodeFilter.h"
#include "ui/MainFilter.h"
#include "ui/MainView.h"
#include "ui/ManualBCInputWindow.h"
#include "ui/ProductView.h"
#include "ui/QuorStackView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Timer.h"

namespace {

constexpr uint32 kStackFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE;
constexpr size_t kSoundPathBuffer = 512;

}  // namespace

int32 playsound(void*)
{
  char path[kSoundPathBuffer] = {};
  thread_id sender;
  receive_data(&sender, path, sizeof path - 1);

  BSoundPlayer player;
  BEntry entry(path, true);
  entry_ref ref;
  if (entry.InitCheck() == B_OK && entry.GetRef(&ref) == B_OK) {
    auto* sound = new BSound(&ref, false);
    if (sound->InitCheck() == B_OK) {
      player.Start();
      player.SetVolume(1.0f);
      const play_id id = player.StartPlaying(sound);
      // The player keeps its own reference while the sound plays.
      sound->ReleaseRef();
      if (id > 0)
        player.WaitForSound(id);
    } else {
      sound->ReleaseRef();
    }
  }
  return 0;
}

int32 TradeTimeSource::InitTradeTime()
{
  std::lock_guard<std::mutex> lock(fMutex);
  return fView ? fView->InitTradeTime() : int32(real_time_clock());
}

void TradeTimeSource::Detach()
{
  std::lock_guard<std::mutex> lock(fMutex);
  fView = nullptr;
}

MainWindow::MainWindow(BRect frame, const char* title, config& settings)
  : BWindow(frame, title, B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_MOVABLE, B_CURRENT_WORKSPACE)
{
  const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  MoveTo(0, 0);
  ResizeTo(screen.Width(), screen.Height());

  productView = new ProductView(Bounds());
  sellView = new SellView(Bounds(), settings);
  mainView = new MainView(Bounds());

  viewStack = new QuorStackView(Bounds(), "view stack", 3, B_FOLLOW_ALL_SIDES, kStackFlags);
  BView* pages[] = {productView, sellView, mainView};
  viewStack->AddViews(pages);
  AddChild(viewStack);
  viewStack->SelectView(STACK_SELL_VIEW);

  // Common filters run in the order added: the shortcut keys are seen before the barcode filter
  // swallows a scan's keys, so escape works in the middle of a scan.
  AddCommonFilter(new MainFilter);
  AddCommonFilter(new BarcodeFilter);

  timer = std::make_unique<Timer>();
  timer->SetTarget(this, nullptr);
  timer->SetMessage(new BMessage(TRADE_TIME_EXPIRED));

  tradeTimes = std::make_shared<TradeTimeSource>(sellView);
}

MainWindow::~MainWindow()
{
  // The views go with the platform window after this; nobody may reach the sales screen then.
  tradeTimes->Detach();
}

void MainWindow::SetRecordGuard(RecordGuard* guard)
{
  sellView->SetRecordGuard(guard);
  productView->SetRecordGuard(guard);
}

// Records lock: the records behind the pointers of ADD_PRODUCT, UPDATE_PRODUCT, ADD_TRADE and
// UPDATE_TRADE, and the basket list, belong to the application thread. This window never reads
// them itself; it only passes the pointers on. SellView and ProductView take the RecordGuard's
// lock inside each of their operations and follow a pointer only while the guard still holds it,
// so the handlers below call them without holding the lock (and SellView::InitTradeTime locks
// for itself too). Nothing here waits for the application thread while holding that lock.
void MainWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case MAIN_MENU_MSG:
      MainMenuChosen(message);
      break;
    case ADD_PRODUCT:
      if (auto* product = static_cast<product_f*>(message->GetPointer("product")))
        productView->AddProduct(product);
      break;
    case UPDATE_PRODUCT:
      if (auto* product = static_cast<product_f*>(message->GetPointer("product"))) {
        productView->UpdateProduct(product);
        sellView->UpdateCurrentBasket();
      }
      break;
    case ADD_TRADE:
      if (auto* line = static_cast<trade_info*>(message->GetPointer("tradeinfo")))
        sellView->AddTrade(line);
      break;
    case UPDATE_TRADE:
      if (auto* line = static_cast<trade_info*>(message->GetPointer("tradeinfo")))
        sellView->UpdateTrade(line);
      break;
    case UPDATE_BASKET:
      sellView->UpdateCurrentBasket();
      break;
    case BARCODE_ENTERED:
      BarcodeEntered(message);
      break;
    case MANUAL_ENTER_REQUEST:
      OpenManualInput();
      break;
    case PRODUCT_INVOKED:
      ProductInvoked();
      break;
    case NEXT_BASKET:
      NextBasket();
      break;
    case PREV_BASKET:
      PrevBasket();
      break;
    case SAVE_BASKET:
      SaveBasket();
      break;
    case ESCAPE_PRESSED:
      EscapePressed();
      break;
    case TRADE_TIME_EXPIRED:
      sellView->statusStack->SelectView(STATUS_VIEW);
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}

void MainWindow::MainMenuChosen(BMessage* message)
{
  void* source = nullptr;
  if (message->FindPointer("source", &source) != B_OK)
    return;
  // Only the menu's own list is looked into; any other pointer could be anything.
  if (source != mainView->listView)
    return;
  auto* item = dynamic_cast<MainListItem*>(mainView->listView->ItemAt(message->GetInt32("index", -1)));
  if (item == nullptr)
    return;

  switch (item->action) {
    case MAIN_MENU_SELL:
      ShowCursor(false);
      viewStack->SelectView(STACK_SELL_VIEW);
      sellView->MakeFocus(true);
      break;
    case MAIN_MENU_PRODUCTS:
      ShowCursor(true);
      viewStack->SelectView(STACK_PRODUCT_VIEW);
      productView->MakeFocus(true);
      break;
    case MAIN_MENU_EXIT:
      // The application object exports, shuts down if so configured, and quits.
      if (be_app)
        be_app->PostMessage(QUIT);
      break;
    default:
      break;
  }
}

void MainWindow::BarcodeEntered(BMessage* message)
{
  lastScanSound = StartScanSound();

  if (!productView->IsHidden())
    productView->BarcodeEntered(BString(message->GetString("barcode", "")));

  if (sellView->IsHidden())
    return;

  if (sellView->sellStack->CurrentView() == WELCOME_VIEW) {
    sellView->sellStack->SelectView(SELL_VIEW);
    sellView->tradeList->MakeFocus(true);
    sellView->ShowNewBasket();
  }

  // The same message goes on, with its "barcode", as the sale request. A new basket becomes
  // current only with the answer, so until then every scan carries the clock time.
  message->what = SELL_PRODUCT;
  message->AddInt32("tradetime", sellView->InitTradeTime());
  if (be_app)
    be_app->PostMessage(message);
}

void MainWindow::OpenManualInput()
{
  if (sellView->IsHidden() && productView->IsHidden())
    return;
  // The window closes itself; nothing here keeps it.
  auto* input = new ManualBCInputWindow(BRect(300, 200, 800, 300), "Barcode Eingabe", this);
  input->Show();
}

void MainWindow::ProductInvoked()
{
  auto* row = static_cast<ProductRow*>(productView->productList->CurrentSelection(nullptr));
  if (row)
    productView->EditProduct(row->product);
}

void MainWindow::NextBasket()
{
  if (sellView->IsHidden())
    return;
  if (sellView->sellStack->CurrentView() == WELCOME_VIEW) {
    sellView->sellStack->SelectView(SELL_VIEW);
    sellView->ShowNewBasket();
    sellView->tradeList->MakeFocus(true);
  } else {
    sellView->ShowNextBasket();
  }
}

void MainWindow::PrevBasket()
{
  if (sellView->IsHidden())
    return;
  if (sellView->sellStack->CurrentView() == WELCOME_VIEW) {
    sellView->sellStack->SelectView(SELL_VIEW);
    sellView->tradeList->MakeFocus(true);
  }
  sellView->ShowPrevBasket();
}

void MainWindow::SaveBasket()
{
  if (sellView->IsHidden() || sellView->sellStack->CurrentView() != SELL_VIEW)
    return;
  sellView->SaveCurrentBasket();
  sellView->statusStack->SelectView(TRADE_SUCCESS_VIEW);
  timer->Start(kTimerTime);
  // Hiding the sale page takes the focus from the sale list, so digits typed on the welcome
  // page change no sale.
  sellView->sellStack->SelectView(WELCOME_VIEW);
}

void MainWindow::EscapePressed()
{
  if (!productView->IsHidden()) {
    viewStack->SelectView(STACK_MAIN_VIEW);
    mainView->MakeFocus(true);
  }
  // After the step above the sales screen is hidden, so at most one of the two acts.
  if (sellView->IsHidden())
    return;
  if (sellView->sellStack->CurrentView() == SELL_VIEW) {
    // The sale is aborted: the basket stays with the application object, unchanged and unsaved.
    sellView->statusStack->SelectView(TRADE_ABORT_VIEW);
    sellView->currentBasket = nullptr;
    timer->Start(kTimerTime);
    sellView->sellStack->SelectView(WELCOME_VIEW);
  } else {
    viewStack->SelectView(STACK_MAIN_VIEW);
    ShowCursor(true);
    mainView->MakeFocus(true);
  }
}

void MainWindow::ShowCursor(bool shown)
{
  if (be_app == nullptr)
    return;
  if (shown)
    be_app->ShowCursor();
  else
    be_app->HideCursor();
}

bool MainWindow::QuitRequested()
{
  if (be_app)
    be_app->PostMessage(B_QUIT_REQUESTED);
  return true;
}

void MainWindow::WorkspaceActivated(int32, bool) {}

void MainWindow::WindowActivated(bool active)
{
  // The line a script that drives the till waits for before it types into another window.
  _debugPrintf("main window %s\n", active ? "active" : "inactive");
}

thread_id MainWindow::StartScanSound()
{
  const thread_id thread = spawn_thread(playsound, kScanSoundThreadName, kScanSoundPriority, nullptr);
  if (thread < 0)
    return thread;
  send_data(thread, kScanSoundDataCode, kScanSoundPath, std::strlen(kScanSoundPath) + 1);
  resume_thread(thread);
  return thread;
}
