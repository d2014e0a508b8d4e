#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Stock.h"
#include "app/TradeApp.h"
#include "kit/kernel/OS.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/TillHarness.h"

namespace {

namespace fs = std::filesystem;

// 19 December 2005, 14:05 in Berlin.
constexpr uint32 kNow = 1134997500;
constexpr const char* kStamp = "19_12_2005_14-5";

constexpr const char* kProductsHeader = "Barcode\tName\tKommentar\tPreis\tBestand\tEingefuegt\n";
constexpr const char* kDaysHeader = "Tag\tSumme\n";
constexpr const char* kDetailsHeader = "Datum\tProdukt\tBarcode\tVerkaufspreis\tAnzahl\n";

// The application object is driven from the test thread, which is its thread here: the loop
// does not run, the export is called directly.
class ExportTest : public ::testing::Test {
public:
  ExportTest()
  {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    kit::SetRealTimeClockForTesting([] { return kNow; });
  }
  ~ExportTest() override { kit::SetRealTimeClockForTesting({}); }

  TradeApp& Start()
  {
    StartupOptions options;
    options.programDirectory = dir.Path();
    if (openExport)
      options.openExportFile = [this](const char* path) { return openExport(path); };
    app = std::make_unique<TradeApp>(kAppSignature, std::make_unique<FakeWindowSide>(state), options);
    return *app;
  }

  std::string Exported(const std::string& prefix, const std::string& directory = ".") const
  {
    return ReadWholeFile(dir.File(directory + "/" + prefix + kStamp + ".cvs"));
  }

  int32 StoreProduct(Stock& stock, product_f product, int32 insertdate)
  {
    product.insertdate = insertdate;
    return stock.AddProduct(product);
  }

  void StoreTrade(Stock& stock, int32 productId, float prize, int32 date, uint32 number)
  {
    stock.AddTrade(MakeTrade(productId, prize, date, number));
  }

  TillDirectory dir;
  std::shared_ptr<FakeWindowState> state = std::make_shared<FakeWindowState>();
  std::unique_ptr<TradeApp> app;
  std::function<int(const char*)> openExport;
};

TEST_F(ExportTest, WritesTheThreeFilesByteForByte)
{
  {
    Stock stock(dir.DatabaseFile().c_str());
    int32 a = StoreProduct(stock, MakeProduct("Apfel", "4001", 2.5f, 10, true, "rot"), 1133420400);
    int32 b = StoreProduct(stock, MakeProduct("Brot", "4002", 1.25f, -3), 1133424300);
    int32 c = StoreProduct(stock, MakeProduct("Chips", "4003", 0.99f, 4, false), 1133420400);
    int32 d = StoreProduct(stock, MakeProduct("Saft", "4004", 1.1f, 0, true, "1\tL"), 1136416020);
    StoreTrade(stock, a, 2.5f, 1134979500, 2);   // 19.12. 9:05
    StoreTrade(stock, b, 1.25f, 1134979500, 1);
    StoreTrade(stock, b, 1.25f, 1134988200, 2);  // 19.12. 11:30
    StoreTrade(stock, a, 2.5f, 1135013400, 1);   // 19.12. 18:30, changed below: written as stored
    StoreTrade(stock, c, 0.99f, 1135069200, 0);  // 20.12. 10:00
    StoreTrade(stock, a, 2.4f, 1135069200, 1);
    StoreTrade(stock, d, 1.1f, 1135018800, 3);   // 19.12. 20:00, after the 20th in the list
  }
  TradeApp& till = Start();
  till.SellProduct("4002", 1135013400);
  till.SellProduct("4001", 1135020000);  // a new basket, not stored
  till.ExportTable();

  EXPECT_EQ(Exported("Produkte_"), std::string(kProductsHeader) +
                                     "4001\tApfel\trot\t2.50\t10\t1.12.2005 8:0\n"
                                     "4002\tBrot\t\t1.25\t-3\t1.12.2005 9:5\n"
                                     "4004\tSaft\t1 L\t1.10\t0\t5.1.2006 0:7\n");
  EXPECT_EQ(Exported("Verkaeufe_"), std::string(kDaysHeader) +
                                      "19.12.2005\t11.25\n"
                                      "20.12.2005\t2.40\n"
                                      "19.12.2005\t3.30\n");
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"), std::string(kDetailsHeader) +
                                                 "19.12.2005 9:5\tApfel\t4001\t2.50\t2\n"
                                                 "19.12.2005 9:5\tBrot\t4002\t1.25\t1\n"
                                                 "Summe\t6.25\n\n"
                                                 "19.12.2005 11:30\tBrot\t4002\t1.25\t2\n"
                                                 "Summe\t2.50\n\n"
                                                 "19.12.2005 18:30\tApfel\t4001\t2.50\t1\n"
                                                 "Summe\t2.50\n\n"
                                                 "20.12.2005 10:0\tChips\t4003\t0.99\t0\n"
                                                 "20.12.2005 10:0\tApfel\t4001\t2.40\t1\n"
                                                 "Summe\t2.40\n\n"
                                                 "19.12.2005 20:0\tSaft\t4004\t1.10\t3\n"
                                                 "Summe\t3.30\n\n");
}

