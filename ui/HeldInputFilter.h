#pragma once

#include <cstddef>
#include <vector>

#include "kit/app/Message.h"
#include "kit/app/MessageFilter.h"

// While the main window waits for the answer to a basket save, the user's input must not change
// the sale on display: it is held here and, once the answer is in, either let go in the order it
// came or dropped. What is held is what would act on the sale: the key strokes that reach the
// views (digits, backspace, up and down) and the messages the key filters and the manual-entry
// window make of the keyboard and the scanner (a scan is held as one BARCODE_ENTERED).
//
// Installed as the main window's last common filter, after the key filters, so that it sees
// what they made of the keys. Let-go messages are posted to the window again, marked so that
// they pass; until the last of them has passed, newer input waits behind them.
class HeldInputFilter : public BMessageFilter {
public:
  HeldInputFilter();
  ~HeldInputFilter() override;

  filter_result Filter(BMessage* message, BHandler** target) override;

  void Hold() { fHolding = true; }
  bool Holding() const { return fHolding; }
  // Stops holding and posts what was held to the window again, in order.
  void LetGo();
  // Stops holding and drops what was held (and what is still being let go), which then never
  // acts; every dropped barcode is named in the diagnostic output.
  void Drop();

private:
  struct Held {
    BMessage message;
    bool toWindow;  // aimed at the window itself, not at its focus view
  };

  void Repost(std::vector<Held>& messages);
  static void Discard(const BMessage& message);

  bool fHolding = false;
  bool fDiscarding = false;  // let-go messages still in flight are dropped when they come
  int fInFlight = 0;         // let-go messages posted and not yet passed
  size_t fRequeued = 0;      // let-go messages held again, at the front of fHeld
  std::vector<Held> fHeld;
};
