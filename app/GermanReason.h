// The German words for why storing or reading failed, for the alerts a shop sees.

#pragma once

#include "kit/support/String.h"

// The German words for why storing or reading failed, for the alerts a shop sees. The reasons
// come from SQLite and the system in English; the ones a shop meets (a lock held by another
// program, a full or read-only disk, a missing file or directory, no permission) are said in
// German, a reason already German is kept, and any other is given as it came, so nothing is
// hidden. A reason put into German is written as it came to the diagnostic output ("reason: ..."),
// so that the exact text stays at hand for whoever looks into the fault.
BString GermanReason(const char* reason);