TEST_F(ExportTest, WithoutSavedBasketsOnlyTheHeadersAreWritten)
{
  TradeApp& till = Start();
  till.ExportTable();
  EXPECT_EQ(Exported("Produkte_"), kProductsHeader);
  EXPECT_EQ(Exported("Verkaeufe_"), kDaysHeader);
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"), kDetailsHeader);
}

// What is written is what the database holds: a sale never stored opens no day, and a stored one
// that was paged back to and changed, but not stored again, is written as stored.
TEST_F(ExportTest, ASaleNeverStoredOpensNoDayAndAChangedOneIsWrittenAsStored)
{
  {
    Stock stock(dir.DatabaseFile().c_str());
    int32 a = StoreProduct(stock, MakeProduct("Apfel", "4001", 2.5f, 10), 1133420400);
    StoreTrade(stock, a, 2.5f, 1134979500, 1);  // 19.12., changed below
    StoreTrade(stock, a, 2.5f, 1135069200, 1);  // 20.12.
  }
  TradeApp& till = Start();
  till.SellProduct("4001", 1134900000);  // 18.12., never stored
  till.SellProduct("4001", 1134979500);
  till.ExportTable();
  EXPECT_EQ(Exported("Verkaeufe_"), std::string(kDaysHeader) + "19.12.2005\t2.50\n20.12.2005\t2.50\n");
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"), std::string(kDetailsHeader) +
                                                 "19.12.2005 9:5\tApfel\t4001\t2.50\t1\nSumme\t2.50\n\n"
                                                 "20.12.2005 10:0\tApfel\t4001\t2.50\t1\nSumme\t2.50\n\n");
}

TEST_F(ExportTest, DaysChangeAtLocalMidnight)
{
  {
    Stock stock(dir.DatabaseFile().c_str());
    int32 a = StoreProduct(stock, MakeProduct("Apfel", "4001", 1.0f, 10), 1133420400);
    StoreTrade(stock, a, 1.0f, 1135033199, 1);  // 19.12. 23:59:59
    StoreTrade(stock, a, 1.0f, 1135033200, 2);  // 20.12. 0:00:00
  }
  TradeApp& till = Start();
  till.ExportTable();
  EXPECT_EQ(Exported("Verkaeufe_"), std::string(kDaysHeader) + "19.12.2005\t1.00\n20.12.2005\t2.00\n");
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"), std::string(kDetailsHeader) +
                                                 "19.12.2005 23:59\tApfel\t4001\t1.00\t1\nSumme\t1.00\n\n"
                                                 "20.12.2005 0:0\tApfel\t4001\t1.00\t2\nSumme\t2.00\n\n");
}

