#pragma once

#include <string>

#include "kit/support/List.h"

class TestClock;

// A small till history built the way the till itself builds it: products stored, then sales
// over several days sold, corrected, stored, changed later, abandoned and emptied through the
// application object (with the clock set for each step), the till restarted in between, and a
// few rows only a hand-edited database holds (a line of a product that does not exist, a sale
// stored out of time order, two lines of one product in one sale). Deterministic: the same
// database every time.
//
// The expected files in tests/app/history/ are what the till exported and showed for it; see
// HistoryFixtureTest.
namespace history_fixture {

// Builds ladora.db in the program directory programDir (which holds ConfigApp/Ladora.cfg).
// The clock is left at kExportTime.
void WriteDatabase(const std::string& programDir, TestClock& clock);

// 6 January 2006, 18:30 in the test clock's zone: when the export is made.
inline constexpr uint32 kExportTime = 1136568600;
inline constexpr const char* kExportStamp = "6_1_2006_18-30";

// The baskets as the sales screen would page through them: one block per basket, in list
// order, with its trade time, saved flag, sum and lines (product, barcode, price, count, state).
std::string Describe(const BList& baskets);

// The directory of the expected files in the source tree.
std::string ExpectedDir();

}  // namespace history_fixture
