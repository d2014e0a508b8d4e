// One scan: TradeApp::SellProduct on a list of 100,000 products.
//
//   bench_SellProduct [products [scans [linesPerBasket]]]
//
// Scans pseudo-random barcodes of products on sale, a new basket every linesPerBasket scans (20
// by default; a repeated product raises a line's count), and reports the mean time per scan.
// Then, apart: a barcode no product has (which asks the window side for the editor), and a
// withdrawn product (which is stored again, a committed write). The window side only counts what
// it is sent. Exits with 1 when a scan of a product on sale takes 100 us or more.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"

int main(int argc, char** argv)
{
  bench::FillSize size;
  size.products = argc > 1 ? std::atoi(argv[1]) : 100000;
  size.trades = 0;
  const int scans = argc > 2 ? std::atoi(argv[2]) : 200000;
  const int linesPerBasket = argc > 3 ? std::atoi(argv[3]) : 20;

  bench::ScratchDir dir;
  bench::WriteTillConfig(dir.Path());
  bench::FillDatabase(dir.File("ladora.db"), size);

  std::unique_ptr<TradeApp> app = bench::StartTill(dir.Path());
  std::vector<BString> barcodes;
  barcodes.reserve(scans);
  unsigned state = 777;
  for (int i = 0; i < scans; i++) {
    state = state * 1103515245u + 12345u;
    int id = static_cast<int>((state >> 8) % size.products) + 1;
    if (id % 50 == 0)  // the filled store withdraws every 50th product
      id--;
    barcodes.emplace_back(bench::Barcode(4000000000000LL + id).c_str());
  }

  const int32 firstBasket = 1700000000;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < scans; i++)
    app->SellProduct(barcodes[i], firstBasket + i / linesPerBasket);
  double seconds = bench::SecondsSince(start);
  double perScan = seconds / scans * 1e6;

  const int unknownScans = 10000;
  auto unknownStart = std::chrono::steady_clock::now();
  for (int i = 0; i < unknownScans; i++)
    app->SellProduct("no such barcode", firstBasket);
  double perUnknown = bench::SecondsSince(unknownStart) / unknownScans * 1e6;

  const int withdrawnScans = 50;
  auto withdrawnStart = std::chrono::steady_clock::now();
  {
    bench::QuietStdout quiet;
    for (int i = 1; i <= withdrawnScans; i++)
      app->SellProduct(bench::Barcode(4000000000000LL + 50 * i).c_str(), firstBasket - 1);
  }
  double perWithdrawn = bench::SecondsSince(withdrawnStart) / withdrawnScans * 1e6;

  std::printf("products %d, scans %d, %d per basket -> %d baskets\n", size.products, scans, linesPerBasket,
              app->BasketsList().CountItems());
  std::printf("SellProduct: %.3f s in all, %.2f us per scan (target < 100 us)\n", seconds, perScan);
  std::printf("SellProduct of an unknown barcode: %.2f us per scan\n", perUnknown);
  std::printf("SellProduct of a withdrawn product (stored again): %.0f us per scan\n", perWithdrawn);
  return perScan < 100.0 ? 0 : 1;
}
