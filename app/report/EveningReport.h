// The report written every evening beside the exports, when the till is switched off.
#pragma once

#include <functional>
#include <string>

#include "app/Result.h"
#include "kit/support/String.h"

struct config;

// The page's file name in the export directory.
inline constexpr const char* kEveningReportName = "Bericht.html";

// What the evening's page covers: the till's own file (file empty) or another, e.g. the whole
// shop's; `note` is said on the page ("" none).
struct EveningScope {
  std::string file;
  std::string note;
};

// The note on a page of a till in a shop whose server could not be read.
inline constexpr const char* kOnlyThisTillNote =
  "Der Laden-Server war nicht erreichbar: dieser Bericht enthält nur die Verkäufe dieser Kasse.";

// Writes exportPath/Bericht.html: the 31 days up to today (the till's clock). Failed, with the
// reason, when the database cannot be read or the page cannot be written; a page written before
// is then left as it was. `openFile` as ReportRequest::openFile.
Result WriteEveningReport(const BString& databasePath, const BString& exportPath, const config& settings,
                          const std::function<int(const char* path)>& openFile, const EveningScope& scope = {});
