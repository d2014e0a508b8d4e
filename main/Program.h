// The till from start to end: RunTill runs the application object with the real windows until it quits.

#pragma once

#include <functional>

#include "app/TradeApp.h"

class TerminationWatch;

// The till from start to end: the application object with the real windows, run until it quits.
// When start-up fails (the database cannot be opened or read), the reason goes to standard error
// and onto the whole screen until a key is pressed. Returns the program's exit status: 0, or 1
// when the till could not start.
//
// `displayOpen`, when given, is asked before the first window (and before a start-up failure is
// shown) whether the display is open; it may wait for it, so that the display opens while the
// data are read. When it says no, the till ends with status 1 without a window; reporting why
// is the caller's. Without it the display must be open already.
//
// `termination`, when given, is told what a SIGTERM does while the till runs: the till quits once
// the message under way (a save, say) is handled, with status 0 (see TerminationWatch).
int RunTill(StartupOptions options = {}, std::function<bool()> displayOpen = {},
            TerminationWatch* termination = nullptr);
