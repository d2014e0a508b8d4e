// Tests of the application core's result: ok, or the reason as it came and in the screen's words.

#include "app/Result.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultTest, OkHasNoReason)
{
  const Result ok;
  EXPECT_TRUE(ok.IsOk());
  EXPECT_TRUE(static_cast<bool>(ok));
  EXPECT_EQ(ok.Reason(), "");
  EXPECT_STREQ(ok.Shown().String(), "");
}

// The reason goes to the log and the messages as it came; the screen gets it in German, one the
// till says in German itself staying as it is.
TEST(ResultTest, AFailureKeepsItsReasonAndShowsItInGerman)
{
  struct Case {
    const char* reason;
    const char* shown;
  } cases[] = {
    {"database is locked", "die Datenbank wird gerade von einem anderen Programm benutzt (gesperrt)"},
    {"No space left on device", "der Datenträger ist voll"},
    {"die Datenbankdatei wurde gelöscht, umbenannt oder ersetzt",
     "die Datenbankdatei wurde gelöscht, umbenannt oder ersetzt"},
    {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const Result failed = Result::Failed(c.reason);
    EXPECT_FALSE(failed.IsOk());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.Reason(), c.reason);
    EXPECT_STREQ(failed.Shown().String(), c.shown);
  }
}

}  // namespace
