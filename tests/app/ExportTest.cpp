// Tests of the export: the three files byte for byte, order, amounts, days, directories and failures.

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
#include "tests/support/Succeeded.h"
#include "tests/support/TillHarness.h"

namespace {

namespace fs = std::filesystem;

// 19 December 2005, 14:05 in Berlin.
constexpr uint32 kNow = 1134997500;
// The minute is not padded, so 14:05 becomes 14-5. There are no seconds in it, so exports within
// one minute share their file names.
constexpr const char* kStamp = "19_12_2005_14-5";

// These headers are also the entire content of a file that has no rows.
constexpr const char* kProductsHeader = "Barcode\tName\tKommentar\tPreis\tBestand\tEingefuegt\n";
constexpr const char* kDaysHeader = "Tag\tSumme\n";
constexpr const char* kDetailsHeader = "Datum\tProdukt\tBarcode\tVerkaufspreis\tAnzahl\n";

// The application object is driven from the test thread, which is its thread here: the loop
// does not run, the export is called directly.
class ExportTest : public ::testing::Test {
public:
  ExportTest()
  {
    // Dates in the files and the change of day follow local time, so the expected texts hold only
    // in this zone. tzset makes the C library take up the new value.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    kit::SetRealTimeClockForTesting([] { return kNow; });
  }
  // The replaced clock is shared by the whole process; without this, later tests would still see
  // kNow.
  ~ExportTest() override { kit::SetRealTimeClockForTesting({}); }

  TradeApp& Start()
  {
    StartupOptions options;
    options.programDirectory = dir.Path();
    // The hook is installed only if openExport is set by now. It calls through the member, so
    // variables captured by reference in openExport can still change its behaviour after Start.
    if (openExport)
      options.openExportFile = [this](const char* path) { return openExport(path); };
    app = std::make_unique<TradeApp>(kAppSignature, std::make_unique<FakeWindowSide>(state), options);
    return *app;
  }

  std::string Exported(const std::string& prefix, const std::string& directory = ".") const
  {
    // The directory is relative to the temporary one, and the default "." is where the export goes
    // without a setting.
    return ReadWholeFile(dir.File(directory + "/" + prefix + kStamp + ".cvs"));
  }

  int32 StoreProduct(Stock& stock, product_f product, int32 insertdate)
  {
    product.insertdate = insertdate;
    return ValueOf(stock.AddProduct(product), -1);
  }

  void StoreTrade(Stock& stock, int32 productId, float prize, int32 date, uint32 number)
  {
    EXPECT_GT(ValueOf(stock.AddTrade(MakeTrade(productId, prize, date, number))), 0);
  }

