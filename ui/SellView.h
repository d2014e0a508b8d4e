// The sales screen: the welcome page with its status messages and the sale page with its list.

#pragma once

#include <atomic>

#include "app/RecordList.h"
#include "app/RecordRef.h"
#include "kit/interface/View.h"
#include "kit/support/SupportDefs.h"

class BStringView;
class Layout;
class QuorStackView;
class RecordGuard;
class SellListView;
class TradeRow;
class Money;
struct basket_f;
struct config;
struct trade_info;

// The sales screen. Page WELCOME_VIEW greets the customer and shows one of three status
// messages (statusStack: STATUS_VIEW, TRADE_SUCCESS_VIEW, TRADE_ABORT_VIEW); page SELL_VIEW
// shows one basket: its date, its lines in tradeList and its total. The screen changes no
// record; it shows what the application object announces and asks it to store the basket. The
// main window moves it between its pages only through what it offers (OpenSale, HoldForSave,
// ShowThanks, ShowAborted, ShowScanPrompt, ResumeSale); the pages and the list are its own.
//
// Records and the basket list belong to the application thread. Every operation reads them under
// the guard's lock and follows the current basket or a line only once the guard has resolved its
// reference: a save can delete a basket that is still current here, and a new record may later
// take its address. Such a basket counts as none (a new basket is shown).
//
// Everything runs in the main window's thread except InitTradeTime, which the application thread
// calls as well.
class SellView : public BView {
public:
  // frame: the window's bounds. settings is read here only (the two welcome lines). guard is the
  // one of the application object's records, baskets the application object's list of baskets
  // (only read, under the guard's lock); both must outlive the screen.
  SellView(BRect frame, config& settings, RecordGuard& guard, const RecordList<basket_f>& baskets);
  ~SellView() override;

  // Gives the keyboard focus to the sale list; a hidden list takes none.
  void MakeFocus(bool focus = true) override;

  // The id of the current basket; when there is none (or the guard no longer holds it), the
  // trade time of the new sale: taken at its first call, the clock's second unless an earlier
  // new sale or a basket held has it, then the next free one; the same until the new sale's
  // basket becomes current or ShowNewBasket starts another. Safe from any thread.
  int64 InitTradeTime();

  // ADD_TRADE: appends a row, the line's basket becomes current. A line already on display (a
  // rebuild for an earlier message read the records after the line was made) keeps its one row.
  // A line the guard no longer holds is left alone.
  void AddTrade(RecordRef<trade_info> line);
  void UpdateTrade(RecordRef<trade_info> line);  // UPDATE_TRADE: rewrites the line's row, if shown
  // Shows basket from scratch, or a new empty basket when it is null (or no longer held).
  void ShowBasket(RecordRef<basket_f> basket);
  // Before the first basket of the list, asks the application object (synchronously, with no
  // lock held) for the stored basket before it, when the guard says there are older ones; when
  // that read fails, posts HISTORY_NOT_READ with the reason to the window.
  void ShowPrevBasket();
  void ShowNextBasket();
  // A new sale: an empty basket, and the next sale's trade time is taken afresh.
  void ShowNewBasket();
  void UpdateCurrentBasket();  // UPDATE_BASKET
  // UPDATE_PRODUCT: the same, once for a burst. A save answers with one UPDATE_PRODUCT per line;
  // rebuilding the basket for each would cost the square of its lines. Posts UPDATE_BASKET to
  // the window unless one is on its way already.
  void UpdateCurrentBasketSoon();

  // What the main window asks of the screen; it never reaches into the pages or the list.
  //
  // A new sale, when the welcome page is shown: the sale page with a new, empty basket and the
  // keys on its list. Returns false, changing nothing, when the sale page is shown already.
  bool OpenSale();
  // Whether the sale page is the one shown (a sale is open).
  bool IsSaleOpen() const;
  // Asks the application object to store the current basket (SAVE_TRADE to be_app with
  // "basket" and "basket_serial", no fields when there is no current basket) and holds the sale
  // on display, shown as not stored yet, until the answer: ShowThanks once it is stored,
  // ResumeSale when it is not. Returns the basket asked for, or a null reference when there was
  // none (nothing to store: the caller thanks at once).
  RecordRef<basket_f> HoldForSave();
  // The sale is stored: the basket is let go (shown as stored) and the welcome page says thanks.
  void ShowThanks();
  // The sale is aborted: the basket is let go, unchanged and unsaved, and the welcome page says so.
  void ShowAborted();
  // The welcome page's scan prompt again, once the thanks or the abort has been shown long enough.
  void ShowScanPrompt();
  // A save that failed: the basket shown again from scratch, as not stored, with the keys on
  // its list, so that space tries again.
  void ResumeSale(RecordRef<basket_f> basket);

