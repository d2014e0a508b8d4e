// Tests of the application core's result: ok, or the reason as it came and in the screen's words,
// and the same with a value.

#include "app/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

// A result with a value is a Result: passed on as one, it keeps its reason; ok, it gives its
// value, also one that can only be moved.
TEST(ResultTest, AValueComesWithAnOkResultAndAFailureKeepsItsReason)
{
  const ResultOf<int> id = 7;
  EXPECT_TRUE(id.IsOk());
  EXPECT_EQ(id.Value(), 7);
  EXPECT_EQ(id.ValueOr(-1), 7);
  EXPECT_EQ(id.Reason(), "");

  const ResultOf<int> none = Result::Failed("no such table: trades");
  EXPECT_FALSE(none.IsOk());
  EXPECT_EQ(none.ValueOr(-1), -1);
  const Result passedOn = none;
  EXPECT_FALSE(passedOn.IsOk());
  EXPECT_EQ(passedOn.Reason(), "no such table: trades");

  ResultOf<std::unique_ptr<std::string>> owned = std::make_unique<std::string>("Bericht");
  ASSERT_TRUE(owned.IsOk());
  const std::unique_ptr<std::string> taken = std::move(owned.Value());
  EXPECT_EQ(*taken, "Bericht");
}

// Reading the value of a failure is a programmer's error, caught where preconditions are.
TEST(ResultPreconditionTest, TheValueOfAFailureIsNeverRead)
{
  if (!kit::kCheckPreconditions)
    GTEST_SKIP() << "this build does not check preconditions";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ResultOf<int> none = Result::Failed("database is locked");
  EXPECT_DEATH(static_cast<void>(none.Value()), "a result's value is read only when it is ok");
  EXPECT_DEATH(static_cast<void>(ResultOf<int>(Result())), "a value-carrying result is made from a failure only");
}

}  // namespace