  // Members are destroyed in reverse order, so the application is gone before the directory it
  // works in.
  TillDirectory dir;
  std::shared_ptr<FakeWindowState> state = std::make_shared<FakeWindowState>();
  std::unique_ptr<TradeApp> app;
  std::function<int(const char*)> openExport;
};

// Baskets come in the order of their trade times, lines in the order they were stored: the
// Saft basket of 20:00 on the 19th was stored after the 20th's and still comes before it.
TEST_F(ExportTest, WritesTheThreeFilesByteForByte)
{
  {
    Stock stock(dir.DatabaseFile().c_str());
    int32 a = StoreProduct(stock, MakeProduct("Apfel", "4001", 2.5f, 10, true, "rot"), 1133420400);
    int32 b = StoreProduct(stock, MakeProduct("Brot", "4002", 1.25f, -3), 1133424300);
    int32 c = StoreProduct(stock, MakeProduct("Chips", "4003", 0.99f, 4, false), 1133420400);
    int32 d = StoreProduct(stock, MakeProduct("Saft", "4004", 1.1f, 0, true, "1\tL"), 1134954420);
    StoreTrade(stock, a, 2.5f, 1134979500, 2);   // 19.12. 9:05
    StoreTrade(stock, b, 1.25f, 1134979500, 1);
    StoreTrade(stock, b, 1.25f, 1134988200, 2);  // 19.12. 11:30
    StoreTrade(stock, a, 2.5f, 1135013400, 1);   // 19.12. 18:30, changed below: written as stored
    StoreTrade(stock, c, 0.99f, 1135069200, 0);  // 20.12. 10:00
    StoreTrade(stock, a, 2.4f, 1135069200, 1);
    StoreTrade(stock, d, 1.1f, 1135018800, 3);   // 19.12. 20:00, stored after the 20th's
  }
  TradeApp& till = Start();
  till.SellProduct("4002", 1135013400);
  till.SellProduct("4001", 1135020000);  // a new basket, not stored
  ASSERT_TRUE(Succeeded(till.ExportTable()));

  EXPECT_EQ(Exported("Produkte_"), std::string(kProductsHeader) +
                                     "4001\tApfel\trot\t2.50\t10\t1.12.2005 8:0\n"
                                     "4002\tBrot\t\t1.25\t-3\t1.12.2005 9:5\n"
                                     "4004\tSaft\t1 L\t1.10\t0\t19.12.2005 2:7\n");
  EXPECT_EQ(Exported("Verkaeufe_"), std::string(kDaysHeader) +
                                      "19.12.2005\t14.55\n"
                                      "20.12.2005\t2.40\n");
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"), std::string(kDetailsHeader) +
                                                 "19.12.2005 9:5\tApfel\t4001\t2.50\t2\n"
                                                 "19.12.2005 9:5\tBrot\t4002\t1.25\t1\n"
                                                 "Summe\t6.25\n\n"
                                                 "19.12.2005 11:30\tBrot\t4002\t1.25\t2\n"
                                                 "Summe\t2.50\n\n"
                                                 "19.12.2005 18:30\tApfel\t4001\t2.50\t1\n"
                                                 "Summe\t2.50\n\n"
                                                 "19.12.2005 20:0\tSaft\t4004\t1.10\t3\n"
                                                 "Summe\t3.30\n\n"
                                                 "20.12.2005 10:0\tChips\t4003\t0.99\t0\n"
                                                 "20.12.2005 10:0\tApfel\t4001\t2.40\t1\n"
                                                 "Summe\t2.40\n\n");
}

// A product is on sale in the product file exactly when the till's loader takes it as valid:
// `valid` read as an integer, so odd values that SQL compares as unequal to 0 are withdrawn.
TEST_F(ExportTest, WithdrawnProductsAsTheTillReadsThem)
{
  struct Case {
    const char* valid;  // as SQL
    bool onSale;
  } cases[] = {
    {"1", true},         {"0", false},      {"'abc'", false}, {"0.5", false}, {"'0abc'", false},
    {"'1abc'", true},    {"2", true},       {"-1", true},     {"NULL", false}, {"1.5", true},
    {"'0.9'", false},    {"''", false},
  };
  std::string sql = "BEGIN;";
  int barcode = 5000;
  for (const Case& c : cases)
    sql += "INSERT INTO products (name, barcode, comment, prize, supplies, valid, insertdate) VALUES ('P', '" +
           std::to_string(barcode++) + "', '', 1.0, 1, " + c.valid + ", 1133420400);";
  {
    Stock stock(dir.DatabaseFile().c_str());
  }
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(), sql + "COMMIT;"));
  TradeApp& till = Start();
  ASSERT_TRUE(Succeeded(till.ExportTable()));
  const std::string products = Exported("Produkte_");
  barcode = 5000;
  for (const Case& c : cases) {
    const std::string code = std::to_string(barcode++);
    const product_f* held = till.FindProduct(BString(code.c_str()));
    ASSERT_NE(held, nullptr) << c.valid;
    EXPECT_EQ(held->valid, c.onSale) << "the loader, valid " << c.valid;
    EXPECT_EQ(products.find("\n" + code + "\t") != std::string::npos, c.onSale) << "the export, valid " << c.valid;
  }
}

// Lines whose product is gone are left out. A line dated before its product was first stored
// stays: the clock of a till whose battery ran flat went back a year, and the product bought
// before is sold with that year's date.
TEST_F(ExportTest, ALineOfAGoneProductIsLeftOutAndOneDatedBeforeItsProductStays)
{
  {
    Stock stock(dir.DatabaseFile().c_str());
    StoreProduct(stock, MakeProduct("Alt", "1000", 1.0f, 1), 1133420400);
    StoreProduct(stock, MakeProduct("Neu", "2000", 3.0f, 1), 1135152600);  // 21.12.2005 9:10
    StoreTrade(stock, 1, 1.0f, 1134979500, 2);  // 19.12. 9:05, of the product then deleted
    StoreTrade(stock, 2, 3.0f, 1103619900, 1);  // 21.12.2004 10:05: the clock a year behind
  }
  ASSERT_TRUE(ExecSql(dir.DatabaseFile(), "DELETE FROM products WHERE id = 1"));
  TradeApp& till = Start();
  ASSERT_TRUE(Succeeded(till.ExportTable()));
  EXPECT_EQ(Exported("Verkaeufe_"), std::string(kDaysHeader) + "21.12.2004\t3.00\n");
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"),
            std::string(kDetailsHeader) + "21.12.2004 10:5\tNeu\t2000\t3.00\t1\nSumme\t3.00\n\n");
}

