// Tests of the rule for a scanned withdrawn product: what goes back on sale, and the request for it.

#include "app/BackOnSale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "tests/support/StockFixture.h"

namespace {

product_f Product(bool valid)
{
  product_f product;
  product.id = 7;
  product.name = "Apfel";
  product.barcode = "4001";
  product.comment = "rot";
  product.prize = Money::FromCents(249);
  product.supplies = 3;
  product.valid = valid;
  product.insertdate = 4102444800;  // after 2038
  product.serial = 11;
  return product;
}

TEST(BackOnSaleTest, OnlyAWithdrawnProductGoesBackOnSaleAndNothingElseChanges)
{
  for (const bool valid : {false, true}) {
    const product_f product = Product(valid);
    EXPECT_EQ(IsWithdrawn(product), !valid);
    const product_f onSale = BackOnSale(product);
    product_f expected = product;
    expected.valid = true;
    ExpectSameProduct(onSale, expected);
    EXPECT_EQ(onSale.id, product.id);
  }
}

// The request is a product save as the editor sends it: the archive's fields in their order,
// valid, and the record asked about stays withdrawn until the store has taken it.
TEST(BackOnSaleTest, TheRequestIsTheProductsSaveWithItValid)
{
  const product_f withdrawn = Product(false);
  const BMessage request = BackOnSaleRequest(withdrawn);
  EXPECT_EQ(request.what, uint32(SAVE_PRODUCT));
  const std::vector<std::string> fields = {"id",       "name",  "barcode",    "comment",    "prize",
                                           "supplies", "valid", "insertdate", "prize_cents"};
  EXPECT_EQ(request.FieldNames(), fields);
  EXPECT_TRUE(request.GetBool("valid", false));
  int64 cents = 0;
  ASSERT_EQ(request.FindInt64("prize_cents", &cents), B_OK);
  EXPECT_EQ(cents, 249);
  EXPECT_EQ(request.GetString("barcode", ""), std::string("4001"));
  EXPECT_FALSE(withdrawn.valid);
}

}  // namespace
