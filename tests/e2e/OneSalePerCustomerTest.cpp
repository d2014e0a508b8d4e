// Two customers served within one second, by keys on the real main window: two sales in the
// database, on screen while selling and when paging back, each with its own time in the title.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/interface/InterfaceDefs.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/ShopTillTest.h"
#include "tests/support/WholeTill.h"
#include "ui/Theme.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

class OneSalePerCustomerTest : public ShopTillTest {
protected:
  OneSalePerCustomerTest() : ShopTillTest(ShopProducts()) {}
};

struct SecondCustomer {
  const char* name;
  const char* barcode;
  Rows rows;
  const char* sum;
};

// The clock stands still at 22:20:59 the whole time: the second sale takes the next second,
// which is the next minute, so the title tells the two apart too.
TEST_F(OneSalePerCustomerTest, TwoSalesStoredWithinOneSecondStayTwoSales)
{
  const SecondCustomer cases[] = {
    {"another product", "4002", {{"1", "Milch", "1.20", "1.20"}}, "1.20"},
    {"the same product", "4001", {{"1", "Apfel", "0.50", "0.50"}}, "0.50"},
  };
  for (const SecondCustomer& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ExecSql(Db(), "DELETE FROM trades"));
    const int64 second = kShopOpening + 59;
    clock.Set(static_cast<uint32>(second));
    WholeTill till(dir.Path());

    till.Scan("4001");
    EXPECT_EQ(till.SaleRows(), (Rows{{"1", "Apfel", "0.50", "0.50"}}));
    EXPECT_EQ(till.DateText(), "10.1.2008 22:20");
    till.Press(B_SPACE);
    ASSERT_EQ(till.StatusPage(), TRADE_SUCCESS_VIEW);

    till.Scan(c.barcode);
    EXPECT_EQ(till.SaleRows(), c.rows) << "the sale on display is the new customer's alone";
    EXPECT_EQ(till.SumText(), c.sum);
    EXPECT_EQ(till.DateText(), "10.1.2008 22:21") << "the title shows the second it is stored with";
    till.Press(B_SPACE);
    ASSERT_EQ(till.StatusPage(), TRADE_SUCCESS_VIEW);

    EXPECT_EQ(QueryRows(Db(), "SELECT date, count(*), printf('%.2f', sum(prize * number)) FROM trades "
                              "GROUP BY date ORDER BY date"),
              (Rows{{std::to_string(second), "1", "0.50"}, {std::to_string(second + 1), "1", c.sum}}));

    // Paging back: the second sale, then the first, each alone.
    till.Press(B_LEFT_ARROW);
    EXPECT_EQ(till.SaleRows(), c.rows);
    EXPECT_EQ(till.SumText(), c.sum);
    EXPECT_EQ(till.DateText(), "10.1.2008 22:21");
    till.Press(B_LEFT_ARROW);
    EXPECT_EQ(till.SaleRows(), (Rows{{"1", "Apfel", "0.50", "0.50"}}));
    EXPECT_EQ(till.SumText(), "0.50");
    EXPECT_EQ(till.DateText(), "10.1.2008 22:20");
    till.Press(B_RIGHT_ARROW);
    EXPECT_EQ(till.SaleRows(), c.rows);
  }
}

}  // namespace
