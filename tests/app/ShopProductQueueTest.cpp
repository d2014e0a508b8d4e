// A product stored from the editor or a scan is queued for the shop's server with its store, or
// neither is done: a failure between the two never leaves a change the server will not hear of.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/TradeApp.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/StockedWorld.h"
#include "tests/support/TillHarness.h"

namespace {

// The queue refuses every change, as a full disk would refuse its row.
constexpr const char* kRefuseQueue =
  "CREATE TRIGGER refuse_queue BEFORE INSERT ON shop_outbox BEGIN SELECT RAISE(ABORT, 'queue refused'); END";

struct ProductChange {
  const char* what;
  uint32 message;
  product_f product;
  int32 openedSupplies;  // < 0: not from the editor (a scan puts a withdrawn product back)
  const char* barcode;
};

void PrintTo(const ProductChange& change, std::ostream* out)
{
  *out << change.what;
}

class ShopProductQueueTest : public ::testing::TestWithParam<ProductChange> {
protected:
  ShopProductQueueTest()
  {
    StockedWorld world(dir.DatabaseFile());
    // No server answers here: the change is only queued, which is all this test looks at.
    dir.SetSetting("shopServer", "host=" + dir.Path() + " port=5432 dbname=ladora user=kasse");
    dir.SetSetting("tillName", "Kasse 1");
  }

  std::vector<std::vector<std::string>> Stored(const std::string& barcode) const
  {
    return QueryRows(dir.DatabaseFile(),
                     "SELECT name, prize, supplies, valid FROM products WHERE barcode = '" + barcode + "'");
  }
  std::vector<std::vector<std::string>> Queued() const
  {
    return QueryRows(dir.DatabaseFile(), "SELECT kind, barcode, name, valid, difference FROM shop_outbox");
  }

  static size_t Refusals(RunningTill& till)
  {
    size_t count = 0;
    for (const BMessage& message : till.SentMessages())
      count += message.what == PRODUCT_NOT_SAVED ? 1 : 0;
    return count;
  }

  // Sends the change as its sender does and returns the answer's code.
  uint32 Send(RunningTill& till, const ProductChange& change)
  {
    if (change.openedSupplies < 0) {
      const size_t refusedBefore = Refusals(till);
      till.Post(SellMessage(change.barcode, StockedWorld::kTriple + 500));
      till.Sync();
      return Refusals(till) > refusedBefore ? PRODUCT_NOT_SAVED : PRODUCT_SAVED;
    }
    BMessage message = ProductMessage(change.message, change.product);
    message.AddInt32("openedSupplies", change.openedSupplies);
    const BMessage reply = till.Request(message);
    if (reply.what == PRODUCT_NOT_SAVED) {
      // The queue's own reason, which the editor shows.
      EXPECT_STREQ(reply.GetString("error", ""), "queue refused");
    }
    return reply.what;
  }

  TillDirectory dir;
};

TEST_P(ShopProductQueueTest, IsQueuedWithItsStoreOrNotAtAll)
{
  const ProductChange& change = GetParam();
  RunningTill till(dir.Path());
  till.Sync();
  const auto before = Stored(change.barcode);
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(), kRefuseQueue));

  EXPECT_EQ(Send(till, change), PRODUCT_NOT_SAVED);
  EXPECT_EQ(Stored(change.barcode), before) << "stored, but the server would never hear of it";
  EXPECT_TRUE(Queued().empty());

  ASSERT_TRUE(ExecSql(dir.DatabaseFile(), "DROP TRIGGER refuse_queue"));
  EXPECT_EQ(Send(till, change), PRODUCT_SAVED);
  const auto after = Stored(change.barcode);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after, before);
  const auto queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0][0], "product");
  EXPECT_EQ(queued[0][1], change.barcode);
  EXPECT_EQ(queued[0][2], after[0][0]);  // the name as stored
  EXPECT_EQ(queued[0][3], after[0][3]);  // on sale or withdrawn, as stored
}

INSTANTIATE_TEST_SUITE_P(
  Changes, ShopProductQueueTest,
  ::testing::Values(
    ProductChange{"NewProduct", SAVE_PRODUCT, MakeProduct("Tee", "5001", 1.50, 8), 0, "5001"},
    ProductChange{"ChangedProduct", SAVE_PRODUCT, MakeProduct("Brot hell", "4002", 1.35, 12), 5, "4002"},
    ProductChange{"Withdrawn", UNVALID_PRODUCT, MakeProduct("Chips", "4003", 0.50, 20), 20, "4003"},
    ProductChange{"WithdrawnScannedBackOnSale", 0, product_f(), -1, "4009"}),
  [](const ::testing::TestParamInfo<ProductChange>& info) { return std::string(info.param.what); });

}  // namespace
