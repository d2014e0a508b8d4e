// StockedTillTest: a running till on the stocked world, with helpers to post and read back.

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/StockedWorld.h"
#include "tests/support/TillHarness.h"

// A running till on the stocked world (see StockedWorld), with helpers that post a request and
// wait until it is handled, and that read back what the store holds. Between requests the
// application thread is idle, so the test reads its records directly.
class StockedTillTest : public ::testing::Test {
public:
  StockedTillTest();

  // Posts the request and returns once it has been handled.
  void Do(const BMessage& message);
  // Messages sent to the window since the last call (start-up announcements excluded).
  std::vector<BMessage> NewMessages();

  TradeApp& App() { return till.App(); }
  basket_f* Basket(int32 id) { return till.App().FindBasket(id); }
  product_f* Product(int32 id) { return till.App().FindProduct(id); }
  // The counts of the stored trades of one product in one basket, in id order.
  std::vector<std::string> StoredNumbers(int32 date, int32 productId) const;
  int32 StoredSupplies(int32 productId) const;
  std::string StoredValue(const std::string& sql) const;

  TillDirectory dir;
  StockedWorld world;
  RunningTill till;

private:
  size_t fSeen = 0;
};

std::vector<uint32> CodesOf(const std::vector<BMessage>& messages);
