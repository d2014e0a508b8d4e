// The small shop's products, and reading a product's stock from the till's file.

#include "tests/support/ShopTillTest.h"

#include <algorithm>

#include "tests/support/DatabaseRows.h"

// Supplies the fixed products a test's till starts with, and reads one product's stock back from
// the database file by its barcode.
std::vector<StoredProduct> ShopProducts(size_t count)
{
  std::vector<StoredProduct> products = {
    {1, "Apfel", "4001", 0.50f, 10, true, "Elstar"},
    {2, "Milch", "4002", 1.20f, 3, true, ""},
    {3, "Kaese", "4003", 2.50f, 7, true, "Gouda"},
    {4, "Seife", "4004", 1.99f, 5, false, "aus dem Sortiment"},
  };
  // The min keeps resize from growing the list: a count of 9 gives four products, without five
  // blank ones.
  products.resize(std::min(count, products.size()));
  return products;
}

std::string ShopTillTest::Stock(const std::string& barcode) const
{
  return QueryValue(Db(), "SELECT supplies FROM products WHERE barcode = '" + barcode + "'");
}
