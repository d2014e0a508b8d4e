// Pieces of the report's reading spread over threads, each with a connection of its own.
#include "app/report/ParallelReads.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/report/ReportDatabase.h"

namespace {

// SQLite reads from separate connections in parallel; beyond a few the disk and the memory
// bus, not the cores, are what is waited for.
constexpr size_t kMostHelpers = 3;
// Fewer pieces than this per helper are not worth a thread and a connection.
constexpr size_t kPiecesPerHelper = 8;

}  // namespace

size_t ParallelWorkers(size_t pieces)
{
  const unsigned cores = std::thread::hardware_concurrency();
  return 1 + std::min<size_t>({cores > 1 ? cores - 1 : 0, kMostHelpers, pieces / kPiecesPerHelper});
}

void ReadInParallel(ReportDatabase& database, const std::string& sql, size_t pieces,
                    const std::function<void(ReportStatement& statement, size_t piece, size_t worker)>& work)
{
  std::atomic<size_t> next{0};
  auto worker = [&](ReportDatabase& connection, size_t index) {
    ReportStatement statement = connection.Prepare(sql);
    for (size_t piece = next++; piece < pieces && !connection.Failed(); piece = next++)
      work(statement, piece, index);
  };

  std::vector<std::unique_ptr<ReportDatabase>> connections;
  for (size_t n = 1; n < ParallelWorkers(pieces); ++n)
    connections.push_back(std::make_unique<ReportDatabase>(database.Path()));
  std::vector<std::thread> threads;
  for (size_t n = 0; n < connections.size(); ++n)
    threads.emplace_back(worker, std::ref(*connections[n]), n + 1);
  worker(database, 0);
  for (std::thread& thread : threads)
    thread.join();
  for (const auto& connection : connections)
    if (connection->Failed())
      database.FailWith(connection->Error());
}
