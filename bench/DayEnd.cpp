// The day's end ("Computer ausschalten") against what the disk and the database allow.
//
//   bench_DayEnd [trades[,trades...] [rounds]]     default: 1000000, 3 rounds
//
// For each size, a database of 10,000 products and that many sale lines (three to a basket), and
// in every round, side by side:
// - the copy limit: the database file read, written and synced, as cp and sync would;
// - SQLite's quick check of the database alone, which the backup runs beside its copy;
// - the backup at the day's end (Backup::TakeNow at full pace, with its check); target 1.5x
//   the copy limit;
// - the export limit: a plain program that writes the same bytes from one query of the lines
//   (joined with their products, in id order) and one of the products, synced;
// - the export (TradeApp::ExportTable); target 1.2x the export limit, with the same bytes;
// - the whole day's end (QUIT: backup beside the export; no power-off); target 1.3x the sum of
//   the two limits.
// Medians of the rounds are printed with their limits. Each export runs in a child process of
// its own, and its peak memory is printed; with more than one size, the export's peak may grow
// by 32 MiB at most from the smallest to the largest. Exits with 1 when a target is missed.
//
// LADORA_BENCH_CACHE keeps the filled databases for later runs (10,000,000 lines take minutes).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Backup.h"
#include "app/ExportFormat.h"
#include "app/LocalMinutes.h"
#include "app/MessageCodes.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/PlainCopy.h"
#include "bench/BenchWindowSide.h"
#include "kit/kernel/Shutdown.h"

namespace {

namespace fs = std::filesystem;

constexpr double kBackupTarget = 1.5;
constexpr double kExportTarget = 1.2;
constexpr double kDayEndTarget = 1.3;
constexpr long kMemoryGrowthKiB = 32 * 1024;

// A file written through a large buffer and synced when it is closed.
class PlainFile {
public:
  explicit PlainFile(const std::string& path) : fFile(std::fopen(path.c_str(), "wb")) {}
  ~PlainFile()
  {
    Flush();
    std::fflush(fFile);
    fsync(fileno(fFile));
    std::fclose(fFile);
  }
  std::string& Out() { return fOut; }
  void Flush()
  {
    std::fwrite(fOut.data(), 1, fOut.size(), fFile);
    fOut.clear();
  }
  void FlushIfLarge()
  {
    if (fOut.size() >= (1 << 20))
      Flush();
  }

private:
  std::FILE* fFile;
  std::string fOut;
};

// The export limit: the three files written from one query of the products and one of the lines
// with their products in id order. On the benchmark's database the baskets' lines lie together
// and in time order, so the bytes are those of the till's export.
bench::Measurement ReferenceExport(const std::string& database, const std::string& directory)
{
  using namespace exportformat;
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  LocalMinutes clock;
  bench::Measurement m;
  {
    PlainFile products(directory + "/Produkte.cvs");
    std::string& out = products.Out();
    out += "Barcode\tName\tKommentar\tPreis\tBestand\tEingefuegt\n";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT barcode, name, comment, prize, supplies, insertdate FROM products WHERE "
                       "CAST(valid AS INTEGER) != 0 ORDER BY id",
                       -1, &st, nullptr);
    auto text = [&](int column) {
      return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                              size_t(sqlite3_column_bytes(st, column)));
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
      AppendField(out, text(0));
      out += '\t';
      AppendField(out, text(1));
      out += '\t';
      AppendField(out, text(2));
      out += '\t';
      AppendCents(out, CentsOf(sqlite3_column_double(st, 3)));
      out += '\t';
      AppendInteger(out, sqlite3_column_int(st, 4));
      out += '\t';
      out += clock.At(sqlite3_column_int64(st, 5)).dateTime;
      out += '\n';
    }
    sqlite3_finalize(st);

