// StockedWorld: a store with a few products and two stored baskets, written before a till starts.

#pragma once

#include <string>

#include "kit/support/SupportDefs.h"

// A store with a few products and two stored baskets, written into a database file before a
// till starts on it:
//   A "Apfel"  barcode 4001, 2.50, stock 10
//   B "Brot"   barcode 4002, 1.25, stock 5
//   C "Chips"  barcode 4003, 0.50, stock 20
//   W "Wein"   barcode 4009, 3.00, stock 1, withdrawn (valid false)
//   basket kSingle: A x2
//   basket kTriple: A x1, B x2, C x3
struct StockedWorld {
  static constexpr int32 kSingle = 1134979500;
  static constexpr int32 kTriple = kSingle + 100;

  explicit StockedWorld(const std::string& databaseFile);

  int32 a = 0, b = 0, c = 0, w = 0;  // product ids
  int32 singleTrade = 0;             // the trade id of kSingle's line
};
