// The record guard at start-up size: how long it takes to start holding a whole store's records
// and to vet each of them once.
//
//   bench_RecordGuard [products [lines [baskets [runs]]]]
//
// Defaults: 10,000 products, 1,000,000 lines and 200,000 baskets (a store of 1,000,000 trades
// read whole, five lines per basket), 7 runs. The records are made one by one on the heap first,
// as the store load makes them; then each run, timed on its own:
//   track - Reserve, then every product, line and basket tracked, under the lock, as the
//           start-up load does
//   vet   - every line and basket asked for once by pointer and serial, under the lock, as
//           the sales screen asks for what it shows
//   forget - every line and basket forgotten, as saves that delete them do
// Every figure is given as min / median / max over the runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/RecordGuard.h"
#include "app/Records.h"
#include "kit/support/Locker.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Spread {
  double min, median, max;
};

Spread SpreadOf(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

void Print(const char* what, const std::vector<double>& seconds, int runs)
{
  const Spread s = SpreadOf(seconds);
  std::printf("  %-7s %7.2f / %7.2f / %7.2f ms (min / median / max of %d)\n", what, s.min * 1e3, s.median * 1e3,
              s.max * 1e3, runs);
}

}  // namespace

int main(int argc, char** argv)
{
  const int productCount = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int lineCount = argc > 2 ? std::atoi(argv[2]) : 1000000;
  const int basketCount = argc > 3 ? std::atoi(argv[3]) : 200000;
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;

  std::vector<std::unique_ptr<product_f>> products;
  std::vector<std::unique_ptr<trade_info>> lines;
  std::vector<std::unique_ptr<basket_f>> baskets;
  for (int i = 0; i < productCount; ++i)
    products.push_back(std::make_unique<product_f>());
  for (int i = 0; i < lineCount; ++i)
    lines.push_back(std::make_unique<trade_info>());
  for (int i = 0; i < basketCount; ++i)
    baskets.push_back(std::make_unique<basket_f>(i));

  std::vector<double> track, vet, forget;
  long refused = 0;
  for (int run = 0; run < runs; ++run) {
    RecordGuard guard;
    BAutolock lock(guard.Lock());

    auto start = Clock::now();
    guard.Reserve(products.size(), lines.size(), baskets.size());
    for (auto& product : products)
      guard.TrackProduct(product.get());
    for (auto& line : lines)
      guard.TrackLine(line.get());
    for (auto& basket : baskets)
      guard.TrackBasket(basket.get());
    track.push_back(SecondsSince(start));

    start = Clock::now();
    for (auto& line : lines)
      refused += guard.Resolve(RecordRef(line.get())) ? 0 : 1;
    for (auto& basket : baskets)
      refused += guard.Resolve(RecordRef(basket.get())) ? 0 : 1;
    vet.push_back(SecondsSince(start));

    start = Clock::now();
    for (auto& line : lines)
      guard.ForgetLine(line.get());
    for (auto& basket : baskets)
      guard.ForgetBasket(basket.get());
    forget.push_back(SecondsSince(start));
  }

  std::printf("record guard: %d products, %d lines, %d baskets\n", productCount, lineCount, basketCount);
  Print("track", track, runs);
  Print("vet", vet, runs);
  Print("forget", forget, runs);
  if (refused != 0) {
    std::printf("  %ld held records refused\n", refused);
    return 1;
  }
  return 0;
}
