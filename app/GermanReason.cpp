// The table of reasons for failure a shop meets, and their German words.

#include "app/GermanReason.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "kit/support/Debug.h"

namespace {

// Turns an English failure text into German by searching a lowered copy of it for each table entry
// in turn, so an entry also matches in the middle of a longer message.
struct Wording {
  std::string_view english;  // lower case, found anywhere in the reason
  const char* german;
};

// The first match wins: the more particular texts stand before the general ones.
constexpr Wording kWordings[] = {
  {"database is locked", "die Datenbank wird gerade von einem anderen Programm benutzt (gesperrt)"},
  {"database table is locked", "die Datenbank wird gerade von einem anderen Programm benutzt (gesperrt)"},
  {"database or disk is full", "der Datenträger ist voll"},
  {"no space left on device", "der Datenträger ist voll"},
  {"disk quota exceeded", "der Datenträger ist voll"},
  {"readonly database", "die Datenbank ist schreibgeschützt"},
  {"read-only file system", "der Datenträger ist schreibgeschützt"},
  {"no such file or directory", "die Datei oder das Verzeichnis gibt es nicht"},
  {"unable to open database file", "die Datenbankdatei lässt sich nicht öffnen"},
  {"permission denied", "keine Berechtigung"},
  {"operation not permitted", "keine Berechtigung"},
  {"access permission denied", "keine Berechtigung"},
  {"disk i/o error", "Fehler beim Lesen oder Schreiben des Datenträgers"},
  {"input/output error", "Fehler beim Lesen oder Schreiben des Datenträgers"},
  {"database disk image is malformed", "die Datenbankdatei ist beschädigt"},
  {"file is not a database", "die Datei ist keine Datenbank"},
};

}  // namespace

BString GermanReason(const char* reason)
{
  // A std::string must not be built from a null pointer, so null ends here as an empty text.
  if (reason == nullptr)
    return BString();
  std::string lower(reason);
  // Only the reason is lowered, so a table entry with a capital letter could never match. The
  // unsigned char parameter keeps bytes above 127 from reaching tolower as negative values, which
  // is undefined.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // "unable to open database file: Permission denied" gets the wording for the database file, as
  // that entry stands before "permission denied".
  for (const Wording& wording : kWordings)
    if (lower.find(wording.english) != std::string::npos) {
      _debugPrintf("reason: %s\n", reason);
      return BString(wording.german);
    }
  return BString(reason);
}