// 50,000 sales of 0.01 on one day: added up as floats they would make 500.18.
TEST_F(ExportTest, DaySumsAreAddedUpInDoublePrecision)
{
  {
    Stock stock(dir.DatabaseFile().c_str());
    StoreProduct(stock, MakeProduct("Bonbon", "1", 0.01f, 0), 1133420400);
  }
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(),
                      "BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49999) "
                      "INSERT INTO trades (productid, prize, date, number) SELECT 1, 0.01, 1134946800 + i, 1 FROM n; "
                      "COMMIT;"));
  ASSERT_EQ(QueryValue(dir.DatabaseFile(), "SELECT count(DISTINCT date) FROM trades"), "50000");
  TradeApp& till = Start();
  till.ExportTable();
  EXPECT_EQ(Exported("Verkaeufe_"), std::string(kDaysHeader) + "19.12.2005\t500.00\n");
}

TEST_F(ExportTest, ASecondExportInTheSameMinuteReplacesTheFiles)
{
  {
    Stock stock(dir.DatabaseFile().c_str());
    int32 a = StoreProduct(stock, MakeProduct("Apfel", "4001", 2.5f, 10), 1133420400);
    StoreTrade(stock, a, 2.5f, 1134979500, 1);
  }
  TradeApp& till = Start();
  till.ExportTable();
  std::string first = Exported("Verkaeufe_Detailiert_");
  till.ExportTable();
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"), first);
  EXPECT_EQ(Exported("Produkte_"), std::string(kProductsHeader) + "4001\tApfel\t\t2.50\t10\t1.12.2005 8:0\n");
}

TEST_F(ExportTest, GoesIntoTheConfiguredDirectory)
{
  dir.SetSetting("csvExportPath", "export");
  TradeApp& till = Start();
  till.ExportTable();
  EXPECT_EQ(Exported("Verkaeufe_", "export"), kDaysHeader);
  EXPECT_FALSE(fs::exists(dir.File(std::string("Verkaeufe_") + kStamp + ".cvs")));
}

TEST_F(ExportTest, AMissingDirectoryReceivesNothing)
{
  dir.SetSetting("csvExportPath", "missing/deeper");
  TradeApp& till = Start();
  till.ExportTable();
  EXPECT_FALSE(fs::exists(dir.File("missing")));
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
    EXPECT_NE(entry.path().extension(), ".cvs") << entry.path();
}

// A tab, carriage return or line feed inside a text would shift or split its row: each is
// written as a space. A sum that rounds to zero is "0.00", never "-0.00": 0.30 + 1.30 - 1.60
// (a deposit given back) added up in single precision is a little below zero.
TEST_F(ExportTest, TextsKeepTheirRowAndZeroHasNoSign)
{
  {
    Stock stock(dir.DatabaseFile().c_str());
    int32 a = StoreProduct(stock, MakeProduct("Saft\t1 L", "40\n01", 1.5f, 3, true, "kalt\r\nfrisch"), 1133420400);
    int32 p = StoreProduct(stock, MakeProduct("Pfand", "9000", -1.6f, 0), 1133420400);
    int32 b = StoreProduct(stock, MakeProduct("Brot", "4002", 0.3f, 0), 1133420400);
    int32 m = StoreProduct(stock, MakeProduct("Milch", "4003", 1.3f, 0), 1133420400);
    StoreTrade(stock, a, 1.5f, 1134979500, 1);
    StoreTrade(stock, p, -1.6f, 1134979500, 0);
    StoreTrade(stock, b, 0.3f, 1134988200, 1);
    StoreTrade(stock, m, 1.3f, 1134988200, 1);
    StoreTrade(stock, p, -1.6f, 1134988200, 1);
  }
  TradeApp& till = Start();
  ASSERT_EQ(till.ExportTable(), 0);
  EXPECT_EQ(Exported("Produkte_"), std::string(kProductsHeader) +
                                     "40 01\tSaft 1 L\tkalt  frisch\t1.50\t3\t1.12.2005 8:0\n"
                                     "9000\tPfand\t\t-1.60\t0\t1.12.2005 8:0\n"
                                     "4002\tBrot\t\t0.30\t0\t1.12.2005 8:0\n"
                                     "4003\tMilch\t\t1.30\t0\t1.12.2005 8:0\n");
  EXPECT_EQ(Exported("Verkaeufe_"), std::string(kDaysHeader) + "19.12.2005\t1.50\n");
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"), std::string(kDetailsHeader) +
                                                 "19.12.2005 9:5\tSaft 1 L\t40 01\t1.50\t1\n"
                                                 "19.12.2005 9:5\tPfand\t9000\t-1.60\t0\n"
                                                 "Summe\t1.50\n\n"
                                                 "19.12.2005 11:30\tBrot\t4002\t0.30\t1\n"
                                                 "19.12.2005 11:30\tMilch\t4003\t1.30\t1\n"
                                                 "19.12.2005 11:30\tPfand\t9000\t-1.60\t1\n"
                                                 "Summe\t0.00\n\n");
}

