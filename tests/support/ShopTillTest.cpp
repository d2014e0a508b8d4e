#include "tests/support/ShopTillTest.h"

#include "tests/support/DatabaseRows.h"

std::string ShopTillTest::Stock(const std::string& barcode) const
{
  return QueryValue(Db(), "SELECT supplies FROM products WHERE barcode = '" + barcode + "'");
}
