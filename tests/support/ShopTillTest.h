// ShopTillTest: the fixture of the whole-till tests of the small shop and its products.

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/display/HeadlessDisplay.h"
#include "tests/support/TestClock.h"
#include "tests/support/WholeTill.h"

// When the whole-till tests of the small shop open the till: 10.1.2008 22:20 in the test zone.
inline constexpr uint32 kShopOpening = 1200000000;

// The shop's products, or the first count of them: Apfel (10 in stock), Milch (3), Kaese (7),
// and Seife, withdrawn from sale.
std::vector<StoredProduct> ShopProducts(size_t count = 4);

// A whole-till test of the small shop: the headless display (1024 x 768), the test clock at the
// opening and a program directory whose database holds the test's products. The test starts the
// till itself (WholeTill on dir.Path(), or with start-up options of its own).
class ShopTillTest : public ::testing::Test {
protected:
  explicit ShopTillTest(const std::vector<StoredProduct>& products) : dir(products) {}

  std::string Db() const { return dir.DatabaseFile(); }
  // The stock the database holds for the product with this barcode.
  std::string Stock(const std::string& barcode) const;

  kit::HeadlessDisplayScope display{1024, 768};
  TestClock clock{kShopOpening};
  WholeTillDirectory dir;
};
