// HeldInputFilter: holds the user's input while the main window waits for the application's answer.

#pragma once

#include <memory>

#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"
#include "kit/kernel/OS.h"
#include "ui/ReplayQueue.h"

class Timer;
class TimerClock;

// While the main window waits for an answer of the application object, the user's input must
// not act on a sale that is about to change: it is held here and, once the answer is in, either
// applied in the order it came or dropped. What is held is what would act on the sale: the key
// strokes that reach the views (digits, backspace, up and down) and the messages the key filters
// and the manual-entry window make of the keyboard and the scanner (a scan is held as one
// BARCODE_ENTERED).
//
// Two answers are waited for: a basket save's, and the answer to a scan that became a sale
// request, so that a digit typed after the scan sets the count of the scanned line and not of the
// line before it, and a space stores the sale with the scanned line in it. Input that comes while
// no answer is awaited goes on at once. Whatever happens, the waiting ends
// after kLongestWait, and what was held is then applied without waiting for any further answer:
// no answer that never comes can leave the keyboard dead.
//
// Installed as the main window's last common filter, after the key filters, so that it sees
// what they made of the keys. Held input is applied one message at a time: a private message
// posted to the window is replaced here, in place, by the next held message, which therefore
// goes straight to its handler and never through the key filters a second time (a held digit
// must not join a barcode being read). Until all is applied, newer input waits behind it.
class HeldInputFilter : public BMessageFilter {
public:
  enum class Answer { kSave, kScan };

  // The longest a save can take: the store's wait for a lock held by another program, and time
  // to write and sync the basket.
  static constexpr bigtime_t kLongestWait = 6000000;

  HeldInputFilter();
  ~HeldInputFilter() override;

  filter_result Filter(BMessage* message, BHandler** target) override;

  // Input that acts on the sale is held from now until Answered(answer), or kLongestWait.
  void Await(Answer answer);
  // A scan was turned into a sale request: what comes or is held behind it waits for the
  // request's answer (ADD_TRADE, UPDATE_TRADE, PRODUCT_NOT_SAVED, or an editor or alert taking
  // the keys).
  void SaleRequested();
  // The answer is in: what was held is applied, in order, unless another answer is awaited.
  void Answered(Answer answer);
  // The sale on display was left (escape): no line of it is awaited any more, while a save
  // still is.
  void SaleLeft();
  // Stops waiting and drops what was held, which then never acts; every dropped barcode is
  // named in the diagnostic output.
  void Drop();

  bool Holding() const { return Awaiting() || !fHeld.Empty(); }
  bool AwaitsSave() const { return fAwaitingSave; }
  size_t HeldCount() const { return fHeld.Size(); }

  // The clock kLongestWait is measured by; a test hands in one it moves itself.
  void SetClock(std::shared_ptr<TimerClock> clock);

private:
  bool Awaiting() const { return fAwaitingSave || fScansAwaited > 0; }
  void StartLimit();
  // Puts back what was held, unless an answer is awaited.
  void LetGo();
  static void Discard(const BMessage& message);

  bool fAwaitingSave = false;
  int32 fScansAwaited = 0;  // sale requests of scans not answered yet
  bigtime_t fDeadline = 0;  // when the present waiting ends at the latest
  bool fWaitedLongest = false;  // what is held now has waited once the longest: no more waits
  ReplayQueue fHeld;
  std::shared_ptr<TimerClock> fClock;
  std::unique_ptr<Timer> fLimit;
};
