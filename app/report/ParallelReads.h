// Reading many pieces of the sale lines at once, over a few read-only connections.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class ReportDatabase;
class ReportStatement;

// How many workers ReadInParallel uses for `pieces` pieces: the caller's thread and, on a
// machine with the cores for them, up to three more.
size_t ParallelWorkers(size_t pieces);

// Calls work(statement, piece, worker) for every piece 0..pieces-1, in that order of taking,
// spread over ParallelWorkers(pieces) workers. Worker 0 is the calling thread on `database`;
// the others are threads with a read-only connection of their own to the same file. Each worker
// prepares `sql` once and hands its statement to work; work touches only what belongs to its
// piece or its worker. A failure of any connection fails `database`.
void ReadInParallel(ReportDatabase& database, const std::string& sql, size_t pieces,
                    const std::function<void(ReportStatement& statement, size_t piece, size_t worker)>& work);
