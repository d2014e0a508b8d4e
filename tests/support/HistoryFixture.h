// A small till history over several days, built the way the till builds it, for paging and export tests.

#pragma once

#include <string>

#include "app/RecordList.h"
#include "app/Records.h"
#include "kit/support/SupportDefs.h"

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

// Trade times, local (central European) time.
inline constexpr int32 kDec19_0905 = 1134979500;
inline constexpr int32 kDec19_0947 = 1134982020;
inline constexpr int32 kDec19_1130 = 1134988200;
inline constexpr int32 kDec19_1402 = 1134997320;
inline constexpr int32 kDec19_2000 = 1135018800;
inline constexpr int32 kDec20_0815 = 1135062900;
inline constexpr int32 kDec20_1040 = 1135071600;
inline constexpr int32 kDec20_1200 = 1135076400;
inline constexpr int32 kDec20_1620 = 1135092000;
inline constexpr int32 kDec20_1745 = 1135097100;
inline constexpr int32 kJan02_0900 = 1136188800;
inline constexpr int32 kJan02_0930 = 1136190600;
inline constexpr int32 kJan02_1010 = 1136193000;
inline constexpr int32 kJan05_2359 = 1136501940;
inline constexpr int32 kJan06_0000 = 1136502000;
inline constexpr int32 kDec01_0800 = 1133420400;

// Builds ladora.db in the program directory programDir (which holds ConfigApp/Ladora.cfg).
// The clock is left at kExportTime.
void WriteDatabase(const std::string& programDir, TestClock& clock);

// The same database copied into programDir: it is built once per test program and copied from
// then on, for tests that need many fresh copies.
void CopyDatabase(const std::string& programDir, TestClock& clock);

// 6 January 2006, 18:30 in the test clock's zone: when the export is made.
inline constexpr uint32 kExportTime = 1136568600;
inline constexpr const char* kExportStamp = "6_1_2006_18-30";

// The baskets as the sales screen would page through them: one block per basket, in list
// order, with its trade time, saved flag, sum and lines (product, barcode, price, count, state).
std::string Describe(const RecordList<basket_f>& baskets);

// The directory of the expected files in the source tree.
std::string ExpectedDir();

}  // namespace history_fixture
