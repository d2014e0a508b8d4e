// Tills of a shop on one PostgreSQL server started by the benchmark itself (as the tests do):
//
//   bench_ShopSync [rounds [queued]]   (100 and 1000 by default)
//
// 1. A basket save on a till with the shop server set against one on a till alone, the two one
//    after the other in each round: the save's time from SAVE_TRADE to its handler's end.
// 2. A sale on one till until the other till shows the product's new stock.
// 3. The server away while one till stores `queued` sales; then the time from the server being
//    back until every sale is on it and the till's queue is empty.
// Figures go to standard error (standard output carries the store's trace and is dropped).

#include <sqlite3.h>
#include <sys/xattr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/RecordMessage.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchShopTill.h"
#include "kit/app/Messenger.h"
#include "kit/support/Locker.h"
#include "tests/support/PostgresServer.h"

using bench::Await;
using bench::Clock;
using bench::Milliseconds;
using bench::Summary;
using bench::Till;

int main(int argc, char** argv)
{
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
  const int queued = argc > 2 ? std::atoi(argv[2]) : 1000;
  PostgresServer server;
  if (!server.Ok()) {
    std::fprintf(stderr, "no PostgreSQL server: %s\n", server.Why().c_str());
    return 77;
  }
  bench::QuietStdout quiet;
  Till alone("", "");
  Till a(server.ConnectionString(), "Kasse 1");
  Till b(server.ConnectionString(), "Kasse 2");
  const int32 stock = 1000000;
  alone.SaveProduct("7001", stock);
  a.SaveProduct("7001", stock);
  if (!Await([&] { return b.Shown("7001") == stock; })) {
    std::fprintf(stderr, "the product never reached the second till\n");
    return 1;
  }

  std::vector<double> aloneSaves, shopSaves, latencies;
  int32 tradeTime = 1700000000;
  int sold = 0;
  for (int round = 0; round < rounds; ++round, ++tradeTime) {
    alone.Sell("7001", tradeTime);
    aloneSaves.push_back(Milliseconds(alone.Save(tradeTime)));
    a.Sell("7001", tradeTime);
    const auto start = Clock::now();
    shopSaves.push_back(Milliseconds(a.Save(tradeTime)));
    ++sold;
    if (!Await([&] { return b.Shown("7001") == stock - sold; })) {
      std::fprintf(stderr, "the sale never reached the second till\n");
      return 1;
    }
    latencies.push_back(Milliseconds(Clock::now() - start));
  }
  std::vector<double> sortedAlone = aloneSaves, sortedShop = shopSaves;
  std::sort(sortedAlone.begin(), sortedAlone.end());
  std::sort(sortedShop.begin(), sortedShop.end());
  std::fprintf(stderr, "save, till alone:        %s\n", Summary(aloneSaves).c_str());
  std::fprintf(stderr, "save, shop server set:   %s\n", Summary(shopSaves).c_str());
  std::fprintf(stderr, "save, ratio of medians:  %.2f\n",
               sortedShop[sortedShop.size() / 2] / sortedAlone[sortedAlone.size() / 2]);
  std::fprintf(stderr, "sale to the other till:  %s\n", Summary(latencies).c_str());

  if (!server.StopImmediately()) {
    std::fprintf(stderr, "the server did not stop\n");
    return 1;
  }
  for (int i = 0; i < queued; ++i, ++tradeTime) {
    a.Sell("7001", tradeTime);
    a.Save(tradeTime);
  }
  sold += queued;
  if (!server.Start()) {
    std::fprintf(stderr, "the server did not start again\n");
    return 1;
  }
  const auto back = Clock::now();
  const std::string expected = std::to_string(stock - sold);
  const bool caughtUp = Await([&] {
    return a.Queued() == 0 && server.Value("SELECT supplies FROM products WHERE barcode = '7001'") == expected;
  });
  const double catchUp = Milliseconds(Clock::now() - back);
  const bool shown = Await([&] { return b.Shown("7001") == stock - sold; });
  std::fprintf(stderr, "catching up %d queued sales: %.0f ms after the server was back%s%s\n", queued, catchUp,
               caughtUp ? "" : " (NOT caught up)", shown ? "" : " (NOT shown on the other till)");
  std::fprintf(stderr, "trades on the server: %s, stock %s (expected %s)\n",
               server.Value("SELECT count(*) FROM trades").c_str(),
               server.Value("SELECT supplies FROM products WHERE barcode = '7001'").c_str(), expected.c_str());
  return caughtUp && shown ? 0 : 1;
}
