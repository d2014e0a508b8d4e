// Saving a basket while the damage check after start-up reads the database, against saving while
// no check runs, in the same run on the same database.
//
//   bench_SaveDuringCheck [trades [rounds]]   (1,000,000 and 40 by default)
//
// Both phases start the till on the same file with its backup already taken (so no start-up
// copy runs) and save a basket of three lines every 20 ms, each save timed from the call to its
// commit's return:
//   without - the database was checked before, unchanged since: the check after start-up skips it
//   during  - the check's record removed, and the check told to begin again at once after giving
//             way, so that every save finds it reading (the saves that found the database held
//             by it are counted: they are the ones its giving way is for)
// The disk's pace changes from one second to the next on a shared machine, so right after each
// till save the same rows are written straight through SQLite into a copy of the database that no
// check reads (BEGIN IMMEDIATE, an INSERT and an UPDATE per line, COMMIT, the till's sync level),
// and each phase is given as the median of the till save's time over that direct save's.
// Exits with 1 when that ratio during the check is more than 1.5 times the ratio without it,
// or fewer than half the saves met the check.

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Backup.h"
#include "app/DamageCheck.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"

namespace {

constexpr int kProducts = 1000;
constexpr int kLinesPerSave = 3;
constexpr auto kBetweenSaves = std::chrono::milliseconds(20);

struct Phase {
  std::vector<double> seconds;
  std::vector<double> direct;
  std::vector<double> ratios;
  int metTheCheck = 0;
  int held = 0;  // how often the saves found the database locked, all together
};

// The same rows as the till's save, straight through SQLite, on a file no check reads.
class DirectWriter {
public:
  explicit DirectWriter(const std::string& file)
  {
    bench::CheckSQLite(sqlite3_open(file.c_str(), &fDb), fDb, "open");
    bench::CheckSQLite(sqlite3_exec(fDb, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr), fDb, "sync level");
  }
  ~DirectWriter() { sqlite3_close(fDb); }
  DirectWriter(const DirectWriter&) = delete;
  DirectWriter& operator=(const DirectWriter&) = delete;

  double Save(int round)
  {
    const auto start = std::chrono::steady_clock::now();
    std::string sql = "BEGIN IMMEDIATE;";
    for (int i = 0; i < kLinesPerSave; ++i) {
      const std::string id = std::to_string(1 + (round * kLinesPerSave + i) % (kProducts - 50));
      sql += "INSERT INTO trades (productid, prize, date, number) VALUES ('" + id + "','1.50','" +
             std::to_string(1900000000 + round) + "','1');";
      sql += "UPDATE products SET supplies = supplies - 1 WHERE id=" + id + ";";
    }
    sql += "COMMIT;";
    bench::CheckSQLite(sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, nullptr), fDb, "direct save");
    return bench::SecondsSince(start);
  }

private:
  sqlite3* fDb = nullptr;
};

std::unique_ptr<TradeApp> Start(const std::string& programDir, DamageCheck::Options check,
                                std::atomic<int>* busyWaits)
{
  bench::QuietStdout quiet;
  StartupOptions options;
  options.programDirectory = programDir;
  options.damageCheck = std::move(check);
  options.statementHooks.busy = [busyWaits](int) { busyWaits->fetch_add(1); };
  return std::make_unique<TradeApp>(kAppSignature, std::make_unique<bench::BenchWindowSide>(), options);
}

void Save(TradeApp& app, DirectWriter& direct, int round, const std::atomic<int>& busyWaits, Phase* phase)
{
  const int32 tradeTime = 1900000000 + round;
  {
    bench::QuietStdout quiet;
    for (int i = 0; i < kLinesPerSave; ++i)
      app.SellProduct(bench::Barcode(4000000000000LL + 1 + (round * kLinesPerSave + i) % (kProducts - 50)).c_str(),
                      tradeTime);
  }
  basket_f* basket = app.FindBasket(tradeTime);
  std::this_thread::sleep_for(kBetweenSaves);
  const int before = busyWaits.load();
  const auto start = std::chrono::steady_clock::now();
  bool saved = false;
  {
    bench::QuietStdout quiet;
    saved = app.SaveBasket(basket).IsOk();
  }
  phase->seconds.push_back(bench::SecondsSince(start));
  if (!saved) {
    std::fprintf(stderr, "a save failed\n");
    std::exit(1);
  }
  phase->direct.push_back(direct.Save(round));
  phase->ratios.push_back(phase->seconds.back() / phase->direct.back());
  if (busyWaits.load() > before)
    ++phase->metTheCheck;
  phase->held += busyWaits.load() - before;
}

