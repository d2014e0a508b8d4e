// The till's records: products, stored sale lines, basket lines and baskets.

#pragma once

#include "app/Money.h"
#include "app/RecordList.h"
#include "kit/support/String.h"
#include "kit/support/SupportDefs.h"

class BMessage;

// Save state of a basket line (trade_info::state).
enum : uint8 {
  TRADE_STATE_NONE = 0,    // stored and unchanged since
  TRADE_STATE_ADD = 1,     // new, not stored yet
  TRADE_STATE_UPDATE = 2,  // stored, count changed since
  TRADE_STATE_REMOVE = 3,  // removed by the user; the next save deletes it
};

// One product of the shop's range, a row of table products.
struct product_f {
  product_f() = default;

  // Adds "id", "name", "barcode", "comment", "prize", "supplies", "valid", "insertdate" in this
  // order, then "prize_cents". The caller sets the message's code. "prize" is a float, which
  // cannot tell every price apart, so the exact price goes beside it in whole cents (int64);
  // "insertdate" is an int64.
  void Archive(BMessage* msg) const;
  // Reads the fields back by key: the price from "prize_cents", or rounded to the cent from
  // "prize" in a message without it; "insertdate" as an int64 or an int32. A product message
  // always carries all of them, so a missing one simply leaves that field as it was.
  void Instantiate(const BMessage* msg);

  int32 id = 0;
  BString name;
  BString barcode;
  BString comment;
  Money prize;
  int32 supplies = 0;
  bool valid = true;
  int64 insertdate = 0;  // seconds since 1970-01-01 00:00 UTC

  // The running till's own name for this record, given by the RecordGuard when it starts to
  // hold it (0 until then); not stored, not archived. See RecordGuard.
  uint64 serial = 0;
};

// One stored sale line, a row of table trades. The field order is the column order.
struct trade_f {
  int32 id = 0;  // meaningful only once stored
  int32 productid = 0;
  Money prize;    // price per piece at the time of the sale
  int64 date = 0;  // trade time of the basket, seconds since 1970-01-01 00:00 UTC
  uint32 number = 0;
};

struct basket_f;

// One line of a basket as the running program sees it. Owns nothing.
struct trade_info {
  trade_f* trade = nullptr;
  product_f* product = nullptr;
  basket_f* basket = nullptr;
  uint8 state = TRADE_STATE_NONE;
  uint32 savedNumber = 0;  // the count the database holds for this line
  uint64 serial = 0;       // given by the RecordGuard, see product_f::serial
};

// One sale. Owns the trade_info records in `trades` (not the trades and products they point to).
struct basket_f {
  explicit basket_f(int64 tradeTime) : id(tradeTime) {}
  basket_f(const basket_f&) = delete;
  basket_f& operator=(const basket_f&) = delete;

  trade_info* LineAt(int32 index) const { return trades.ItemAt(index); }

  int64 id;                      // the trade time; identifies the basket
  RecordList<trade_info> trades;  // in the order added
  Money sum;     // sum of number * prize over the lines
  bool saved = false;
  uint64 serial = 0;  // given by the RecordGuard, see product_f::serial
};
