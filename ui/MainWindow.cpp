// MainWindow's routing of the application's answers to the screens, and of input to requests.

#include "ui/MainWindow.h"

#include <cstdio>

#include "app/Backup.h"
#include "app/Config.h"
#include "app/DamageCheck.h"
#include "app/DayEndProgress.h"
#include "app/GermanReason.h"
#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/shop/ShopLink.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Font.h"
#include "kit/interface/Screen.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/OS.h"
#include "kit/support/Debug.h"
#include "ui/BarcodeFilter.h"
#include "ui/DayEndView.h"
#include "ui/EditorGate.h"
#include "ui/HeldInputFilter.h"
#include "ui/MainFilter.h"
#include "ui/MainView.h"
#include "ui/ManualBCInputWindow.h"
#include "ui/NoticeLine.h"
#include "ui/ProductView.h"
#include "ui/QuorStackView.h"
#include "ui/ScanSound.h"
#include "ui/SellView.h"
#include "ui/Theme.h"
#include "ui/Timer.h"
#include "ui/TradeTimeSource.h"

namespace {

constexpr uint32 kStackFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE;
// The save-notice timer's message; "save" (int64) is the save it was started for.
constexpr uint32 kSaveNoticeDue = SAVE_NOTICE_DUE;

}  // namespace

MainWindow::MainWindow(BRect frame, const char* title, config& settings, RecordGuard& guard,
                       const RecordList<basket_f>& baskets)
  : BWindow(frame, title, B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_MOVABLE, B_CURRENT_WORKSPACE)
{
  const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  MoveTo(0, 0);
  ResizeTo(screen.Width(), screen.Height());

  productView = new ProductView(Bounds(), guard);
  sellView = new SellView(Bounds(), settings, guard, baskets);
  mainView = new MainView(Bounds());

  viewStack = new QuorStackView(Bounds(), "view stack", 3, B_FOLLOW_ALL_SIDES, kStackFlags);
  BView* pages[] = {productView, sellView, mainView};
  viewStack->AddViews(pages);
  AddChild(viewStack);
  viewStack->SelectView(STACK_SELL_VIEW);
  // After the screens, so that it stands in front of them.
  noticeLine = new NoticeLine(Bounds());
  AddChild(noticeLine);
  // Over every screen: the day's end's line and bar, hidden until it runs long.
  dayEndView = new DayEndView(Bounds());
  AddChild(dayEndView);

  // Common filters run in the order added: the shortcut keys are seen before the barcode filter
  // swallows a scan's keys, so escape works in the middle of a scan.
  AddCommonFilter(new MainFilter);
  barcodes = new BarcodeFilter;
  AddCommonFilter(barcodes);
  // Last, so that it holds what the two above made of the keys while a save is pending.
  heldInput = new HeldInputFilter;
  AddCommonFilter(heldInput);

  timer = std::make_unique<Timer>();
  timer->SetTarget(this, nullptr);
  timer->SetMessage(new BMessage(TRADE_TIME_EXPIRED));

  saveNoticeTimer = std::make_unique<Timer>();
  saveNoticeTimer->SetTarget(this, nullptr);

  tradeTimes = std::make_shared<TradeTimeSource>(sellView);
  editorGate = std::make_shared<EditorGate>();
  productView->SetEditorGate(editorGate);
}

MainWindow::~MainWindow()
{
  // The views go with the platform window after this; nobody may reach the sales screen then.
  tradeTimes->Detach();
}

