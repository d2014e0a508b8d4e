#pragma once

#include "app/TradeApp.h"

// The till from start to end on the display that is open: the application object with the real
// windows, run until it quits. When start-up fails (the database cannot be opened or read), the
// reason goes to standard error and onto the whole screen until a key is pressed. Returns the
// program's exit status: 0, or 1 when the till could not start.
int RunTill(StartupOptions options = {});