// A sale of 9:00 abandoned, paged back to and stored only after the sales of 10:00 and of the
// next day: the days still come in date order, each once.
TEST_F(ExportTest, BasketsInTheOrderOfTheirTradeTimes)
{
  {
    Stock stock(dir.DatabaseFile().c_str());
    int32 a = StoreProduct(stock, MakeProduct("Apfel", "4001", 1.0f, 10), 1133420400);
    StoreTrade(stock, a, 1.0f, 1134982800, 1);  // 19.12. 10:00
    StoreTrade(stock, a, 1.0f, 1135069200, 2);  // 20.12. 10:00
    StoreTrade(stock, a, 1.0f, 1134979200, 3);  // 19.12. 9:00
    StoreTrade(stock, a, 1.0f, 1134982800, 4);  // 19.12. 10:00 again, changed later
  }
  TradeApp& till = Start();
  ASSERT_TRUE(Succeeded(till.ExportTable()));
  EXPECT_EQ(Exported("Verkaeufe_"), std::string(kDaysHeader) + "19.12.2005\t8.00\n20.12.2005\t2.00\n");
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"), std::string(kDetailsHeader) +
                                                 "19.12.2005 9:0\tApfel\t4001\t1.00\t3\nSumme\t3.00\n\n"
                                                 "19.12.2005 10:0\tApfel\t4001\t1.00\t1\n"
                                                 "19.12.2005 10:0\tApfel\t4001\t1.00\t4\nSumme\t5.00\n\n"
                                                 "20.12.2005 10:0\tApfel\t4001\t1.00\t2\nSumme\t2.00\n\n");
}

// Amounts are summed in whole cents, so every sum is exact to the cent where single or double
// precision would drift: the FLOAT column's value is taken to the nearest cent first.
TEST_F(ExportTest, AmountsExactToTheCent)
{
  struct Case {
    const char* name;
    const char* prize;  // as SQL
    int lines;
    int number;
    const char* price;
    const char* day;
  } cases[] = {
    {"a day of 10,000 lines of 0.01", "0.01", 10000, 1, "0.01", "100.00"},
    {"0.10 and 0.20", "0.1", 2, 1, "0.10", "0.20"},
    {"131072.01", "131072.01", 1, 1, "131072.01", "131072.01"},
    {"99 times 999999.99", "999999.99", 1, 99, "999999.99", "98999999.01"},
    {"the largest price", "99999999.99", 3, 1, "99999999.99", "299999999.97"},
    {"a float's value of 0.29", "0.28999999165535", 7, 3, "0.29", "6.09"},
    {"a deposit given back", "-0.15", 1, 3, "-0.15", "-0.45"},
  };
  for (const Case& c : cases) {
    TillDirectory fresh;
    {
      Stock stock(fresh.DatabaseFile().c_str());
    }
    ASSERT_TRUE(ExecSql(fresh.DatabaseFile(),
                        std::string("BEGIN; INSERT INTO products (name, barcode, comment, prize, supplies, valid, "
                                    "insertdate) VALUES ('P', '1', '', ") +
                          c.prize + ", 0, 1, 1133420400); WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                    "FROM n WHERE i < " + std::to_string(c.lines - 1) +
                          ") INSERT INTO trades (productid, prize, date, number) SELECT 1, " + c.prize +
                          ", 1134946800 + i, " + std::to_string(c.number) + " FROM n; COMMIT;"));
    StartupOptions options;
    options.programDirectory = fresh.Path();
    TradeApp till(kAppSignature, std::make_unique<FakeWindowSide>(state), options);
    ASSERT_TRUE(Succeeded(till.ExportTable())) << c.name;
    EXPECT_EQ(ReadWholeFile(fresh.File(std::string("Verkaeufe_") + kStamp + ".cvs")),
              std::string(kDaysHeader) + "19.12.2005\t" + c.day + "\n")
        << c.name;
    const std::string details = ReadWholeFile(fresh.File(std::string("Verkaeufe_Detailiert_") + kStamp + ".cvs"));
    EXPECT_NE(details.find(std::string("\tP\t1\t") + c.price + "\t" + std::to_string(c.number) + "\n"),
              std::string::npos)
        << c.name;
    EXPECT_NE(ReadWholeFile(fresh.File(std::string("Produkte_") + kStamp + ".cvs")).find(std::string("\t") + c.price + "\t0\t"),
              std::string::npos)
        << c.name;
  }
}