// Records lock: the records behind the pointers of ADD_PRODUCT, UPDATE_PRODUCT, ADD_TRADE and
// UPDATE_TRADE, and the basket list, belong to the application thread. This window never reads
// them itself; it only passes on the references its messages give (app/RecordMessage.h).
// SellView and ProductView take the RecordGuard's lock inside each of their operations and follow
// a reference only once the guard has resolved it,
// so the handlers below call them without holding the lock (and SellView::InitTradeTime locks
// for itself too). Nothing here waits for the application thread while holding that lock.
void MainWindow::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case MAIN_MENU_MSG:
      MainMenuChosen(message);
      break;
    case ADD_PRODUCT:
      // One product when it is new; at start-up, every product in one message.
      productView->AddProducts(FindRefs<product_f>(*message));
      break;
    case UPDATE_PRODUCT:
      if (const RecordRef<product_f> product = FindRef<product_f>(*message); !product.IsNull()) {
        productView->UpdateProduct(product);
        sellView->UpdateCurrentBasketSoon();
      }
      break;
    case ADD_TRADE:
      sellView->AddTrade(FindRef<trade_info>(*message));
      // Held keys typed after a scan act on the line it made.
      heldInput->Answered(HeldInputFilter::Answer::kScan);
      break;
    case UPDATE_TRADE:
      sellView->UpdateTrade(FindRef<trade_info>(*message));
      heldInput->Answered(HeldInputFilter::Answer::kScan);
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
      sellView->ShowScanPrompt();
      break;
    case BACKUP_FAILED:
      ShowBackupFailed(message);
      break;
    case DATABASE_DAMAGED:
      ShowAlert(BString(kDamageFoundText) << message->GetString("error", ""));
      break;
    case DAY_END_PROGRESS:
      dayEndView->Update(message);
      break;
    case BASKET_SAVED:
      BasketSaved(message);
      break;
    case kSaveNoticeDue:
      SaveNoticeDue(message);
      break;
    case BASKET_NOT_SAVED:
      BasketNotSaved(message);
      break;
    case PRODUCT_NOT_SAVED:
      // The answer to a scan of a withdrawn product that could not be put back on sale.
      heldInput->Answered(HeldInputFilter::Answer::kScan);
      StoringFailed(message);
      break;
    case EXPORT_FAILED:
    case HISTORY_NOT_READ:
      StoringFailed(message);
      break;
    case SHOP_STATUS:
      sellView->SetShopNotice(message->GetString("notice", ""));
      break;
    default:
      BWindow::MessageReceived(message);
      break;
  }
}

void MainWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
  if (message->what == B_KEY_DOWN && uint8(message->GetInt8("byte", 0)) == B_TAB)
    return;
  BWindow::DispatchMessage(message, handler);
}

void MainWindow::ShowBackupFailed(const BMessage* message)
{
  char text[1024];
  std::snprintf(text, sizeof text, kBackupFailedFormat, message->GetString("directory", ""),
                GermanReason(message->GetString("error", "")).String());
  ShowAlert(BString(text));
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
  // An empty barcode (two framing keys in a row) is no scan. Every other one is heard, taken or
  // not: a scan without a sound would look like a scanner fault.
  if (*message->GetString("barcode", "") == '\0')
    return;
  lastScanSound = ScanSound::Start();
  // While a product editor is open the barcode belongs to it, not to the screen behind it.
  if (editorGate->IsHeld()) {
    ScanRefused();
    return;
  }

  if (!productView->IsHidden())
    productView->BarcodeEntered(BString(message->GetString("barcode", "")));

  if (sellView->IsHidden())
    return;

  sellView->OpenSale();

  // The same message goes on, with its "barcode", as the sale request. A new basket becomes
  // current only with the answer; until then every scan carries the new sale's own time.
  message->what = SELL_PRODUCT;
  AddTime(*message, "tradetime", sellView->InitTradeTime());
  if (be_app)
    be_app->PostMessage(message);
  heldInput->SaleRequested();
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
  productView->EditSelectedProduct();
}

void MainWindow::NextBasket()
{
  if (sellView->IsHidden())
    return;
  if (!sellView->OpenSale())
    sellView->ShowNextBasket();
}

void MainWindow::PrevBasket()
{
  if (sellView->IsHidden())
    return;
  // A new sale first: with no sale before it (an empty database) the page then shows today's
  // new sale instead of a heading that was never filled in.
  sellView->OpenSale();
  sellView->ShowPrevBasket();
}

// The thank-you comes only with the application object's answer that the basket is committed;
// until then the sale stays on display and what would change it is held. A sale without a
// basket (nothing sold yet) has nothing to store and is thanked for at once.
void MainWindow::SaveBasket()
{
  if (sellView->IsHidden() || !sellView->IsSaleOpen())
    return;
  pendingBasket = sellView->HoldForSave();
  if (!pendingBasket.IsNull()) {
    heldInput->Await(HeldInputFilter::Answer::kSave);
    // Most saves are answered at once; one that waits (the store is locked) is said to wait.
    BMessage due(kSaveNoticeDue);
    due.AddInt64("save", int64(++saveCount));
    saveNoticeTimer->SetMessage(new BMessage(due));
    saveNoticeTimer->Start(kSaveNoticeDelay);
    return;
  }
  EndSale(SaleEnd::kThanks);
}

