// ladora-report: writes the owner's report page for a period, from the till's database or the shop server.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/Config.h"
#include "app/report/EveningReport.h"
#include "app/report/ReportFile.h"
#include "app/shop/ExportSource.h"

namespace {

// Writes one HTML report page for a span of days and ends with a status that tells bad arguments
// from failed reading or writing. Command line values come first, then the till's settings, then
// built-in defaults, and together they fill a single request. If a shop server is in play, its
// data are first copied to a temporary database file and the request is pointed at that file, so
// reading the figures and writing the page work the same for both sources. Errors go to standard
// error, the success line to standard output.
constexpr int kBadArguments = 2;

constexpr const char* kUsage =
  "Aufruf: ladora-report [--database DATEI | --server VERBINDUNG] [--from JJJJ-MM-TT] [--to JJJJ-MM-TT]\n"
  "                     [--output DATEI]\n"
  "\n"
  "Schreibt den Bericht der Kasse (Umsatz pro Tag und Monat, Stoßzeiten, Renner und Ladenhüter,\n"
  "Nachbestellliste, Lagerwert) als eine HTML-Seite, die jeder Browser zeigt und druckt.\n"
  "\n"
  "  --database DATEI   die Datenbank der Kasse; ohne: die in den Einstellungen der Kasse neben\n"
  "                     diesem Programm (ConfigApp/Ladora.cfg)\n"
  "  --server VERBINDUNG der Laden-Server (libpq-Verbindung): der ganze Laden und jede Kasse;\n"
  "                     ohne --database und --server: der aus den Einstellungen der Kasse, falls gesetzt\n"
  "  --from JJJJ-MM-TT  der erste Tag des Zeitraums; ohne: 30 Tage vor dem letzten\n"
  "  --to JJJJ-MM-TT    der letzte Tag des Zeitraums; ohne: heute\n"
  "  --output DATEI     wohin die Seite geschrieben wird; ohne: Bericht.html hier\n"
  "  --help             zeigt diese Hilfe\n"
  "\n"
  "Die Datenbank wird nur gelesen; der Bericht kann neben der laufenden Kasse geschrieben werden.\n"
  "Rückgabewert: 0 geschrieben, 1 Datenbank nicht lesbar oder Seite nicht schreibbar,\n"
  "2 falsche Angaben.\n";

// An unset optional means the option was not given, which main must be able to tell from a given
// one: it chooses the defaults by it, and also whether a failing server ends the program.
struct Arguments {
  std::optional<std::string> database;
  std::optional<std::string> server;
  std::optional<std::string> output;
  std::optional<CalendarDay> from;
  std::optional<CalendarDay> to;
  bool help = false;
};

// Returns the exit status as well as printing, so that main can report and leave in one statement.
int BadArguments(const std::string& why)
{
  std::fprintf(stderr, "ladora-report: %s\nHilfe: ladora-report --help\n", why.c_str());
  return kBadArguments;
}

// Reads the arguments; a message and false for anything it does not understand.
bool ReadArguments(int argc, char** argv, Arguments* arguments, std::string* why)
{
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // Reading goes on after this, so a wrong argument elsewhere on the line is still reported
    // instead of the help.
    if (argument == "--help" || argument == "-h") {
      arguments->help = true;
      continue;
    }
    std::string_view name = argument;
    std::optional<std::string> value;
    // Splits at the first "=" only, because a connection string has its own: "--server=host=a
    // port=1" gives the name "--server" and the value "host=a port=1".
    if (const size_t equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = std::string(argument.substr(equals + 1));
    }
    // Checked before a value is fetched, so an unknown name is reported itself and not as lacking
    // a value.
    if (name != "--database" && name != "--server" && name != "--output" && name != "--from" && name != "--to") {
      *why = "unbekannte Angabe „" + std::string(argument) + "“";
      return false;
    }
    if (!value) {
      if (i + 1 >= argc) {
        *why = "zu „" + std::string(name) + "“ fehlt der Wert";
        return false;
      }
      // Advancing i here keeps the loop from reading the value as the next option.
      value = argv[++i];
    }
    // Because an empty value is refused, main can use an empty server string to mean that there is
    // no server.
    if (value->empty()) {
      *why = "„" + std::string(name) + "“ ist leer";
      return false;
    }
    // These three are kept as text; what remains below can only be --from or --to. An option given
    // twice keeps its last value.
    if (name == "--database" || name == "--output" || name == "--server") {
      (name == "--database" ? arguments->database : name == "--server" ? arguments->server : arguments->output) =
        *value;
      continue;
    }
    const std::optional<CalendarDay> day = CalendarDay::Parse(*value);
    if (!day) {
      *why = "„" + *value + "“ ist kein Datum der Form JJJJ-MM-TT (zum Beispiel 2027-01-03)";
      return false;
    }
    (name == "--from" ? arguments->from : arguments->to) = *day;
  }
  // Tested after the loop, so the order of the two options does not matter.
  if (arguments->database && arguments->server) {
    *why = "„--database“ und „--server“ schließen einander aus";
    return false;
  }
  return true;
}