  // The line along the screen's foot that tells a shop's till how its link to the shop's server
  // stands ("" takes it away). Made at the first notice, so a till alone never has one.
  void SetShopNotice(const char* text);
  const char* ShopNoticeText() const;

  // What is on display, for the main window's tests and this screen's own: the texts, the
  // page of each stack (SELL_VIEW or WELCOME_VIEW; STATUS_VIEW, TRADE_SUCCESS_VIEW or
  // TRADE_ABORT_VIEW), the sale list, and the basket shown (a null reference for a new sale).
  const char* DateText() const;
  const char* SumText() const;
  int32 SalePage() const;
  int32 StatusPage() const;
  SellListView* SaleList() const { return tradeList; }
  RecordRef<basket_f> CurrentBasket() const;
  // Makes basket the current one without redrawing: for this screen's tests, a basket paged to
  // just before a save deleted it.
  void SetCurrentBasket(RecordRef<basket_f> basket);

private:
  // Leaves the sale page for the welcome page with this status page; the basket is let go.
  // Hiding the sale page takes the focus from the sale list, so digits typed on the welcome page
  // change no sale.
  void LeaveSale(int32 statusPage);
  // Both expect the guard's lock to be held and line to be one it resolved. A held line's basket
  // is held too: a basket is forgotten with its lines.
  // kFind looks for the line's row first; kNew knows there is none.
  enum class RowLookup { kFind, kNew };
  void ShowLine(trade_info* line, RowLookup lookup = RowLookup::kFind);
  void SetSum(Money sum);
  TradeRow* FindRow(RecordRef<trade_info> line) const;

  // Paging back: shows the basket before the current one in the list (false when there is
  // none held before it), or asks the application object to read an older one from the store.
  bool ShowHeldPrevBasket();
  bool AskForOlderBasket(BString* reason);

  // The new sale's trade time (see InitTradeTime); expects the lock held.
  int64 NewSaleTime();

  // The current basket while the guard holds it, else null; expects the lock held.
  basket_f* HeldCurrentBasket() const;
  // The current basket's reference, read under the lock so that both halves are one pair.
  RecordRef<basket_f> CurrentRef() const;
  // Makes a basket just read from the records (or null) current, with its serial; expects the
  // lock held.
  void SetCurrent(basket_f* basket);

  // The views belong to the view tree.
  QuorStackView* sellStack;
  QuorStackView* statusStack;
  SellListView* tradeList;
  // The basket on display; null for a new basket. Not owned. Atomic because the application
  // thread reads it (InitTradeTime) while the window thread may set it to null at any moment.
  // currentSerial is its serial; the pair is vetted together, so a basket set without its serial
  // counts as none.
  std::atomic<basket_f*> currentBasket{nullptr};
  std::atomic<uint64> currentSerial{0};
  BStringView* scanPrompt;
  Layout* welcomePage;
  BStringView* welcomeLine1;
  BStringView* successText;
  BStringView* abortText;
  BStringView* sumValue;
  BStringView* titleLabel;
  BStringView* dateLabel;
  Layout* sellPage;
  BStringView* shopNotice = nullptr;  // in the view tree once made
  const RecordList<basket_f>& basketsList;  // the application object's
  // The new sale's trade time while it has no basket yet (0: not taken), and the last one
  // taken; both under the records lock.
  int64 fNewSaleTime = 0;
  int64 fLastNewSaleTime = 0;
  RecordGuard& guard;
  bool rebuildPosted = false;     // an UPDATE_BASKET from UpdateCurrentBasketSoon is on its way
};
