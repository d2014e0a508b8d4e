// A till of a shop killed with SIGKILL again and again while it sells and sends: every sale
// it confirmed reaches the server once, no sale is there twice, and the server's stock is the
// start less what it holds as sold.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/TradeApp.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/StockedWorld.h"
#include "tests/support/TillHarness.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr int kKills = 25;

// Runs in the child and never returns: sells one Chips per basket, one basket after the other,
// and writes the trade time of every confirmed one to `out`.
[[noreturn]] void SellUntilKilled(const std::string& directory, int32 firstTradeTime, int out)
{
  if (freopen("/dev/null", "w", stdout) == nullptr)
    _exit(4);
  RunningTill till(directory, std::chrono::seconds(120));
  for (int32 tradeTime = firstTradeTime;; ++tradeTime) {
    till.Post(SellMessage("4003", tradeTime));
    till.Sync();
    basket_f* basket = nullptr;
    {
      BAutolock lock(till.App().Guard().Lock());
      basket = till.App().FindBasket(tradeTime);
    }
    if (basket == nullptr)
      _exit(5);
    till.Post(SaveTradeMessage(basket));
    till.Sync();
    bool saved = false;
    {
      BAutolock lock(till.App().Guard().Lock());
      basket = till.App().FindBasket(tradeTime);
      saved = basket == nullptr || basket->saved;
    }
    if (!saved)
      _exit(6);
    const std::string line = std::to_string(tradeTime) + "\n";
    if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      _exit(7);
  }
}

// Everything the child wrote until its end.
std::string Drain(int fd)
{
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  return text;
}

TEST(ShopCrashTest, AKilledTillLosesAndDoublesNoSaleOnTheServer)
{
  PostgresServer server;
  if (!server.Ok())
    GTEST_SKIP() << "no PostgreSQL server of our own: " << server.Why();
  TillDirectory dir;
  StockedWorld world(dir.DatabaseFile());
  dir.SetSetting("shopServer", server.ConnectionString());
  dir.SetSetting("tillName", "Kasse 1");

  std::mt19937 random(20270103);
  std::set<std::string> confirmed;
  for (int run = 0; run < kKills; ++run) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      SellUntilKilled(dir.Path(), 1300000000 + run * 10000, pipeFds[1]);
    }
    close(pipeFds[1]);
    // Killed at a random moment once it sells, which is while its link starts, sends or waits.
    char first = 0;
    ASSERT_EQ(read(pipeFds[0], &first, 1), 1) << "the till of run " << run << " sold nothing";
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::istringstream told(std::string(1, first) + Drain(pipeFds[0]));
    close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
    for (std::string line; std::getline(told, line);)
      confirmed.insert(line);
  }

  // A last start sends what the killed ones left queued.
  RunningTill last(dir.Path());
  ASSERT_TRUE(WaitUntil(
    [&] { return QueryValue(dir.DatabaseFile(), "SELECT count(*) FROM shop_outbox", RowsAccess::ReadWrite) == "0"; },
    std::chrono::seconds(60)));

  std::set<std::string> onServer;
  for (const auto& row : server.Query("SELECT date, number FROM trades")) {
    ASSERT_EQ(row.size(), 2u) << row[0];
    EXPECT_EQ(row[1], "1") << "sale " << row[0];
    EXPECT_TRUE(onServer.insert(row[0]).second) << "sale " << row[0] << " is on the server twice";
  }
  for (const std::string& sale : confirmed)
    EXPECT_EQ(onServer.count(sale), 1u) << "confirmed sale " << sale << " is not on the server";
  // What the till stored is what the server holds: a sale stored but not yet told is there too.
  EXPECT_EQ(std::to_string(onServer.size()),
            QueryValue(dir.DatabaseFile(), "SELECT count(*) FROM trades WHERE date >= 1300000000"));
  EXPECT_EQ(server.Value("SELECT supplies FROM products WHERE barcode = '4003'"),
            std::to_string(20 - static_cast<int>(onServer.size())));
  EXPECT_GE(confirmed.size(), static_cast<size_t>(kKills));
  std::printf("%d kills, %zu sales confirmed, %zu on the server\n", kKills, confirmed.size(), onServer.size());
}

}  // namespace