// The directory this program lies in, with a trailing "/": the till's settings are beside it.
BString ProgramDirectory()
{
  // With an error_code the call reports failure here instead of throwing; the working directory
  // then stands in for the program's.
  std::error_code error;
  // On Linux this link names the running executable, so the result does not depend on the working
  // directory or on how the program was started.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return BString("./");
  return BString((self.parent_path().string() + "/").c_str());
}

}  // namespace

int main(int argc, char** argv)
{
  Arguments arguments;
  std::string why;
  if (!ReadArguments(argc, argv, &arguments, &why))
    return BadArguments(why);
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    return EXIT_SUCCESS;
  }

  // The clock is read once, so the default last day and the page's stamp cannot fall on different
  // sides of midnight.
  const std::time_t now = std::time(nullptr);
  const CalendarDay today = CalendarDay::Of(now);
  const CalendarDay last = arguments.to.value_or(today);
  // The period includes both its ends, hence the 1: a length of 7 days would go back 6 from the
  // last day. It counts from the chosen last day, not from today.
  const CalendarDay first = arguments.from.value_or(last.Plus(1 - kDefaultReportDays));
  // Equal days pass and give a report of a single day.
  if (first > last)
    return BadArguments("der erste Tag (" + first.German() + ") liegt nach dem letzten (" + last.German() + ")");

  const BString programDirectory = ProgramDirectory();
  config settings;
  settings.ReadConfig(ConfigFilePath(programDirectory));
  ReportRequest request;
  // A path from the command line is used as given, while the one from the settings is resolved
  // with the program's directory.
  request.database = arguments.database.value_or(ResolvePath(programDirectory, settings.databasePath).String());
  request.output = arguments.output.value_or("Bericht.html");
  request.first = first;
  request.last = last;
  request.reorderLevel = settings.reorderLevel;
  request.stamp = PageStamp{now, last == today, {}};

  // With a shop server the whole shop is read from it (read-only, one snapshot) into a file of
  // its own that goes when the report is written. A server named on the command line must
  // answer; one from the settings may not, and the page then says it holds this till's only.
  const std::string server =
    arguments.server.value_or(arguments.database ? std::string() : std::string(settings.shopServer.String()));
  // The process id keeps reports running at the same time from sharing a snapshot file.
  const std::string snapshot =
    (std::filesystem::temp_directory_path() / ("ladora-report-shop-" + std::to_string(getpid()) + ".db")).string();
  std::optional<ExportSource> wholeShop;  // its file goes once the report is written
  // Also empty when --database was given: the server from the settings is then left out, and the
  // named file is what gets reported.
  if (!server.empty()) {
    ResultOf<ExportSource> read = ExportSource::ReadWholeShop(server, snapshot);
    if (read) {
      // Moved out of read, which ends with this block; the snapshot must still be there when the
      // figures are read below.
      wholeShop.emplace(std::move(read.Value()));
      request.database = wholeShop->File();
    } else if (arguments.server) {
      std::fprintf(stderr, "ladora-report: der Laden-Server lässt sich nicht lesen: %s\n", read.Reason().c_str());
      return EXIT_FAILURE;
    } else {
      std::fprintf(stderr, "ladora-report: der Laden-Server lässt sich nicht lesen (%s); nur diese Kasse\n",
                   read.Reason().c_str());
      // The request still names the till's own database here, so the report goes on with that and
      // carries the note.
      request.stamp.note = kOnlyThisTillNote;
    }
  }

  // From here on it no longer matters whether request.database is the till's file or the snapshot.
  const ResultOf<ReportData> figures = ReadReport(request);
  if (!figures) {
    std::fprintf(stderr, "ladora-report: die Datenbank %s lässt sich nicht lesen: %s\n", request.database.c_str(),
                 figures.Reason().c_str());
    return EXIT_FAILURE;
  }
  if (const Result written = WriteReportPage(request, figures.Value()); !written) {
    std::fprintf(stderr, "ladora-report: der Bericht %s lässt sich nicht schreiben: %s\n", request.output.c_str(),
                 written.Reason().c_str());
    return EXIT_FAILURE;
  }
  std::printf("Bericht %s bis %s geschrieben: %s\n", first.German().c_str(), last.German().c_str(),
              request.output.c_str());
  return EXIT_SUCCESS;
}
