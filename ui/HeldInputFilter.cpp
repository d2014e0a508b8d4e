// The main window's filter that holds the input meant for a sale while an answer is awaited.
#include "ui/HeldInputFilter.h"

#include "app/MessageCodes.h"
#include "kit/app/Looper.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Debug.h"
#include "ui/Theme.h"
#include "ui/Timer.h"

namespace {

// Private to this filter: posted to the window, seen here and never passed on.
constexpr uint32 kReleaseCode = FourCC("hiRL");  // the place of the next held message
constexpr uint32 kLimitCode = FourCC("hiLM");    // the longest wait may have passed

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

// While only a scan's answer is awaited, what would act on the line it is about to show waits:
// counts, removals, the cursor, paging, space and the barcode entry. Further scans and escape
// go on (a scan is a request of its own, answered in turn, and heard at once; escape ends the
// sale); once anything is held, everything that acts on the sale queues behind it, so the order
// stays as typed.
bool WaitsForALine(const BMessage& message)
{
  return message.what != BARCODE_ENTERED && message.what != ESCAPE_PRESSED;
}

}  // namespace

HeldInputFilter::HeldInputFilter()
  : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE),
    fHeld(kReleaseCode),
    fClock(TimerClock::System()),
    fLimit(std::make_unique<Timer>())
{
  fLimit->SetMessage(new BMessage(kLimitCode));
}

HeldInputFilter::~HeldInputFilter() = default;

void HeldInputFilter::SetClock(std::shared_ptr<TimerClock> clock)
{
  fClock = clock ? clock : TimerClock::System();
  fLimit->SetClock(fClock);
}

filter_result HeldInputFilter::Filter(BMessage* message, BHandler** target)
{
  if (fHeld.IsRelease(*message))
    return fHeld.Replace(message, target, Looper());
  if (message->what == kLimitCode) {
    // Every wait starts its own limit and none is cancelled: only the one whose time has come
    // ends the present wait.
    if (Awaiting() && fClock->Now() >= fDeadline) {
      _debugPrintf("held input applied without an answer\n");
      fAwaitingSave = false;
      fScansAwaited = 0;
      // The rest of what is held goes on without waiting for any more answers.
      fWaitedLongest = true;
      LetGo();
    }
    return B_SKIP_MESSAGE;
  }
  if (ActsOnTheSale(*message) && (fAwaitingSave || !fHeld.Empty() || (fScansAwaited > 0 && WaitsForALine(*message)))) {
    fHeld.Take(*message, target, Looper());
    LetGo();  // behind what is being put back already, unless an answer is awaited
    return B_SKIP_MESSAGE;
  }
  return B_DISPATCH_MESSAGE;
}

void HeldInputFilter::Await(Answer answer)
{
  if (answer == Answer::kSave)
    fWaitedLongest = false;
  const bool wasAwaiting = Awaiting();
  if (answer == Answer::kSave)
    fAwaitingSave = true;
  else
    ++fScansAwaited;
  // What is still held waits for this answer too.
  fHeld.Stop();
  if (!wasAwaiting)
    StartLimit();
}

void HeldInputFilter::SaleRequested()
{
  // With nothing held this is a live scan: whatever follows it waits for its line. Only input
  // that has already waited the longest is applied without waiting again.
  if (fHeld.Empty())
    fWaitedLongest = false;
  if (!fWaitedLongest)
    Await(Answer::kScan);
}

void HeldInputFilter::Answered(Answer answer)
{
  if (answer == Answer::kSave)
    fAwaitingSave = false;
  else if (fScansAwaited > 0)
    --fScansAwaited;  // scans are answered in the order they were requested
  LetGo();
}

void HeldInputFilter::SaleLeft()
{
  fScansAwaited = 0;
  LetGo();
}

void HeldInputFilter::Drop()
{
  fAwaitingSave = false;
  fScansAwaited = 0;
  fHeld.Clear(Discard);
}

void HeldInputFilter::LetGo()
{
  if (!Awaiting())
    fHeld.Free(Looper());
}

void HeldInputFilter::StartLimit()
{
  fDeadline = fClock->Now() + kLongestWait;
  if (BLooper* looper = Looper())
    fLimit->SetTarget(looper, nullptr);
  fLimit->Start(kLongestWait);
}

void HeldInputFilter::Discard(const BMessage& message)
{
  if (message.what == BARCODE_ENTERED)
    _debugPrintf("barcode not sold, the sale before it was not stored: %s\n", message.GetString("barcode", ""));
}
