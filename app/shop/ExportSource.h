// ExportSource: what the export reads, the till's own file or a snapshot of the whole shop.

#pragma once

#include <string>

#include "app/Result.h"

// What the export reads: the till's own file, or a snapshot of the whole shop taken from its
// server (a file of its own, removed when this goes). With a shop server set, every sale line
// of the export names its till: the snapshot's lines carry it, the till's own are this till's.
class ExportSource {
public:
  // The till's own file; tillName empty for a till without a shop server.
  ExportSource(std::string file, std::string tillName) : fFile(std::move(file)), fTillName(std::move(tillName)) {}
  // A snapshot of the whole shop, written to snapshotFile, which goes with this object.
  static ExportSource WholeShop(std::string snapshotFile);
  // Reads the whole shop from the server at `server` (a libpq connection string) into
  // snapshotFile; failed with the reason when the server cannot be read.
  static ResultOf<ExportSource> ReadWholeShop(const std::string& server, std::string snapshotFile);
  ~ExportSource();
  ExportSource(ExportSource&& other) noexcept;
  ExportSource& operator=(ExportSource&&) = delete;
  ExportSource(const ExportSource&) = delete;
  ExportSource& operator=(const ExportSource&) = delete;

  const std::string& File() const { return fFile; }
  // Whether each line names its till: the snapshot's column `till` holds it.
  bool LinesNameTheirTill() const { return fSnapshot; }
  // The name every line of the till's own file gets, "" for a till without a shop server.
  const std::string& TillName() const { return fTillName; }
  bool NamesTills() const { return fSnapshot || !fTillName.empty(); }

private:
  std::string fFile;
  std::string fTillName;
  bool fSnapshot = false;
};
