// Saving a basket of 20 lines on a database file: TradeApp::SaveBasket.
//
//   bench_SaveBasket [lines [rounds]]
//
// Each round sells `lines` different products into a new basket and saves it (every line an
// insert), then changes every count and saves again (every line an update), then removes every
// line and saves (every line a delete). Reports the time of each kind of save and the number of
// SQL statements it ran, counted from the store's trace ("SQLiteConnection::Exec(").

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Constants.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"

namespace {

// Standard output into a file for a scope; Count() then tells how often a text was written.
class CapturedStdout {
public:
  explicit CapturedStdout(const std::string& file) : fFile(file)
  {
    std::fflush(stdout);
    fSaved = dup(STDOUT_FILENO);
    int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    close(out);
  }
  ~CapturedStdout() { Restore(); }
  void Restore()
  {
    if (fSaved < 0)
      return;
    std::fflush(stdout);
    dup2(fSaved, STDOUT_FILENO);
    close(fSaved);
    fSaved = -1;
  }
  long Count(const std::string& text)
  {
    Restore();
    FILE* in = std::fopen(fFile.c_str(), "rb");
    std::string contents;
    char buffer[65536];
    size_t got;
    while (in && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
      contents.append(buffer, got);
    if (in)
      std::fclose(in);
    long count = 0;
    for (size_t at = contents.find(text); at != std::string::npos; at = contents.find(text, at + 1))
      count++;
    return count;
  }

private:
  std::string fFile;
  int fSaved = -1;
};

struct Figures {
  std::vector<double> seconds;
  long statements = 0;
  void Print(const char* kind, int lines) const
  {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-7s save of %d lines: median %.2f ms, min %.2f ms, max %.2f ms, %ld SQL statements per save\n",
                kind, lines, sorted[sorted.size() / 2] * 1e3, sorted.front() * 1e3, sorted.back() * 1e3,
                statements / static_cast<long>(seconds.size()));
  }
};

}  // namespace

int main(int argc, char** argv)
{
  const int lines = argc > 1 ? std::atoi(argv[1]) : 20;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;

  bench::ScratchDir dir;
  bench::WriteTillConfig(dir.Path());
  bench::FillSize size;
  size.products = 1000;
  size.trades = 100000;
  bench::FillDatabase(dir.File("ladora.db"), size);

  std::unique_ptr<TradeApp> app = bench::StartTill(dir.Path());

  Figures inserts, updates, deletes;
  const std::string trace = dir.File("trace.txt");
  for (int round = 0; round < rounds; round++) {
    const int32 tradeTime = 1700000000 + round;
    {
      bench::QuietStdout quiet;
      for (int i = 0; i < lines; i++)
        app->SellProduct(bench::Barcode(4000000000001LL + round * lines + i).c_str(), tradeTime);
    }
    basket_f* basket = app->FindBasket(tradeTime);

    auto timed = [&](Figures& figures) {
      CapturedStdout capture(trace);
      auto start = std::chrono::steady_clock::now();
      app->SaveBasket(basket);
      figures.seconds.push_back(bench::SecondsSince(start));
      figures.statements += capture.Count("SQLiteConnection::Exec(");
    };

    timed(inserts);
    for (int i = 0; i < lines; i++)
      app->UpdateTrade(basket->LineAt(i), 3);
    timed(updates);
    for (int i = 0; i < lines; i++)
      app->RemoveTrade(basket->LineAt(i));
    timed(deletes);  // empties and deletes the basket
  }
  inserts.Print("insert", lines);
  updates.Print("update", lines);
  deletes.Print("delete", lines);
  return 0;
}
