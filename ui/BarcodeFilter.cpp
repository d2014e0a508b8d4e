// The main window's filter that reads barcodes, framed or not, out of the key strokes.
#include "ui/BarcodeFilter.h"

#include <cstring>

#include "app/MessageCodes.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Debug.h"
#include "ui/Theme.h"
#include "ui/Timer.h"

namespace {

// Private to this filter: posted to the window, seen here and never passed on.
constexpr uint32 kReleaseCode = FourCC("bcRL");  // the place of the next typed key
constexpr uint32 kWakeCode = FourCC("bcWK");     // held-back characters may count as typing now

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

bool Chorded(const BMessage& message)
{
  return (uint32(message.GetInt32("modifiers", 0)) & kChordModifiers) != 0;
}

// A key press a scanner never sends between the framing keys. MainFilter has already turned F2
// and F9 into their requests; they still carry the key's fields.
bool NoScannerSends(const BMessage& message)
{
  if (Chorded(message))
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

// The user's input as it reaches this filter: key presses and what MainFilter and the
// manual-entry window made of them. Their order must be kept with the characters held back.
bool IsInput(uint32 what)
{
  switch (what) {
    case B_KEY_DOWN:
    case B_UNMAPPED_KEY_DOWN:
    case ESCAPE_PRESSED:
    case MANUAL_ENTER_REQUEST:
    case INVALID_REQUEST:
    case SAVE_BASKET:
    case NEXT_BASKET:
    case PREV_BASKET:
    case BARCODE_ENTERED:
      return true;
    default:
      return false;
  }
}

// One printable character, struck without Alt or Control: what a scanner types. Space is not
// among them: MainFilter has already made a save of it.
bool IsCharacter(const BMessage& message)
{
  if (message.what != B_KEY_DOWN || Chorded(message))
    return false;
  const auto first = uint8(*message.GetString("bytes", ""));
  return first > ' ' && first != 0x7f;
}

bool IsEnter(const BMessage& message)
{
  return message.what == B_KEY_DOWN && uint8(message.GetInt8("byte", 0)) == B_ENTER && !Chorded(message);
}

// Keys whose text holds a "b" never belong to a barcode.
void AddToBarcode(BString& barcode, const char* bytes)
{
  _debugPrintf("barcode key: %s\n", bytes);
  if (std::strchr(bytes, 'b') == nullptr)
    barcode += bytes;
}

}  // namespace

BarcodeFilter::BarcodeFilter(std::shared_ptr<TimerClock> clock)
  : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE),
    fTyped(kReleaseCode),
    fClock(clock ? std::move(clock) : TimerClock::System()),
    fWake(std::make_unique<Timer>())
{
  fWake->SetClock(fClock);
  fWake->SetMessage(new BMessage(kWakeCode));
}

BarcodeFilter::~BarcodeFilter() = default;

void BarcodeFilter::SetClock(std::shared_ptr<TimerClock> clock)
{
  fClock = clock ? std::move(clock) : TimerClock::System();
  fWake->SetClock(fClock);
}

bigtime_t BarcodeFilter::KeyTime(const BMessage& message) const
{
  int64 when = 0;
  if (message.FindInt64("when", &when) == B_OK)
    return when;
  return fClock->Now();
}

void BarcodeFilter::GiveUp(const char* why)
{
  _debugPrintf("barcode given up (%s): %s\n", why, buffer.String());
  reading = false;
  buffer = "";
}

void BarcodeFilter::EndBurst(const char* why)
{
  _debugPrintf("barcode given up (%s): %s\n", why, fBurstText.String());
  fBurst = false;
  fBurstText = "";
}

void BarcodeFilter::LetTypingGo()
{
  fGroup = 0;
  fTyped.Free(Looper());
}

