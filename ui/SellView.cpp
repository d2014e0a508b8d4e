// SellView's pages, keys and paging through the sales history.

#include "ui/SellView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_set>

#include "app/Config.h"
#include "app/MessageCodes.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/Field.h"
#include "kit/interface/StringView.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "kit/support/List.h"
#include "kit/support/String.h"
#include "ui/PostToApplication.h"
#include "ui/BitmapView.h"
#include "ui/Layout.h"
#include "ui/QuorStackView.h"
#include "ui/RecordsLock.h"
#include "ui/SellListView.h"
#include "ui/Theme.h"

namespace {

constexpr uint32 kStackFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE;

BStringView* MakeText(BRect frame, const char* name, const char* text, uint32 resizingMode, float size,
                      alignment align)
{
  auto* view = new BStringView(frame, name, text, resizingMode, B_WILL_DRAW);
  BFont font(be_plain_font);
  font.SetSize(size);
  view->SetFont(&font);
  view->SetAlignment(align);
  // A total, a date or a welcome line too wide for its cell is shown whole, smaller.
  view->SetTextFit(TextFit::kShrink);
  return view;
}

// A column of the sale list. A count, price or sum too wide for its cell is shown whole in a
// smaller size; the truncation only acts on a text too long even for the smallest size.
BStringColumn* ShrinkingColumn(const char* title, float width, float maxWidth, uint32 truncation)
{
  auto* column = new BStringColumn(title, width, 10, maxWidth, truncation, B_ALIGN_LEFT);
  column->SetTextFit(TextFit::kShrink);
  return column;
}

Layout* MakeLayout(BRect frame, const char* name, signed char orientation, rgb_color color)
{
  auto* layout = new Layout(frame, name, B_FOLLOW_ALL_SIDES);
  layout->SetAlignment(orientation);
  layout->SetViewColor(color);
  return layout;
}

// A picture on the row's own colour, so that its see-through parts, or the gap a missing file
// leaves, do not show as a white box.
BitmapView* MakePicture(const char* path, rgb_color rowColor)
{
  auto* picture = new BitmapView(path);
  picture->SetViewColor(rowColor);
  return picture;
}

// "d.m.yyyy h:mm" in local time.
BString TitleFor(int64 tradeTime)
{
  const time_t time = tradeTime;
  struct tm local = {};
  localtime_r(&time, &local);
  char text[64];
  snprintf(text, sizeof text, "%d.%d.%d %d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
           local.tm_hour, local.tm_min);
  return BString(text);
}

void SetText(TradeRow* row, int32 column, const BString& text)
{
  if (auto* field = static_cast<BStringField*>(row->GetField(column)))
    field->SetString(text.String());
  else
    row->SetField(new BStringField(text.String()), column);
}

// The count, price and line-sum texts; the product name is set once, when the row is made.
void SetNumbers(TradeRow* row, const trade_f& trade)
{
  BString count;
  count << static_cast<unsigned long>(trade.number);
  SetText(row, sale_list::NUMBER_COLUMN, count);
  SetText(row, sale_list::PRIZE_COLUMN, trade.prize.Text());
  SetText(row, sale_list::SUM_COLUMN, (trade.prize * trade.number).Text());
}

}  // namespace