    PlainFile days(directory + "/Verkaeufe.cvs");
    PlainFile details(directory + "/Verkaeufe_Detailiert.cvs");
    std::string& dayOut = days.Out();
    std::string& lines = details.Out();
    dayOut += "Tag\tSumme\n";
    lines += "Datum\tProdukt\tBarcode\tVerkaufspreis\tAnzahl\n";
    sqlite3_prepare_v2(db,
                       "SELECT t.date, p.name, p.barcode, t.prize, t.number FROM trades t JOIN products p ON "
                       "p.id = t.productid ORDER BY t.id",
                       -1, &st, nullptr);
    std::int64_t basket = -1;
    std::int64_t basketCents = 0;
    std::int64_t dayCents = 0;
    std::string day;
    auto endBasket = [&] {
      lines += "Summe\t";
      AppendCents(lines, basketCents);
      lines += "\n\n";
      dayCents += basketCents;
    };
    auto endDay = [&] {
      dayOut += day;
      dayOut += '\t';
      AppendCents(dayOut, dayCents);
      dayOut += '\n';
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::int64_t date = sqlite3_column_int64(st, 0);
      const LocalMinutes::Minute& minute = clock.At(date);
      if (date != basket) {
        if (basket >= 0)
          endBasket();
        if (minute.date != day) {
          if (!day.empty())
            endDay();
          day = minute.date;
          dayCents = 0;
        }
        basket = date;
        basketCents = 0;
      }
      const std::int64_t cents = CentsOf(sqlite3_column_double(st, 3));
      const auto number = static_cast<uint32>(sqlite3_column_int64(st, 4));
      basketCents += cents * number;
      lines += minute.dateTime;
      lines += '\t';
      AppendField(lines, text(1));
      lines += '\t';
      AppendField(lines, text(2));
      lines += '\t';
      AppendCents(lines, cents);
      lines += '\t';
      AppendInteger(lines, number);
      lines += '\n';
      details.FlushIfLarge();
      days.FlushIfLarge();
      m.count++;
    }
    if (basket >= 0)
      endBasket();
    if (!day.empty())
      endDay();
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  m.seconds = bench::SecondsSince(start);
  return m;
}

std::string ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The till's export file whose name begins with prefix and a digit (the date stamp).
std::string TillFile(const std::string& directory, const std::string& prefix)
{
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.size() > prefix.size() &&
        std::isdigit(static_cast<unsigned char>(name[prefix.size()])))
      return entry.path().string();
  }
  return {};
}

void RemoveExports(const std::string& directory)
{
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().extension() == ".cvs")
      fs::remove(entry.path());
}

void SetWritten(const std::string& path, std::time_t when)
{
  const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

struct Figures {
  std::vector<double> copy, check, backup, reference, exported, dayEnd;
  long referencePeak = 0, exportPeak = 0;
  bool sameBytes = true;
};

bool Check(const char* what, double figure, double limit, double factor)
{
  const bool met = figure <= limit * factor;
  std::printf("  %-34s %8.3f s   limit %8.3f s   x%.2f (target x%.2f) %s\n", what, figure, limit, figure / limit,
              factor, met ? "ok" : "MISSED");
  return met;
}

}  // namespace

