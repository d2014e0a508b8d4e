// Many tills of one shop storing sales at a steady pace on one PostgreSQL server started by the
// benchmark itself:
//
//   bench_ShopMany [tills [sales_per_second_per_till [seconds]]]   (20, 10 and 60 by default)
//
// Every till sells one piece of the same product per basket at its pace. Reported: the sales
// stored per second over the whole shop, the longest queue any till had (sampled every 100 ms;
// a queue that keeps growing means the server falls behind), how long after the last sale every
// queue was empty, and whether the server's stock is exact. Figures go to standard error.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchShopTill.h"
#include "tests/support/PostgresServer.h"

int main(int argc, char** argv)
{
  const int tills = argc > 1 ? std::atoi(argv[1]) : 20;
  const int pace = argc > 2 ? std::atoi(argv[2]) : 10;
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
  PostgresServer server;
  if (!server.Ok()) {
    std::fprintf(stderr, "no PostgreSQL server: %s\n", server.Why().c_str());
    return 77;
  }
  bench::QuietStdout quiet;
  std::vector<std::unique_ptr<bench::Till>> shop;
  for (int i = 0; i < tills; ++i)
    shop.push_back(std::make_unique<bench::Till>(server.ConnectionString(), "Kasse " + std::to_string(i + 1)));
  const int32 stock = 10000000;
  shop[0]->SaveProduct("7001", stock);
  for (auto& till : shop) {
    if (!bench::Await([&] { return till->Shown("7001") == stock; })) {
      std::fprintf(stderr, "the product never reached every till\n");
      return 1;
    }
  }

  const int perTill = pace * seconds;
  const auto start = bench::Clock::now();
  const auto step = std::chrono::microseconds(1000000 / pace);
  std::atomic<int> sellersDone{0};
  std::vector<std::thread> sellers;
  for (int t = 0; t < tills; ++t) {
    sellers.emplace_back([&, t] {
      // The tills' paces are spread over one step, as customers would be.
      const auto begin = start + step * t / tills;
      for (int i = 0; i < perTill; ++i) {
        std::this_thread::sleep_until(begin + step * i);
        const int32 tradeTime = 1700000000 + i;
        shop[static_cast<size_t>(t)]->Sell("7001", tradeTime);
        shop[static_cast<size_t>(t)]->Save(tradeTime);
      }
      ++sellersDone;
    });
  }
  long long longestQueue = 0;
  std::vector<long long> queueBySecond;
  while (sellersDone.load() < tills) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    long long longest = 0;
    for (auto& till : shop)
      longest = std::max(longest, till->Queued());
    longestQueue = std::max(longestQueue, longest);
    queueBySecond.push_back(longest);
  }
  for (std::thread& seller : sellers)
    seller.join();
  const auto sold = bench::Clock::now();
  const std::string expected = std::to_string(stock - tills * perTill);
  const bool drained = bench::Await([&] {
    for (auto& till : shop) {
      if (till->Queued() != 0)
        return false;
    }
    return true;
  });
  const auto empty = bench::Clock::now();
  const std::string onServer = server.Value("SELECT supplies FROM products WHERE barcode = '7001'");
  const std::string trades = server.Value("SELECT count(*) FROM trades");

  const double selling = std::chrono::duration<double>(sold - start).count();
  std::fprintf(stderr, "%d tills x %d sales/s for %d s: %d sales in %.1f s = %.0f sales/s stored\n", tills, pace,
               seconds, tills * perTill, selling, tills * perTill / selling);
  std::fprintf(stderr, "longest queue of any till: %lld changes; at the end of the first and last second: %lld, %lld\n",
               longestQueue, queueBySecond.size() > 10 ? queueBySecond[9] : 0LL,
               queueBySecond.empty() ? 0LL : queueBySecond.back());
  std::fprintf(stderr, "every queue empty %.0f ms after the last sale%s\n", bench::Milliseconds(empty - sold),
               drained ? "" : " (NOT drained)");
  std::fprintf(stderr, "server: %s trades, stock %s (expected %s)\n", trades.c_str(), onServer.c_str(),
               expected.c_str());
  shop.clear();
  return drained && onServer == expected ? 0 : 1;
}