SellView::SellView(BRect frame, config& settings, RecordGuard& recordGuard, const RecordList<basket_f>& baskets)
  : BView(frame, "mainview", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS), basketsList(baskets),
    guard(recordGuard)
{
  const BRect outer = frame;
  const BRect inner = frame.InsetByCopy(20, 20);
  const float width = inner.Width();

  SetViewColor(kBorderColor);

  sellStack = new QuorStackView(inner, "sell stack", 2, B_FOLLOW_ALL_SIDES, kStackFlags);
  statusStack = new QuorStackView(outer, "status stack", 3, B_FOLLOW_ALL_SIDES, kStackFlags);

  // Status pages. They are built as large as the whole screen; the pages follow the stack when
  // the welcome page's layout shrinks it to its cell.
  const BRect statusFrame(outer.left, 300, outer.right, 400);
  const uint32 topLeft = B_FOLLOW_LEFT | B_FOLLOW_TOP;
  scanPrompt = MakeText(statusFrame, "SS", kScanString, topLeft, FONT_SIZE, B_ALIGN_CENTER);
  successText = MakeText(statusFrame, "SS", kSuccessString, topLeft, FONT_SIZE_BIG, B_ALIGN_CENTER);
  successText->SetHighColor(kTradeSuccessColor);
  abortText = MakeText(statusFrame, "AS", kAbortString, topLeft, FONT_SIZE_BIG, B_ALIGN_CENTER);
  abortText->SetHighColor(kTradeAbortColor);
  BStringView* statusTexts[] = {scanPrompt, successText, abortText};
  const char* statusNames[] = {"Layout status", "Layout success", "Layout abort"};
  BView* statusPages[3];
  for (int i = 0; i < 3; ++i) {
    Layout* page = MakeLayout(outer, statusNames[i], VERTIKAL, kViewColor);
    page->AddView(statusTexts[i], 100, true);
    statusPages[i] = page;
  }

  // Welcome page.
  const BRect stackBounds = sellStack->Bounds();
  const BRect welcomeFrame(outer.left, 100, outer.right, 200);
  welcomePage = MakeLayout(stackBounds, "LayoutV", VERTIKAL, kViewColor);
  welcomeLine1 = MakeText(welcomeFrame, "WS", settings.welcomeString1.String(), topLeft, FONT_SIZE_BIG, B_ALIGN_CENTER);
  BStringView* welcomeLine2 =
    MakeText(welcomeFrame, "WS", settings.welcomeString2.String(), topLeft, FONT_SIZE_BIG, B_ALIGN_CENTER);
  Layout* arrows = MakeLayout(stackBounds, "pictureH", HORIZONTAL, kBorderColor);
  arrows->AddView(MakePicture("./pictures/left.png", kBorderColor), 15, true);
  arrows->AddSpacer(70);
  arrows->AddView(MakePicture("./pictures/right.png", kBorderColor), 15, true);
  welcomePage->AddView(welcomeLine1, 20, true);
  welcomePage->AddView(welcomeLine2, 20, true);
  welcomePage->AddView(statusStack, 40, false);
  welcomePage->AddView(arrows, 10, false);

  // Sale list.
  tradeList = new SellListView(BRect(0, 0, 100, 100), "trade list");
  BFont listFont(be_plain_font);
  listFont.SetSize(FONT_SIZE);
  tradeList->SetFont(&listFont);
  tradeList->ShowScrollBar(false);
  tradeList->SetSelectionColor(kBorderColor);
  tradeList->SetSelectionMode(B_SINGLE_SELECTION_LIST);
  tradeList->SetBackgroundColor(kModifiedColor);
  tradeList->SetSortingEnabled(false);
  tradeList->AddColumn(ShrinkingColumn("Anzahl", width * 0.15f, width, B_TRUNCATE_MIDDLE), sale_list::NUMBER_COLUMN);
  tradeList->AddColumn(ShrinkingColumn("Produkt", width * 0.55f, width, B_TRUNCATE_END), sale_list::NAME_COLUMN);
  tradeList->AddColumn(ShrinkingColumn("Preis", width * 0.15f, width, B_TRUNCATE_BEGINNING), sale_list::PRIZE_COLUMN);
  tradeList->AddColumn(ShrinkingColumn("Summe", width * 0.15f, width, B_TRUNCATE_BEGINNING), sale_list::SUM_COLUMN);

  // Sale page.
  const BRect headingFrame(0, 10, inner.right, 80);
  sellPage = MakeLayout(stackBounds, "LayoutV", VERTIKAL, kViewColor);
  Layout* titleRow = MakeLayout(stackBounds, "LayoutH", HORIZONTAL, kViewColor);
  titleLabel = MakeText(headingFrame, "SuS", kIntroString, B_FOLLOW_RIGHT, FONT_SIZE, B_ALIGN_LEFT);
  dateLabel = MakeText(headingFrame, "SuS", " date", B_FOLLOW_RIGHT, FONT_SIZE, B_ALIGN_RIGHT);
  titleRow->AddView(titleLabel, 50, false);
  titleRow->AddView(dateLabel, 50, false);
  Layout* sumRow = MakeLayout(stackBounds, "sumLayoutH", HORIZONTAL, kViewColor);
  sumRow->AddSpacer(50);
  sumRow->AddView(MakeText(headingFrame, "SuS", kSumString, B_FOLLOW_RIGHT, FONT_SIZE_BIG, B_ALIGN_LEFT), 30, false);
  sumValue = MakeText(headingFrame, "SuS", "0", B_FOLLOW_RIGHT, FONT_SIZE_BIG, B_ALIGN_RIGHT);
  sumRow->AddView(sumValue, 20, false);
  Layout* keys = MakeLayout(stackBounds, "pictureH", HORIZONTAL, kBorderColor);
  keys->AddView(MakePicture("./pictures/esc.png", kBorderColor), 15, true);
  keys->AddView(MakePicture("./pictures/space.png", kBorderColor), 60, true);
  keys->AddView(MakePicture("./pictures/backspace.png", kBorderColor), 25, true);
  sellPage->AddView(titleRow, 7, false);
  sellPage->AddView(tradeList, 70, false);
  sellPage->AddView(sumRow, 13, false);
  sellPage->AddView(keys, 10, false);

  statusStack->AddViews(statusPages);
  BView* sellPages[] = {welcomePage, sellPage};
  sellStack->AddViews(sellPages);
  AddChild(sellStack);
}

