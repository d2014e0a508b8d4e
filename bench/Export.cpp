// The export on quitting: TradeApp::ExportTable with 1,000,000 sale lines.
//
//   bench_Export [products [trades [linesPerBasket]]]
//
// Starts the application object on a database of 10,000 products and 1,000,000 trades (about
// 200,000 baskets), then times the export of the three files. Exits with 1 when it takes 3 s or
// more.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"

int main(int argc, char** argv)
{
  const bench::FillSize size = bench::ReadFillSize(argc, argv, {.linesPerBasket = 5});

  bench::ScratchDir dir;
  bench::WriteTillConfig(dir.Path());
  bench::FillDatabase(dir.File("ladora.db"), size);
  std::unique_ptr<TradeApp> app = bench::StartTill(dir.Path());

  auto start = std::chrono::steady_clock::now();
  if (!app->ExportTable()) {
    std::fprintf(stderr, "the export failed\n");
    return 2;
  }
  double seconds = bench::SecondsSince(start);

  long long bytes = 0;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    if (entry.path().extension() == ".cvs") {
      bytes += static_cast<long long>(entry.file_size());
      files++;
    }
  std::printf("export of %d products, %d lines in %d baskets: %.3f s (target < 3 s), %d files, %.1f MB\n",
              size.products, size.trades, app->BasketsList().CountItems(), seconds, files, bytes / 1e6);
  return seconds < 3.0 ? 0 : 1;
}
