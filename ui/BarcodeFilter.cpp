#include "ui/BarcodeFilter.h"

#include <cstring>

#include "app/Constants.h"
#include "kit/app/Message.h"
#include "kit/support/Debug.h"

BarcodeFilter::BarcodeFilter(std::function<bigtime_t()> clockSource)
  : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), clock(std::move(clockSource))
{
}

BarcodeFilter::~BarcodeFilter() = default;

filter_result BarcodeFilter::Filter(BMessage* message, BHandler**)
{
  if (message->what == B_KEY_DOWN) {
    if (!reading)
      return B_DISPATCH_MESSAGE;
    const char* bytes = message->GetString("bytes", "");
    _debugPrintf("barcode key: %s\n", bytes);
    // Keys whose text holds a "b" never belong to a barcode.
    if (std::strchr(bytes, 'b') == nullptr)
      buffer += bytes;
    return B_SKIP_MESSAGE;
  }

  if (message->what != B_UNMAPPED_KEY_DOWN)
    return B_DISPATCH_MESSAGE;

  const int32 key = message->GetInt32("key", -1);
  if (key != PRE_POST_FIX)
    return B_DISPATCH_MESSAGE;
  _debugPrintf("unmapped barcode key: %i\n", int(key));

  const bigtime_t now = clock();
  if (!reading && now >= lastStart + kStartGap) {
    reading = true;
    lastStart = now;
    return B_DISPATCH_MESSAGE;
  }

  // The end of a barcode, or a framing key too soon after a start: either way one barcode,
  // possibly empty, goes on in place of the key.
  reading = false;
  _debugPrintf("barcode readed: %s\n", buffer.String());
  message->what = BARCODE_ENTERED;
  message->AddString("barcode", buffer);
  buffer = "";
  return B_DISPATCH_MESSAGE;
}
