// The shop's server cut off by the network, not stopped: packets to and from it are dropped by an
// nftables rule in a network namespace of this test's own (only its loopback exists there). The
// till notices within seconds, sells on, and sends what waits once the rule is gone.

#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/MessageCodes.h"
#include "app/TradeApp.h"
#include "app/shop/ShopLink.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/StockedWorld.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

// Quiet: a command's output would only fill the test's log.
bool RunQuietly(const std::string& command)
{
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string LastNotice(RunningTill& till)
{
  std::string notice = "(none)";
  for (const BMessage& message : till.SentMessages()) {
    if (message.what == SHOP_STATUS)
      notice = message.GetString("notice", "?");
  }
  return notice;
}

TEST(ShopPartitionTest, ACutOffServerIsNoticedWithinSecondsAndTheQueueFollowsWhenItIsBack)
{
  // Everything below, the server's processes included, lives in the new namespace.
  if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0)
    GTEST_SKIP() << "no network namespace of our own (needs root)";
  if (!RunQuietly("ip link set lo up") || !RunQuietly("nft list tables"))
    GTEST_SKIP() << "no ip or nft here";
  PostgresServer server(PostgresServer::Reach::kLoopbackTcp);
  if (!server.Ok())
    GTEST_SKIP() << "no PostgreSQL server of our own: " << server.Why();

  TillDirectory dir;
  StockedWorld world(dir.DatabaseFile());
  dir.SetSetting("shopServer", server.TcpConnectionString());
  RunningTill till(dir.Path(), std::chrono::seconds(110));
  auto serverStock = [&] { return server.Value("SELECT supplies FROM products WHERE barcode = '4003'"); };
  ASSERT_TRUE(WaitUntil([&] { return serverStock() == "20"; }, kPatience));

  ASSERT_TRUE(RunQuietly("nft add table inet ladora_partition"));
  ASSERT_TRUE(RunQuietly("nft add chain inet ladora_partition out '{ type filter hook output priority 0; }'"));
  ASSERT_TRUE(RunQuietly("nft add rule inet ladora_partition out tcp dport 5432 drop"));
  ASSERT_TRUE(RunQuietly("nft add rule inet ladora_partition out tcp sport 5432 drop"));
  const auto cut = std::chrono::steady_clock::now();
  till.Post(SellMessage("4003", 1300006000));
  till.Sync();
  basket_f* basket = nullptr;
  {
    BAutolock lock(till.App().Guard().Lock());
    basket = till.App().FindBasket(1300006000);
  }
  ASSERT_NE(basket, nullptr);
  till.Post(SaveTradeMessage(basket));
  till.Sync();
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT supplies FROM products WHERE barcode = '4003'"), "19")
    << "the sale is stored at once, whatever the network does";

  ASSERT_TRUE(WaitUntil([&] { return LastNotice(till) == "Keine Verbindung zum Laden-Server – 1 Verkauf wartet"; },
                        kPatience))
    << LastNotice(till);
  const double noticed = std::chrono::duration<double>(std::chrono::steady_clock::now() - cut).count();
  std::printf("the cut was noticed after %.1f s\n", noticed);
  // Without the timeouts TCP would try for many minutes; the bound is far from the few seconds
  // it takes, so that a loaded machine cannot fail it.
  EXPECT_LT(noticed, 30.0);

  ASSERT_TRUE(RunQuietly("nft delete table inet ladora_partition"));
  EXPECT_TRUE(WaitUntil([&] { return serverStock() == "19"; }, kPatience)) << serverStock();
  EXPECT_TRUE(WaitUntil([&] { return LastNotice(till) == ""; }, kPatience)) << LastNotice(till);
  EXPECT_EQ(server.Value("SELECT count(*) FROM trades"), "1");
}

}  // namespace
