// StartupProgressWindow: the whole screen while a long start-up reads its data, with the day's end band.

#pragma once

#include "kit/interface/Window.h"

class DayEndView;

// The whole screen, in the till's colours, while start-up reads its data for longer than a moment
// and the main window does not exist yet: the day's end band in the middle says how far it is
// ("Daten werden geladen … 45 %"). It takes DAY_END_PROGRESS messages; the one that says the load
// is over closes it. Keys are not taken: there is nothing to do yet.
class StartupProgressWindow : public BWindow {
public:
  StartupProgressWindow();

  void MessageReceived(BMessage* message) override;

  // The band, for tests (read with the window locked).
  const DayEndView* Band() const { return fBand; }

private:
  DayEndView* fBand;  // a child of the window
};
