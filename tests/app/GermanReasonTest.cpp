// Tests of the German words for the reasons of failure a shop meets.

#include <gtest/gtest.h>

#include "app/GermanReason.h"

namespace {

struct Case {
  const char* reason;
  const char* shown;
};

TEST(GermanReasonTest, TheReasonsAShopMeetsAreSaidInGerman)
{
  const Case cases[] = {
    {"database is locked", "die Datenbank wird gerade von einem anderen Programm benutzt (gesperrt)"},
    {"database or disk is full", "der Datenträger ist voll"},
    {"No space left on device", "der Datenträger ist voll"},
    {"attempt to write a readonly database", "die Datenbank ist schreibgeschützt"},
    {"Read-only file system", "der Datenträger ist schreibgeschützt"},
    {"No such file or directory", "die Datei oder das Verzeichnis gibt es nicht"},
    {"Permission denied", "keine Berechtigung"},
    {"unable to open database file", "die Datenbankdatei lässt sich nicht öffnen"},
    {"disk I/O error", "Fehler beim Lesen oder Schreiben des Datenträgers"},
    // Already German (the store's own words for a replaced file), and unknown texts: as they are.
    {"die Datenbankdatei wurde gelöscht, umbenannt oder ersetzt", "die Datenbankdatei wurde gelöscht, umbenannt oder ersetzt"},
    {"something nobody foresaw", "something nobody foresaw"},
    {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(GermanReason(c.reason).String(), c.shown) << c.reason;
  EXPECT_STREQ(GermanReason(nullptr).String(), "");
}

}  // namespace