SellView::~SellView() = default;

void SellView::SetShopNotice(const char* text)
{
  if (shopNotice == nullptr) {
    if (text[0] == '\0')
      return;
    const BRect bounds = Bounds();
    shopNotice = MakeText(BRect(bounds.left, bounds.bottom - 19, bounds.right, bounds.bottom), "shop notice", text,
                          B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, 15, B_ALIGN_CENTER);
    shopNotice->SetViewColor(kBorderColor);
    shopNotice->SetHighColor(kTradeAbortColor);
    AddChild(shopNotice);
    return;
  }
  if (strcmp(shopNotice->Text(), text) == 0)
    return;
  shopNotice->SetText(text);
}

const char* SellView::ShopNoticeText() const
{
  return shopNotice ? shopNotice->Text() : "";
}

void SellView::MakeFocus(bool focus)
{
  tradeList->MakeFocus(focus);
}

int64 SellView::InitTradeTime()
{
  // The window thread changes the current basket and its serial together under the records
  // lock, so under the lock they are read as one pair; the guard then says whether a save has
  // deleted that basket meanwhile.
  RecordsLock lock(guard);
  if (basket_f* basket = HeldCurrentBasket())
    return basket->id;
  return NewSaleTime();
}

// Two customers served within one second are two sales: a new sale never takes the second of
// one before it, nor that of a basket held (paged to, or dated ahead of the clock).
int64 SellView::NewSaleTime()
{
  if (fNewSaleTime != 0)
    return fNewSaleTime;
  int64 time = std::max(int64(real_time_clock()), fLastNewSaleTime + 1);
  std::unordered_set<int64> taken;
  for (const basket_f* basket : basketsList)
    if (basket->id >= time)
      taken.insert(basket->id);
  while (taken.count(time) != 0)
    ++time;
  fNewSaleTime = time;
  fLastNewSaleTime = time;
  return time;
}

void SellView::AddTrade(RecordRef<trade_info> ref)
{
  RecordsLock lock(guard);
  if (trade_info* line = guard.Resolve(ref))
    ShowLine(line);
}

void SellView::UpdateTrade(RecordRef<trade_info> ref)
{
  RecordsLock lock(guard);
  TradeRow* row = FindRow(ref);
  trade_info* line = guard.Resolve(ref);
  if (row == nullptr || line == nullptr || line->trade == nullptr)
    return;

  SetNumbers(row, *line->trade);
  tradeList->UpdateRow(row);
  SetSum(line->basket->sum);
  tradeList->SetBackgroundColor(line->basket->saved ? kSavedColor : kModifiedColor);
}