// The export reads the database, not the records in memory: rows written into the database by
// someone else since the start are exported, and lines sold but never stored are not.
TEST_F(ExportTest, WritesWhatTheDatabaseHolds)
{
  {
    Stock stock(dir.DatabaseFile().c_str());
    StoreProduct(stock, MakeProduct("Apfel", "4001", 2.5f, 10), 1133420400);
  }
  TradeApp& till = Start();
  till.SellProduct("4001", 1134979500);
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(), "INSERT INTO trades (productid, prize, date, number) VALUES (1, 2.5, 1134988200, 4)"));
  ASSERT_EQ(till.ExportTable(), 0);
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"),
            std::string(kDetailsHeader) + "19.12.2005 11:30\tApfel\t4001\t2.50\t4\nSumme\t10.00\n\n");
}

// An export that cannot be written says why, leaves no file of its own behind and does not
// replace the files of an earlier export of the same minute.
struct ExportFailure {
  const char* name;
  const char* directory;     // the export directory setting
  int openError;             // errno the opening fails with, 0: opened normally
  bool full;                 // the files are opened on /dev/full
  const char* reason;
};

void PrintTo(const ExportFailure& c, std::ostream* out)
{
  *out << c.name;
}

class ExportFailures : public ExportTest, public ::testing::WithParamInterface<ExportFailure> {};

TEST_P(ExportFailures, SayWhyAndReplaceNothing)
{
  const ExportFailure& param = GetParam();
  dir.Dir().WriteFile("a file", "");  // not a directory
  dir.SetSetting("csvExportPath", param.directory);
  {
    Stock stock(dir.DatabaseFile().c_str());
    int32 a = StoreProduct(stock, MakeProduct("Apfel", "4001", 2.5f, 10), 1133420400);
    StoreTrade(stock, a, 2.5f, 1134979500, 1);
  }
  bool failing = false;
  openExport = [&](const char* path) {
    if (failing && param.full)
      return open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (failing && param.openError != 0) {
      errno = param.openError;
      return -1;
    }
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  };
  TradeApp& till = Start();
  const std::string exportDir = till.ExportPath().String();
  std::string earlier;
  if (fs::is_directory(exportDir)) {
    ASSERT_EQ(till.ExportTable(), 0);
    earlier = Exported("Verkaeufe_Detailiert_", param.directory);
  }
  till.SellProduct("4001", 1134979500);
  failing = true;

  BString reason;
  EXPECT_EQ(till.ExportTable(&reason), -1);
  EXPECT_STREQ(reason.String(), param.reason);
  if (fs::is_directory(exportDir)) {
    EXPECT_EQ(Exported("Verkaeufe_Detailiert_", param.directory), earlier);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(exportDir))
      files += entry.path().string().find(".cvs") != std::string::npos;
    EXPECT_EQ(files, 3) << "the earlier export's three files, no temporary one";
  }
}

INSTANTIATE_TEST_SUITE_P(
  Causes, ExportFailures,
  ::testing::Values(ExportFailure{"MissingDirectory", "missing/deeper", 0, false, "No such file or directory"},
                    ExportFailure{"NotADirectory", "a file", 0, false, "Not a directory"},
                    ExportFailure{"ReadOnly", "export", EROFS, false, "Read-only file system"},
                    ExportFailure{"Full", "export", 0, true, "No space left on device"}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