void Print(const char* name, const Phase& phase)
{
  const bench::Spread till = bench::SpreadOf(phase.seconds);
  const bench::Spread direct = bench::SpreadOf(phase.direct);
  std::printf("%-8s till save of %d lines: min %6.2f ms, median %6.2f ms, max %6.2f ms; direct: median %6.2f ms; "
              "till / direct: median %.2f x\n",
              name, kLinesPerSave, till.min * 1e3, till.median * 1e3, till.max * 1e3, direct.median * 1e3,
              bench::SpreadOf(phase.ratios).median);
  std::printf("%-8s %d of %zu saves found the database held by the check (%d times in all)\n", "", phase.metTheCheck,
              phase.seconds.size(), phase.held);
}

}  // namespace

int main(int argc, char** argv)
{
  const int trades = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 40;
  bench::ScratchDir dir;
  bench::WriteTillConfig(dir.Path());
  const std::string database = dir.File("ladora.db");
  bench::FillSize size;
  size.products = kProducts;
  size.trades = trades;
  bench::FillDatabase(database, size);
  std::filesystem::copy_file(database, dir.File("direct.db"));
  DirectWriter direct(dir.File("direct.db"));
  Backup backup(database, Backup::DefaultDirectory(database));
  auto copy = [&] {
    if (const Result taken = backup.TakeNow(BackupPace::kFull); !taken) {
      std::fprintf(stderr, "backup: %s\n", taken.Reason().c_str());
      std::exit(1);
    }
  };
  std::printf("%d sale lines, %.1f MiB\n", trades, double(std::filesystem::file_size(database)) / (1 << 20));

  Phase without;
  {
    copy();
    DamageCheck before(database);
    before.Start({});
    const auto start = std::chrono::steady_clock::now();
    if (before.Wait() != DamageCheck::Outcome::kSound) {
      std::fprintf(stderr, "the database is not sound\n");
      return 1;
    }
    std::printf("one whole check: %.3f s\n", bench::SecondsSince(start));
    std::atomic<int> busyWaits{0};
    auto app = Start(dir.Path(), {}, &busyWaits);
    app->WaitForBackup();
    if (app->WaitForDamageCheck() != DamageCheck::Outcome::kUnchanged) {
      std::fprintf(stderr, "the check ran although nothing changed\n");
      return 1;
    }
    for (int round = 0; round < rounds; ++round)
      Save(*app, direct, round, busyWaits, &without);
  }

  Phase during;
  {
    copy();
    unlink(DamageCheck::RecordPath(database).c_str());
    std::atomic<bool> reading{false};
    DamageCheck::Options check;
    check.quiet = std::chrono::milliseconds(0);
    check.duringCheck = [&reading](int) { reading = true; };
    std::atomic<int> busyWaits{0};
    auto app = Start(dir.Path(), check, &busyWaits);
    app->WaitForBackup();
    while (!reading.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int round = 0; round < rounds; ++round)
      Save(*app, direct, rounds + round, busyWaits, &during);
  }

  Print("without", without);
  Print("during", during);
  const double without1 = bench::SpreadOf(without.ratios).median;
  const double during1 = bench::SpreadOf(during.ratios).median;
  std::printf("till / direct during the check over without it: %.2f x; limit 1.5 x\n", during1 / without1);
  if (during1 > without1 * 1.5 || during.metTheCheck * 2 < rounds) {
    std::printf("TARGET MISSED\n");
    return 1;
  }
  return 0;
}
