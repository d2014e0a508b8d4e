// The sale list: its rows of basket lines and the keys that change them.

#pragma once

#include "app/RecordRef.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Row.h"
#include "kit/support/SupportDefs.h"

struct trade_info;

// One row of the sale list: one basket line in the four columns of ui/Theme.h
// (sale_list::NUMBER_COLUMN ... SUM_COLUMN), each a BStringField. The sales screen creates the
// row, sets `line` and fills the fields.
class TradeRow : public BRow {
public:
  TradeRow();

  // The line shown; the application thread owns it and may delete it, so it is only resolved by
  // the guard or passed on in messages.
  RecordRef<trade_info> line;
  // The first digit of a two-digit count being typed on this row; -1 when none is pending.
  int8 firstDigit = -1;
  // real_time_clock() seconds at which firstDigit was typed; 0 after a two-digit count.
  uint32 firstDigitTime = 0;
};

// The table of the sale page. It changes no record: digits and backspace on the focus row are
// turned into UPDATE_TRADE ("number" int8, "tradeinfo") and REMOVE_TRADE ("tradeinfo") posted to
// be_app, each naming the row's line by its reference; the answers make the sales screen rewrite
// the rows. It never reads through a row's line, only passes its reference on, so a line that the
// application thread deleted does no harm here.
//
// A digit sends its count at once; a second digit within the same or the next clock second
// replaces it with the two-digit count (a first 0 never starts one). Backspace removes and
// deletes the focus row at once. Every key then goes on to BColumnListView::KeyDown, except
// when the list has no focus row: then the key is dropped.
class SellListView : public BColumnListView {
public:
  SellListView(BRect frame, const char* name);
  ~SellListView() override;

  void KeyDown(const char* bytes, int32 numBytes) override;
};
