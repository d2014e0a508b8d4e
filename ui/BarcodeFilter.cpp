// The main window's filter that reads framed barcodes out of the key strokes.
#include "ui/BarcodeFilter.h"

#include <cstring>

#include "app/Constants.h"
#include "kit/app/Message.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Debug.h"

namespace {

// Raw codes of the keys a person holds for a chord and a scanner never sends: Alt, right
// Control, the two Windows keys and the menu key. Shift and AltGr are not among them: a scanner
// types capitals and, on a German layout, @ or € with them.
constexpr int32 kChordKeys[] = {0x5d, 0x60, 0x66, 0x67, 0x68};

// Alt and Control as held modifiers. AltGr is left alone: a German layout types @, € and the
// backslash with it, which a barcode may hold.
constexpr uint32 kChordModifiers = B_COMMAND_KEY | B_CONTROL_KEY;

bool IsChordKey(int32 key)
{
  for (int32 chord : kChordKeys)
    if (chord == key)
      return true;
  return false;
}

// A key press a scanner never sends between the framing keys. MainFilter has already turned F2
// and F9 into their requests; they still carry the key's fields.
bool NoScannerSends(const BMessage& message)
{
  if ((uint32(message.GetInt32("modifiers", 0)) & kChordModifiers) != 0)
    return true;
  if (message.what == MANUAL_ENTER_REQUEST || message.what == INVALID_REQUEST)
    return true;
  switch (uint8(message.GetInt8("byte", 0))) {
    case B_FUNCTION_KEY:
    case B_LEFT_ARROW:
    case B_RIGHT_ARROW:
    case B_UP_ARROW:
    case B_DOWN_ARROW:
    case B_HOME:
    case B_END:
    case B_PAGE_UP:
    case B_PAGE_DOWN:
    case B_INSERT:
    case B_DELETE:
      return true;
    default:
      return false;
  }
}

bool IsKeyPress(uint32 what)
{
  switch (what) {
    case B_KEY_DOWN:
    case B_UNMAPPED_KEY_DOWN:
    case ESCAPE_PRESSED:
    case MANUAL_ENTER_REQUEST:
    case INVALID_REQUEST:
      return true;
    default:
      return false;
  }
}

}  // namespace

BarcodeFilter::BarcodeFilter(std::function<bigtime_t()> clockSource)
  : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), clock(std::move(clockSource))
{
}

BarcodeFilter::~BarcodeFilter() = default;

bigtime_t BarcodeFilter::KeyTime(const BMessage& message) const
{
  int64 when = 0;
  if (message.FindInt64("when", &when) == B_OK)
    return when;
  return clock();
}

void BarcodeFilter::GiveUp(const char* why)
{
  _debugPrintf("barcode given up (%s): %s\n", why, buffer.String());
  reading = false;
  buffer = "";
}

filter_result BarcodeFilter::Filter(BMessage* message, BHandler**)
{
  if (!IsKeyPress(message->what))
    return B_DISPATCH_MESSAGE;
  const bigtime_t when = KeyTime(*message);
  if (reading && when - lastKey > kLongestPause)
    GiveUp("no key in time");

  if (message->what == B_UNMAPPED_KEY_DOWN) {
    const int32 key = message->GetInt32("key", -1);
    if (key == PRE_POST_FIX && (uint32(message->GetInt32("modifiers", 0)) & B_COMMAND_KEY) == 0)
      return Framing(message, when);
    if (reading && IsChordKey(key))
      GiveUp("a chord");
    return B_DISPATCH_MESSAGE;
  }

  if (!reading)
    return B_DISPATCH_MESSAGE;
  if (NoScannerSends(*message)) {
    GiveUp("a key no scanner sends");
    return B_DISPATCH_MESSAGE;
  }
  // Escape went through MainFilter already and still acts; the scan goes on.
  if (message->what != B_KEY_DOWN)
    return B_DISPATCH_MESSAGE;
  const char* bytes = message->GetString("bytes", "");
  _debugPrintf("barcode key: %s\n", bytes);
  lastKey = when;
  // Keys whose text holds a "b" never belong to a barcode.
  if (std::strchr(bytes, 'b') == nullptr)
    buffer += bytes;
  return B_SKIP_MESSAGE;
}

filter_result BarcodeFilter::Framing(BMessage* message, bigtime_t when)
{
  _debugPrintf("unmapped barcode key: %i\n", int(PRE_POST_FIX));
  if (!reading && when >= lastStart + kStartGap) {
    reading = true;
    lastStart = when;
    lastKey = when;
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