filter_result BarcodeFilter::Filter(BMessage* message, BHandler** target)
{
  if (fTyped.IsRelease(*message))
    return fTyped.Replace(message, target, Looper());
  if (message->what == kWakeCode) {
    // Wake-ups are never cancelled: only one whose time has come lets the characters go.
    if (fGroup > 0 && fClock->Now() >= fGroupEnd)
      LetTypingGo();
    return B_SKIP_MESSAGE;
  }
  if (!IsInput(message->what))
    return B_DISPATCH_MESSAGE;

  // Only a key tells how long a scanner has been silent; the messages posted after a key come
  // with no time of their own.
  const bigtime_t when = KeyTime(*message);
  if (message->HasField("key")) {
    if (reading && when - lastKey > kLongestPause)
      GiveUp("no key in time");
    if (fBurst && when - fBurstLast > kLongestPause)
      EndBurst("no Enter in time");
  }

  if (message->what == B_UNMAPPED_KEY_DOWN) {
    const int32 key = message->GetInt32("key", -1);
    if (key == PRE_POST_FIX && (uint32(message->GetInt32("modifiers", 0)) & B_COMMAND_KEY) == 0) {
      if (fBurst)
        EndBurst("a framing key");
      // Characters typed before a scan are typing. They go on once the window gets to them,
      // which may be after this scan; the scan's own keys are swallowed either way.
      if (!reading && fGroup > 0)
        LetTypingGo();
      return Framing(message, target, when);
    }
    // Shift and the like come between a scanner's characters; a chord key is a person's.
    if (IsChordKey(key)) {
      if (reading)
        GiveUp("a chord");
      if (fBurst)
        EndBurst("a chord");
    }
    return B_DISPATCH_MESSAGE;
  }
  return reading ? Framed(message, target, when) : Unframed(message, target, when);
}

filter_result BarcodeFilter::Framed(BMessage* message, BHandler** target, bigtime_t when)
{
  if (NoScannerSends(*message)) {
    GiveUp("a key no scanner sends");
    return Pass(message, target);
  }
  // Escape went through MainFilter already and still acts, as do the basket keys' messages and
  // a barcode from the manual-entry window; the scan goes on.
  if (message->what != B_KEY_DOWN)
    return Pass(message, target);
  lastKey = when;
  AddToBarcode(buffer, message->GetString("bytes", ""));
  return B_SKIP_MESSAGE;
}

filter_result BarcodeFilter::Unframed(BMessage* message, BHandler** target, bigtime_t when)
{
  if (IsCharacter(*message)) {
    if (fBurst) {
      fBurstLast = when;
      AddToBarcode(fBurstText, message->GetString("bytes", ""));
      return B_SKIP_MESSAGE;
    }
    if (fGroup > 0 && when - fGroupFirst > kBurstWindow)
      LetTypingGo();
    fTyped.Take(*message, target, Looper());
    if (fGroup == 0) {
      fGroupFirst = when;
      fGroupEnd = fClock->Now() + kBurstWindow;
      if (BLooper* looper = Looper()) {
        fWake->SetTarget(looper, nullptr);
        fWake->Start(kBurstWindow);
      }
    }
    ++fGroup;
    if (fGroup >= kBurstKeys) {
      // No person types so fast: a scan, whose characters so far reach no view.
      _debugPrintf("barcode without framing keys\n");
      fBurst = true;
      fBurstLast = when;
      fBurstText = "";
      for (size_t i = fTyped.Size() - size_t(fGroup); i < fTyped.Size(); ++i)
        AddToBarcode(fBurstText, fTyped.At(i).GetString("bytes", ""));
      fTyped.DropBack(size_t(fGroup));
      fGroup = 0;
    }
    return B_SKIP_MESSAGE;
  }

  if (fBurst && IsEnter(*message)) {
    fBurst = false;
    _debugPrintf("barcode readed: %s\n", fBurstText.String());
    message->what = BARCODE_ENTERED;
    message->AddString("barcode", fBurstText);
    fBurstText = "";
    return Pass(message, target);
  }
  if (fBurst)
    EndBurst("a key no scanner sends in a barcode");
  return Pass(message, target);
}

// Any input after characters held back: they were typing, and this comes after them.
filter_result BarcodeFilter::Pass(BMessage* message, BHandler** target)
{
  if (fTyped.Empty())
    return B_DISPATCH_MESSAGE;
  fTyped.Take(*message, target, Looper());
  LetTypingGo();
  return B_SKIP_MESSAGE;
}

filter_result BarcodeFilter::Framing(BMessage* message, BHandler** target, bigtime_t when)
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
  return Pass(message, target);
}