void SellView::ShowBasket(RecordRef<basket_f> ref)
{
  RecordsLock lock(guard);
  // A basket that a save emptied and deleted may still be the one paged to, and another may
  // have taken its address since: show a new one.
  basket_f* basket = guard.Resolve(ref);

  tradeList->Clear();
  dateLabel->SetText(TitleFor(basket ? basket->id : int64(real_time_clock())).String());
  sumValue->SetText("0");
  SetCurrent(basket);
  if (basket == nullptr) {
    tradeList->SetBackgroundColor(kModifiedColor);
    return;
  }
  // The list was just emptied and a basket holds each line once: no row to look for. The lines
  // of a held basket are held.
  for (trade_info* line : basket->trades) {
    if (line->state != TRADE_STATE_REMOVE)
      ShowLine(line, RowLookup::kNew);
  }
  tradeList->SetBackgroundColor(basket->saved ? kSavedColor : kModifiedColor);
}

void SellView::ShowPrevBasket()
{
  // Waiting for the application thread with the records lock held would stop it at its next
  // change of a record, so the question is only asked when this thread holds no lock.
  const bool mayAsk = !guard.Lock().IsLocked();
  if (ShowHeldPrevBasket() || !mayAsk)
    return;
  {
    RecordsLock lock(guard);
    if (!guard.OlderBasketsStored())
      return;
  }
  // The basket before is in the database: the application object reads it into the front of
  // the list before it answers. The list is then looked at afresh, the current basket included.
  // A read that failed is not taken for the first sale: the window says why.
  BString reason;
  if (AskForOlderBasket(&reason)) {
    ShowHeldPrevBasket();
  } else if (!reason.IsEmpty() && Window() != nullptr) {
    BMessage failed(HISTORY_NOT_READ);
    failed.AddString("error", reason);
    Window()->PostMessage(&failed);
  }
}

bool SellView::ShowHeldPrevBasket()
{
  RecordsLock lock(guard);
  basket_f* current = HeldCurrentBasket();
  const int32 count = basketsList.CountItems();
  int32 index = current ? basketsList.IndexOf(current) : -1;
  if (index == -1)
    index = count;
  if (index - 1 >= 0) {
    if (basket_f* previous = basketsList.ItemAt(index - 1))
      ShowBasket(RecordRef(previous));
    return true;
  }
  return false;
}

bool SellView::AskForOlderBasket(BString* reason)
{
  if (be_app == nullptr)
    return false;
  BMessage request(LOAD_OLDER_BASKET);
  BMessage reply;
  if (BMessenger(be_app).SendMessage(&request, &reply) != B_OK)
    return false;
  *reason = reply.GetString("error", "");
  return reply.GetBool("loaded", false);
}

void SellView::ShowNextBasket()
{
  RecordsLock lock(guard);
  basket_f* current = HeldCurrentBasket();
  const int32 count = basketsList.CountItems();
  const int32 index = current ? basketsList.IndexOf(current) : -1;
  if (index == -1 || index + 1 > count - 1)
    ShowBasket(RecordRef<basket_f>());
  else
    ShowBasket(RecordRef(basketsList.ItemAt(index + 1)));
}

void SellView::ShowNewBasket()
{
  {
    RecordsLock lock(guard);
    fNewSaleTime = 0;
  }
  ShowBasket(RecordRef<basket_f>());
}

void SellView::UpdateCurrentBasket()
{
  rebuildPosted = false;
  RecordsLock lock(guard);
  ShowBasket(CurrentRef());
}

void SellView::UpdateCurrentBasketSoon()
{
  BWindow* window = Window();
  if (window == nullptr) {
    UpdateCurrentBasket();
    return;
  }
  if (rebuildPosted)
    return;
  rebuildPosted = true;
  if (window->PostMessage(UPDATE_BASKET) != B_OK)
    UpdateCurrentBasket();
}

bool SellView::OpenSale()
{
  if (IsSaleOpen())
    return false;
  sellStack->SelectView(SELL_VIEW);
  tradeList->MakeFocus(true);
  ShowNewBasket();
  return true;
}

bool SellView::IsSaleOpen() const
{
  return sellStack->CurrentView() == SELL_VIEW;
}