// The thanks or the abort stays on the welcome page until the timer gives back the scan prompt.
void MainWindow::EndSale(SaleEnd end)
{
  if (end == SaleEnd::kThanks)
    sellView->ShowThanks();
  else
    sellView->ShowAborted();
  timer->Start(kTimerTime);
}

// A timer's threads deliver the message it had last, so a notice started for an earlier save
// may name a later one; it is shown only while that one is still pending.
void MainWindow::SaveNoticeDue(const BMessage* message)
{
  int64 save = 0;
  if (!pendingBasket.IsNull() && message->FindInt64("save", &save) == B_OK && uint64(save) == saveCount)
    noticeLine->Say(NoticeLine::Kind::kSaving);
}

// The editor comes to the front, so that the user sees what keeps the scan, and the notice line
// says why it was not sold. It goes once this window has the keys again.
void MainWindow::ScanRefused()
{
  editorGate->CallHolderToFront();
  noticeLine->Say(NoticeLine::Kind::kScanRefused);
}

bool MainWindow::AnswersPendingSave(const BMessage* message) const
{
  return !pendingBasket.IsNull() && FindRef<basket_f>(*message) == pendingBasket;
}

void MainWindow::BasketSaved(BMessage* message)
{
  if (!AnswersPendingSave(message))
    return;
  pendingBasket = RecordRef<basket_f>();
  noticeLine->TakeBack(NoticeLine::Kind::kSaving);
  EndSale(SaleEnd::kThanks);
  // The next customer's first scan, held meanwhile, now starts a new sale.
  heldInput->Answered(HeldInputFilter::Answer::kSave);
}

// The sale stays on display as not stored, with all its lines, and space tries again. What was
// typed or scanned meanwhile is dropped: the alert has the keyboard now.
void MainWindow::BasketNotSaved(BMessage* message)
{
  if (!AnswersPendingSave(message))
    return;
  const RecordRef<basket_f> basket = pendingBasket;
  pendingBasket = RecordRef<basket_f>();
  noticeLine->TakeBack(NoticeLine::Kind::kSaving);
  heldInput->Drop();
  sellView->ResumeSale(basket);
  ShowAlert(BString(kBasketNotSavedString) << GermanReason(message->GetString("error", "")));
}

void MainWindow::StoringFailed(BMessage* message)
{
  if (message->what == EXPORT_FAILED) {
    char text[1024];
    std::snprintf(text, sizeof text, kExportFailedFormat, message->GetString("directory", ""),
                  GermanReason(message->GetString("error", "")).String());
    ShowAlert(BString(text));
  } else if (message->what == HISTORY_NOT_READ) {
    ShowAlert(BString(kHistoryNotReadString) << GermanReason(message->GetString("error", "")));
  } else {
    ShowAlert(BString(kProductNotSavedString) << GermanReason(message->GetString("error", "")));
  }
}

// Shown on its own, in front; Enter or space closes it.
void MainWindow::ShowAlert(const BString& text)
{
  auto* alert = new BAlert("error", text.String(), "ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT);
  alert->SetShortcut(0, B_SPACE);
  BFont font(be_plain_font);
  font.SetSize(FONT_SIZE);
  alert->TextView()->SetFontAndColor(&font, B_FONT_ALL);
  alert->Go(nullptr);
}

void MainWindow::EscapePressed()
{
  // Keys after this act on another page or sale than the one a scan's line was awaited for.
  heldInput->SaleLeft();
  if (!productView->IsHidden()) {
    viewStack->SelectView(STACK_MAIN_VIEW);
    mainView->MakeFocus(true);
  }
  // After the step above the sales screen is hidden, so at most one of the two acts.
  if (sellView->IsHidden())
    return;
  if (sellView->IsSaleOpen()) {
    // The sale is aborted: the basket stays with the application object, unchanged and unsaved.
    EndSale(SaleEnd::kAborted);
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
  // A scan whose answer is an editor or an alert in front gets no other answer here.
  if (!active)
    heldInput->Answered(HeldInputFilter::Answer::kScan);
  if (active)
    noticeLine->TakeBack(NoticeLine::Kind::kScanRefused);
}
