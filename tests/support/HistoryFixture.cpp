// Building the small till history through the application object, step by step on the clock.

#include "tests/support/HistoryFixture.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/Records.h"
#include "app/Stock.h"
#include "app/TradeApp.h"
#include "tests/support/FakeWindowSide.h"
#include "tests/support/TestClock.h"
#include "tests/support/TillHarness.h"

namespace history_fixture {

namespace {

// The fixture's rows must all be written: a row that was not would change every figure after it.
void Stored(const Result& stored)
{
  if (!stored)
    throw std::runtime_error("a row of the fixture was not stored: " + stored.Reason());
}

// The application object driven from the calling thread, as its own thread: no loop runs.
class Session {
public:
  // The window side shares fWindow with this session, and the application object is destroyed
  // before the session lets go of it.
  explicit Session(const std::string& programDir)
  {
    StartupOptions options;
    options.programDirectory = programDir;
    fApp = std::make_unique<TradeApp>(kAppSignature, std::make_unique<FakeWindowSide>(fWindow), options);
  }

  void Sell(int32 time, const char* barcode, int times = 1)
  {
    for (int i = 0; i < times; ++i)
      fApp->SellProduct(barcode, time);
  }
  void Count(int32 time, const char* barcode, int32 number) { fApp->UpdateTrade(Line(time, barcode), number); }
  void Remove(int32 time, const char* barcode) { fApp->RemoveTrade(Line(time, barcode)); }
  void Save(int32 time)
  {
    basket_f* basket = fApp->FindBasket(time);
    if (basket == nullptr)
      throw std::logic_error("no basket to save");
    if (const Result saved = fApp->SaveBasket(basket); !saved)
      throw std::runtime_error("the basket was not saved: " + saved.Reason());
  }

private:
  // Finds the line by basket time and barcode. It has to exist already, so Count and Remove need
  // an earlier Sell of that product in that basket, in this session or loaded from the file.
  trade_info* Line(int32 time, const char* barcode)
  {
    basket_f* basket = fApp->FindBasket(time);
    product_f* product = fApp->FindProduct(BString(barcode));
    trade_info* line = basket && product ? fApp->FindTrade(product->id, basket) : nullptr;
    if (line == nullptr)
      throw std::logic_error("no such line");
    return line;
  }

