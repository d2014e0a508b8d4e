// Tests that hold the till's export and baskets for the generated history against the expected files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/TradeApp.h"
#include "tests/support/FakeWindowSide.h"
#include "tests/support/HistoryFixture.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TestClock.h"
#include "tests/support/TillHarness.h"

namespace {

// The till's output for the generated history, held against the files in tests/app/history/.
// With LADORA_WRITE_EXPECTED=1 in the environment the test writes those files instead (and
// skips), to take them again after a deliberate change.
class HistoryFixtureTest : public ::testing::Test {
protected:
  void SetUp() override { history_fixture::WriteDatabase(dir.Path(), clock); }

  TradeApp& Start()
  {
    StartupOptions options;
    options.programDirectory = dir.Path();
    app = std::make_unique<TradeApp>(kAppSignature, std::make_unique<FakeWindowSide>(window), options);
    return *app;
  }

  // Compares with the expected file of this name, or writes it.
  void Expect(const std::string& name, const std::string& actual)
  {
    const std::string path = history_fixture::ExpectedDir() + "/" + name;
    if (Writing()) {
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    const std::string expected = ReadWholeFile(path);
    ASSERT_FALSE(expected.empty()) << "missing " << path;
    EXPECT_EQ(actual, expected) << name;
  }

  static bool Writing()
  {
    const char* flag = std::getenv("LADORA_WRITE_EXPECTED");
    return flag && std::string(flag) == "1";
  }

  TestClock clock{history_fixture::kExportTime};
  TillDirectory dir;
  std::shared_ptr<FakeWindowState> window = std::make_shared<FakeWindowState>();
  std::unique_ptr<TradeApp> app;
};

TEST_F(HistoryFixtureTest, ExportsTheSameThreeFiles)
{
  ASSERT_TRUE(Succeeded(Start().ExportTable()));
  const std::string stamp = history_fixture::kExportStamp;
  for (const char* prefix : {"Produkte_", "Verkaeufe_", "Verkaeufe_Detailiert_"})
    Expect(std::string(prefix).substr(0, std::string(prefix).size() - 1) + ".cvs", ReadWholeFile(dir.File(prefix + stamp + ".cvs")));
  if (Writing())
    GTEST_SKIP() << "expected files written to " << history_fixture::ExpectedDir();
}

TEST_F(HistoryFixtureTest, StartsWithTheSameBaskets)
{
  Expect("Baskets.txt", history_fixture::Describe(Start().BasketsList()));
  if (Writing())
    GTEST_SKIP() << "expected files written to " << history_fixture::ExpectedDir();
}

}  // namespace