int main(int argc, char** argv)
{
  // Nothing here may power the machine off: the day's end runs with shutdownOnExit off, and the
  // program it would start is a harmless one besides.
  kit::SetShutdownProgramForTesting("/bin/true");
  const std::vector<int> sizes = bench::ReadTradeCounts(argc, argv, 1, {1000000});
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  bool allMet = true;
  std::vector<long> exportPeaks;
  for (int trades : sizes) {
    bench::ScratchDir dir;
    bench::WriteTillConfig(dir.Path());
    const std::string database = dir.File("ladora.db");
    const bench::FillSize size{10000, trades, 3};
    const double filled = bench::FillDatabaseApart(database, size);
    std::printf("%d sale lines: filled in %.1f s, database %.1f MiB\n", trades, filled,
                double(fs::file_size(database)) / (1 << 20));
    fs::create_directories(dir.File("reference"));

    // The filled products carry dates after the first sales; a till stores a product before it
    // sells it, and the export leaves out lines older than their product.
    {
      sqlite3* db = nullptr;
      sqlite3_open(database.c_str(), &db);
      sqlite3_exec(db, "UPDATE products SET insertdate = insertdate - 100000", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    // A copy the till's start finds current, so that no start-up copy runs beside the figures.
    const std::time_t now = std::time(nullptr);
    SetWritten(database, now - 3600);
    {
      Backup first(database, Backup::DefaultDirectory(database));
      if (const Result taken = first.TakeNow(); !taken) {
        std::fprintf(stderr, "backup failed: %s\n", taken.Reason().c_str());
        return 2;
      }
    }

    Figures f;
    for (int round = 0; round < rounds; ++round) {
      SetWritten(database, now - 3600);
      auto start = std::chrono::steady_clock::now();
      if (!bench::CopyFile(database, dir.File("plain-copy.db")))
        return 2;
      f.copy.push_back(bench::SecondsSince(start));
      fs::remove(dir.File("plain-copy.db"));

      {
        // What the backup's check costs on its own: SQLite's quick check of the database.
        sqlite3* db = nullptr;
        sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db, "PRAGMA mmap_size=2147418112", nullptr, nullptr, nullptr);
        start = std::chrono::steady_clock::now();
        sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr);
        f.check.push_back(bench::SecondsSince(start));
        sqlite3_close(db);
      }
      {
        Backup backup(database, dir.File("copies"));
        start = std::chrono::steady_clock::now();
        const ResultOf<std::string> made = backup.TakeNow(BackupPace::kFull);
        if (!made) {
          std::fprintf(stderr, "backup failed: %s\n", made.Reason().c_str());
          return 2;
        }
        f.backup.push_back(bench::SecondsSince(start));
        fs::remove(made.Value());
      }

      const bench::Measurement reference =
        bench::InChild([&] { return ReferenceExport(database, dir.File("reference")); });
      f.reference.push_back(reference.seconds);
      f.referencePeak = std::max(f.referencePeak, reference.peakKiB);

      RemoveExports(dir.Path());
      const bench::Measurement exported = bench::InChild([&] {
        std::unique_ptr<TradeApp> app = bench::StartTill(dir.Path());
        const auto begin = std::chrono::steady_clock::now();
        const int status = app->ExportTable() ? 0 : -1;
        return bench::Measurement{bench::SecondsSince(begin), 0, status};
      });
      if (exported.count != 0) {
        std::fprintf(stderr, "the export failed\n");
        return 2;
      }
      f.exported.push_back(exported.seconds);
      f.exportPeak = std::max(f.exportPeak, exported.peakKiB);
      for (const char* prefix : {"Produkte", "Verkaeufe", "Verkaeufe_Detailiert"}) {
        const bool same =
          ReadAll(TillFile(dir.Path(), std::string(prefix) + "_")) == ReadAll(dir.File("reference/") + prefix + ".cvs");
        if (!same)
          std::printf("  %s differs from the limit's\n", prefix);
        f.sameBytes = f.sameBytes && same;
      }

      // The whole day's end: written to since the last copy, so that the backup is taken.
      RemoveExports(dir.Path());
      const bench::Measurement dayEnd = bench::InChild([&] {
        std::unique_ptr<TradeApp> app = bench::StartTill(dir.Path());
        app->WaitForBackup();  // the till has been selling for hours: its start-up copy is done
        SetWritten(database, std::time(nullptr));
        BMessage quit(QUIT);
        const auto begin = std::chrono::steady_clock::now();
        app->MessageReceived(&quit);
        return bench::Measurement{bench::SecondsSince(begin), 0, 0};
      });
      f.dayEnd.push_back(dayEnd.seconds);
      // Only the first copy stays: the next start must find the database unchanged since.
      std::vector<fs::path> copies;
      for (const auto& entry : fs::directory_iterator(Backup::DefaultDirectory(database)))
        copies.push_back(entry.path());
      std::sort(copies.begin(), copies.end());
      for (size_t i = 1; i < copies.size(); ++i)
        fs::remove(copies[i]);
    }

    const double copy = bench::SpreadOf(f.copy).median;
    const double reference = bench::SpreadOf(f.reference).median;
    std::printf("medians of %d rounds:\n", rounds);
    std::printf("  %-34s %8.3f s\n", "copy and sync of the file", copy);
    std::printf("  %-34s %8.3f s\n", "one query writing the same bytes", reference);
    const double check = bench::SpreadOf(f.check).median;
    std::printf("  %-34s %8.3f s\n", "quick check of the database", check);
    allMet &= Check("backup at the day's end", bench::SpreadOf(f.backup).median, copy, kBackupTarget);
    std::printf("  %-34s x%.2f of the copy and the check side by side (the larger of the two)\n", "",
                bench::SpreadOf(f.backup).median / std::max(copy, check));
    allMet &= Check("export", bench::SpreadOf(f.exported).median, reference, kExportTarget);
    allMet &= Check("whole day's end", bench::SpreadOf(f.dayEnd).median, copy + reference, kDayEndTarget);
    std::printf("  export's bytes the same as the limit's: %s\n", f.sameBytes ? "yes" : "NO");
    std::printf("  peak memory: export %ld KiB, limit %ld KiB\n", f.exportPeak, f.referencePeak);
    allMet &= f.sameBytes;
    exportPeaks.push_back(f.exportPeak);
  }
  if (exportPeaks.size() > 1) {
    const long growth = exportPeaks.back() - exportPeaks.front();
    const bool flat = growth <= kMemoryGrowthKiB;
    std::printf("export's peak memory from %d to %d lines: %+ld KiB (target at most %+ld KiB) %s\n", sizes.front(),
                sizes.back(), growth, kMemoryGrowthKiB, flat ? "ok" : "MISSED");
    allMet &= flat;
  }
  return allMet ? 0 : 1;
}
