#include "ui/HeldInputFilter.h"

#include "app/Constants.h"
#include "kit/app/Looper.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Debug.h"

namespace {

constexpr const char* kLetGoField = "be:held input";

// Space and the arrow keys have already been turned into SAVE_BASKET, NEXT_BASKET and
// PREV_BASKET, which are held themselves; the key strokes go on to the views only in case a
// view wants them, which no view of the sale does. Held twice they would save twice.
bool ActsOnTheSale(const BMessage& message)
{
  switch (message.what) {
    case B_KEY_DOWN: {
      const int8 byte = message.GetInt8("byte", 0);
      return byte != SAVE_BASKET_KEY && byte != PREV_BASKET_KEY && byte != NEXT_BASKET_KEY;
    }
    case BARCODE_ENTERED:
    case ESCAPE_PRESSED:
    case MANUAL_ENTER_REQUEST:
    case NEXT_BASKET:
    case PREV_BASKET:
    case SAVE_BASKET:
      return true;
    default:
      return false;
  }
}

}  // namespace

HeldInputFilter::HeldInputFilter() : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE) {}

HeldInputFilter::~HeldInputFilter() = default;

filter_result HeldInputFilter::Filter(BMessage* message, BHandler** target)
{
  const bool toWindow = target != nullptr && *target == Looper();
  if (message->HasField(kLetGoField)) {
    message->RemoveName(kLetGoField);
    --fInFlight;
    // A let-go message may itself have started the next save: what follows it waits again.
    bool pass = true;
    if (fDiscarding) {
      Discard(*message);
      pass = false;
    } else if (fHolding && ActsOnTheSale(*message)) {
      fHeld.insert(fHeld.begin() + static_cast<std::ptrdiff_t>(fRequeued++), Held{*message, toWindow});
      pass = false;
    }
    if (fInFlight == 0) {
      fRequeued = 0;
      fDiscarding = false;
      if (!fHolding && !fHeld.empty())
        Repost(fHeld);  // what came while the earlier input was let go
    }
    return pass ? B_DISPATCH_MESSAGE : B_SKIP_MESSAGE;
  }
  if ((fHolding || fInFlight > 0) && ActsOnTheSale(*message)) {
    fHeld.push_back(Held{*message, toWindow});
    return B_SKIP_MESSAGE;
  }
  return B_DISPATCH_MESSAGE;
}

void HeldInputFilter::LetGo()
{
  fHolding = false;
  if (fInFlight == 0)
    Repost(fHeld);
}

void HeldInputFilter::Drop()
{
  fHolding = false;
  fDiscarding = fInFlight > 0;
  for (const Held& held : fHeld)
    Discard(held.message);
  fHeld.clear();
  fRequeued = 0;
}

void HeldInputFilter::Discard(const BMessage& message)
{
  if (message.what == BARCODE_ENTERED)
    _debugPrintf("barcode not sold, the sale before it was not stored: %s\n", message.GetString("barcode", ""));
}

void HeldInputFilter::Repost(std::vector<Held>& messages)
{
  std::vector<Held> posting;
  posting.swap(messages);
  BLooper* looper = Looper();
  if (looper == nullptr)
    return;
  for (Held& held : posting) {
    held.message.AddBool(kLetGoField, true);
    if (looper->PostMessage(&held.message, held.toWindow ? looper : nullptr) == B_OK)
      ++fInFlight;
  }
}