TEST_F(ExportTest, WithoutSavedBasketsOnlyTheHeadersAreWritten)
{
  TradeApp& till = Start();
  ASSERT_TRUE(Succeeded(till.ExportTable()));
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
  ASSERT_TRUE(Succeeded(till.ExportTable()));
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
  ASSERT_TRUE(Succeeded(till.ExportTable()));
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
  ASSERT_TRUE(Succeeded(till.ExportTable()));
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
  ASSERT_TRUE(Succeeded(till.ExportTable()));
  std::string first = Exported("Verkaeufe_Detailiert_");
  ASSERT_TRUE(Succeeded(till.ExportTable()));
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"), first);
  EXPECT_EQ(Exported("Produkte_"), std::string(kProductsHeader) + "4001\tApfel\t\t2.50\t10\t1.12.2005 8:0\n");
}

TEST_F(ExportTest, GoesIntoTheConfiguredDirectory)
{
  dir.SetSetting("csvExportPath", "export");
  TradeApp& till = Start();
  ASSERT_TRUE(Succeeded(till.ExportTable()));
  EXPECT_EQ(Exported("Verkaeufe_", "export"), kDaysHeader);
  EXPECT_FALSE(fs::exists(dir.File(std::string("Verkaeufe_") + kStamp + ".cvs")));
}

TEST_F(ExportTest, AMissingDirectoryReceivesNothing)
{
  dir.SetSetting("csvExportPath", "missing/deeper");
  TradeApp& till = Start();
  EXPECT_FALSE(till.ExportTable().IsOk());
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
  ASSERT_TRUE(Succeeded(till.ExportTable()));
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
  ASSERT_TRUE(Succeeded(till.ExportTable()));
  EXPECT_EQ(Exported("Verkaeufe_Detailiert_"),
            std::string(kDetailsHeader) + "19.12.2005 11:30\tApfel\t4001\t2.50\t4\nSumme\t10.00\n\n");
}

// An export that cannot be written says why, leaves no file of its own behind and does not
// replace the files of an earlier export of the same minute.
struct ExportFailure {
  const char* name;
  const char* directory;     // the export directory setting
  // Used for causes that are hard to set up on a real disk, such as a read-only file system.
  int openError;             // errno the opening fails with, 0: opened normally
  // Opening /dev/full succeeds and writing to it fails, so this covers errors that show only after
  // the file is open.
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
    ASSERT_TRUE(Succeeded(till.ExportTable()));
    earlier = Exported("Verkaeufe_Detailiert_", param.directory);
  }
  till.SellProduct("4001", 1134979500);
  failing = true;

  const Result exported = till.ExportTable();
  EXPECT_FALSE(exported.IsOk());
  EXPECT_STREQ(exported.Reason().c_str(), param.reason);
  if (fs::is_directory(exportDir)) {
    EXPECT_EQ(Exported("Verkaeufe_Detailiert_", param.directory), earlier);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(exportDir))
      files += entry.path().string().find(".cvs") != std::string::npos;
    EXPECT_EQ(files, 3) << "the earlier export's three files, no temporary one";
  }
}

// The first two causes come from the directory setting itself and the last two from the hook,
// which is why those two name a usable directory.
INSTANTIATE_TEST_SUITE_P(
  Causes, ExportFailures,
  ::testing::Values(ExportFailure{"MissingDirectory", "missing/deeper", 0, false, "No such file or directory"},
                    ExportFailure{"NotADirectory", "a file", 0, false, "Not a directory"},
                    ExportFailure{"ReadOnly", "export", EROFS, false, "Read-only file system"},
                    ExportFailure{"Full", "export", 0, true, "No space left on device"}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