  std::shared_ptr<FakeWindowState> fWindow = std::make_shared<FakeWindowState>();
  std::unique_ptr<TradeApp> fApp;
};

void StoreProducts(Stock& stock)
{
  struct {
    const char* name;
    const char* barcode;
    float prize;
    int32 supplies;
    bool valid;
    const char* comment;
    int32 insertdate;
  } const products[] = {
    {"Apfel", "4001", 0.35f, 200, true, "Elstar", kDec01_0800},
    {"Brot", "4002", 2.49f, 30, true, "", kDec01_0800 + 300},
    {"Kaese", "4003", 3.99f, 12, true, "am Stueck", kDec01_0800 + 3600},
    {"Milch", "4004", 1.09f, 50, true, "1 l", kDec01_0800 + 86400},
    {"Kaffee", "4005", 7.95f, 8, true, "500 g", kDec01_0800 + 86460},
    {"Zeitung", "4006", 1.2f, 0, false, "", kDec01_0800 + 90000},
    {"Bonbon", "4007", 0.05f, -4, true, "einzeln", kDec01_0800 + 172800},
  };
  for (const auto& p : products) {
    product_f product = MakeProduct(p.name, p.barcode, p.prize, p.supplies, p.valid, p.comment);
    product.insertdate = p.insertdate;
    Stored(stock.AddProduct(product));
  }
}

}  // namespace

void WriteDatabase(const std::string& programDir, TestClock& clock)
{
  const BString database((programDir + "/ladora.db").c_str());
  {
    Stock stock(database);
    StoreProducts(stock);
  }

  {
    Session day(programDir);
    clock.Set(kDec19_0905);
    day.Sell(kDec19_0905, "4001", 3);
    day.Sell(kDec19_0905, "4002");
    day.Save(kDec19_0905);
    day.Sell(kDec19_0947, "4003");
    day.Sell(kDec19_0947, "4004");
    day.Count(kDec19_0947, "4004", 2);
    day.Save(kDec19_0947);
    day.Sell(kDec19_1130, "4005");  // abandoned: never stored
    day.Sell(kDec19_1402, "4007");
    day.Count(kDec19_1402, "4007", 12);
    day.Save(kDec19_1402);

    day.Sell(kDec20_0815, "4002");
    day.Sell(kDec20_0815, "4004");
    day.Sell(kDec20_0815, "4001");
    day.Save(kDec20_0815);
    day.Sell(kDec20_1040, "4005", 2);
    day.Save(kDec20_1040);
    day.Sell(kDec20_1040, "4002");  // changed later that day
    day.Count(kDec20_1040, "4005", 1);
    day.Save(kDec20_1040);
    day.Sell(kDec20_1620, "4004");  // stored, then emptied
    day.Save(kDec20_1620);
    day.Remove(kDec20_1620, "4004");
    day.Save(kDec20_1620);
    day.Sell(kDec20_1745, "4003");
    day.Remove(kDec20_1745, "4003");  // removed and sold again before it was ever stored
    day.Sell(kDec20_1745, "4003");
    day.Save(kDec20_1745);
  }

  {
    Session day(programDir);  // the next start loads the days before
    clock.Set(kJan02_0900);
    day.Sell(kJan02_0900, "4001", 2);
    day.Sell(kJan02_0900, "4003");
    day.Save(kJan02_0900);
    day.Remove(kDec19_0905, "4002");  // an old sale changed
    day.Save(kDec19_0905);
    day.Sell(kJan02_0930, "4006");  // a withdrawn product is on sale again once sold
    day.Save(kJan02_0930);
    day.Sell(kJan02_1010, "4004");
    day.Count(kJan02_1010, "4004", 0);
    day.Sell(kJan02_1010, "4007", 3);
    day.Save(kJan02_1010);
    day.Sell(kDec20_0815, "4002");  // an old sale changed and not stored again
    day.Sell(kJan05_2359, "4005");
    day.Save(kJan05_2359);
    day.Sell(kJan06_0000, "4002");
    day.Save(kJan06_0000);
  }

  {
    // Rows the till does not write itself: a line of a product that does not exist, alone and
    // ahead of a real line; a sale stored after later ones; two lines of one product.
    Stock stock(database);
    Stored(stock.AddTrade(MakeTrade(99, 1.5f, kDec20_1200, 1)));
    Stored(stock.AddTrade(MakeTrade(98, 2.0f, kDec20_1745, 4)));
    Stored(stock.AddTrade(MakeTrade(4, 1.09f, kDec20_1745, 1)));
    Stored(stock.AddTrade(MakeTrade(4, 1.09f, kDec19_2000, 1)));
    Stored(stock.AddTrade(MakeTrade(2, 2.49f, kJan06_0000 + 600, 1)));
    Stored(stock.AddTrade(MakeTrade(2, 2.29f, kJan06_0000 + 600, 2)));
  }
  clock.Set(kExportTime);
}

void CopyDatabase(const std::string& programDir, TestClock& clock)
{
  // Static, so the directory with the first build stays until the program ends and later calls
  // only copy from it.
  static std::unique_ptr<TillDirectory> original;
  if (!original) {
    original = std::make_unique<TillDirectory>();
    WriteDatabase(original->Path(), clock);
  }
  // Needed on each call: when the database is already built, WriteDatabase does not run and would
  // not set the clock.
  clock.Set(kExportTime);
  std::filesystem::copy_file(original->DatabaseFile(), programDir + "/ladora.db",
                             std::filesystem::copy_options::overwrite_existing);
}

std::string Describe(const RecordList<basket_f>& baskets)
{
  std::string text;
  char buffer[256];
  for (int32 i = 0; i < baskets.CountItems(); ++i) {
    const auto* basket = static_cast<const basket_f*>(baskets.ItemAt(i));
    std::snprintf(buffer, sizeof buffer, "basket %lld saved %d sum %s\n", static_cast<long long>(basket->id),
                  basket->saved ? 1 : 0, basket->sum.Text().String());
    text += buffer;
    for (int32 j = 0; j < basket->trades.CountItems(); ++j) {
      const trade_info* line = basket->LineAt(j);
      std::snprintf(buffer, sizeof buffer, "  %s\t%s\t%.2f\t%u\tstate %d\n", line->product->name.String(),
                    line->product->barcode.String(), line->trade->prize.ToDouble(), line->trade->number,
                    int(line->state));
      text += buffer;
    }
  }
  return text;
}

std::string ExpectedDir()
{
  // Goes from this source file up to tests/support, then tests, then down to app/history, so it
  // depends on the path the compiler was given.
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "app" / "history").string();
}

}  // namespace history_fixture