RecordRef<basket_f> SellView::HoldForSave()
{
  BMessage message(SAVE_TRADE);
  RecordRef<basket_f> posted;
  {
    RecordsLock lock(guard);
    if (basket_f* basket = HeldCurrentBasket()) {
      posted = RecordRef(basket);
      AddRef(message, posted);
    }
  }
  PostToApplication(message);
  // A basket paged to was shown as stored; until the answer it is one being stored.
  if (!posted.IsNull())
    tradeList->SetBackgroundColor(kModifiedColor);
  return posted;
}

void SellView::ShowThanks()
{
  tradeList->SetBackgroundColor(kSavedColor);
  LeaveSale(TRADE_SUCCESS_VIEW);
}

void SellView::ShowAborted()
{
  LeaveSale(TRADE_ABORT_VIEW);
}

void SellView::ShowScanPrompt()
{
  statusStack->SelectView(STATUS_VIEW);
}

void SellView::LeaveSale(int32 statusPage)
{
  SetCurrentBasket(RecordRef<basket_f>());
  statusStack->SelectView(statusPage);
  sellStack->SelectView(WELCOME_VIEW);
}

void SellView::ResumeSale(RecordRef<basket_f> basket)
{
  ShowBasket(basket);
  tradeList->MakeFocus(true);
}

void SellView::SetCurrentBasket(RecordRef<basket_f> basket)
{
  RecordsLock lock(guard);
  currentBasket = basket.Address();
  currentSerial = basket.Serial();
}

RecordRef<basket_f> SellView::CurrentBasket() const
{
  RecordsLock lock(guard);
  return CurrentRef();
}

int32 SellView::SalePage() const
{
  return sellStack->CurrentView();
}

int32 SellView::StatusPage() const
{
  return statusStack->CurrentView();
}

const char* SellView::DateText() const
{
  return dateLabel->Text();
}

const char* SellView::SumText() const
{
  return sumValue->Text();
}

void SellView::ShowLine(trade_info* line, RowLookup lookup)
{
  // The new sale has its basket now; its title is the time it is stored with.
  if (line->basket->id == fNewSaleTime)
    fNewSaleTime = 0;
  if (currentBasket.load() != line->basket)
    dateLabel->SetText(TitleFor(line->basket->id).String());
  SetCurrent(line->basket);
  if (line->trade == nullptr)
    return;

  // The answers of the application object are read when they are handled, not when they were
  // sent: an UPDATE_PRODUCT or UPDATE_BASKET handled first may have shown this line already.
  const RecordRef<trade_info> ref(line);
  TradeRow* row = lookup == RowLookup::kFind ? FindRow(ref) : nullptr;
  if (row) {
    SetNumbers(row, *line->trade);
    tradeList->UpdateRow(row);
  } else {
    row = new TradeRow();
    row->line = ref;
    SetNumbers(row, *line->trade);
    SetText(row, sale_list::NAME_COLUMN, line->product ? line->product->name : BString());
    tradeList->AddRow(row);
  }
  SetSum(line->basket->sum);
  tradeList->SetFocusRow(row, true);
  tradeList->ScrollTo(row);
  tradeList->SetBackgroundColor(kModifiedColor);
}

void SellView::SetSum(Money sum)
{
  sumValue->SetText(sum.Text().String());
}

// A row kept from before a save may carry the address of a line deleted since; only the
// serial tells it from a new line at that address.
TradeRow* SellView::FindRow(RecordRef<trade_info> line) const
{
  for (int32 i = 0; BRow* row = tradeList->RowAt(i); ++i) {
    auto* tradeRow = static_cast<TradeRow*>(row);
    if (tradeRow->line == line)
      return tradeRow;
  }
  return nullptr;
}

void SellView::SetCurrent(basket_f* basket)
{
  SetCurrentBasket(RecordRef<basket_f>(basket));
}

basket_f* SellView::HeldCurrentBasket() const
{
  return guard.Resolve(CurrentRef());
}

RecordRef<basket_f> SellView::CurrentRef() const
{
  return RecordRef<basket_f>(currentBasket.load(), currentSerial.load());
}
