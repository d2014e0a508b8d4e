// The sale list's rows and the digit and backspace keys that change or remove a line.

#include "ui/SellListView.h"

#include "app/MessageCodes.h"
#include "app/RecordMessage.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"
#include "ui/PostToApplication.h"
#include "ui/Theme.h"

TradeRow::TradeRow() : BRow(16) {}

SellListView::SellListView(BRect frame, const char* name)
  : BColumnListView(frame, name, B_FOLLOW_ALL_SIDES, 0, B_NO_BORDER, true)
{
}

SellListView::~SellListView() = default;

void SellListView::KeyDown(const char* bytes, int32 numBytes)
{
  // Without a focus row there is no line to correct, and the kit gets nothing either.
  auto* row = dynamic_cast<TradeRow*>(FocusRow());
  if (row == nullptr)
    return;

  const char byte = (bytes && numBytes > 0) ? bytes[0] : '\0';
  if (byte >= '0' && byte <= '9') {
    const int8 digit = int8(byte - '0');
    const uint32 now = real_time_clock();
    int8 count;
    if (row->firstDigit > 0 && now - row->firstDigitTime <= 1) {
      count = int8(row->firstDigit * 10 + digit);
      row->firstDigit = -1;
      row->firstDigitTime = 0;
    } else {
      count = digit;
      row->firstDigitTime = now;
      row->firstDigit = digit;
    }
    BMessage message(UPDATE_TRADE);
    message.AddInt8("number", count);
    AddRef(message, row->line);
    PostToApplication(message);
    SetBackgroundColor(kModifiedColor);
  } else if (byte == REMOVE_TRADE_KEY) {
    const RecordRef<trade_info> line = row->line;
    RemoveRow(row);
    delete row;
    BMessage message(REMOVE_TRADE);
    AddRef(message, line);
    PostToApplication(message);
    SetBackgroundColor(kModifiedColor);
  }

  BColumnListView::KeyDown(bytes, numBytes);
}