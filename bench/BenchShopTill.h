// Tills of a shop for the benchmarks, each an application object on a shop server in its own thread.

#pragma once

// Tills of a shop for the benchmarks: each a whole application object on a shop server, its
// message loop in a thread of its own, with requests sent to it synchronously. Header-only, as
// the other bench helpers.

#include <sqlite3.h>
#include <sys/xattr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordMessage.h"
#include "app/TradeApp.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchWindowSide.h"
#include "kit/app/Messenger.h"
#include "kit/support/Locker.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

inline std::string Summary(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  char text[160];
  std::snprintf(text, sizeof text, "median %.2f ms, p90 %.2f ms, min %.2f ms, max %.2f ms (%zu)",
                values[values.size() / 2], values[values.size() * 9 / 10], values.front(), values.back(),
                values.size());
  return text;
}

// A till whose message loop runs in a thread of its own; requests go to it synchronously.
class Till {
public:
  Till(const std::string& shopServer, const std::string& name)
  {
    bench::WriteTillConfig(fDir.Path());
    const std::string file = fDir.File("ConfigApp/Ladora.cfg");
    if (!shopServer.empty()) {
      setxattr(file.c_str(), "user.shopServer", shopServer.c_str(), shopServer.size(), 0);
      setxattr(file.c_str(), "user.tillName", name.c_str(), name.size(), 0);
    }
    StartupOptions options;
    options.programDirectory = fDir.Path();
    fApp = std::make_unique<TradeApp>(kAppSignature, std::make_unique<bench::BenchWindowSide>(), options);
    fLoop = std::thread([this] { fApp->Run(); });
    while (!fApp->IsRunning())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Till()
  {
    fApp->PostMessage(B_QUIT_REQUESTED);
    fLoop.join();
    fApp.reset();
  }

  void Send(BMessage message)
  {
    BMessage reply;
    BMessenger(fApp.get()).SendMessage(&message, &reply);
  }

  void SaveProduct(const std::string& barcode, int32 supplies)
  {
    product_f product;
    product.name = "Produkt";
    product.barcode = barcode.c_str();
    product.prize = Money::FromCents(150);
    product.supplies = supplies;
    BMessage message(SAVE_PRODUCT);
    product.Archive(&message);
    Send(message);
  }

  void Sell(const std::string& barcode, int32 tradeTime)
  {
    BMessage sell(SELL_PRODUCT);
    sell.AddString("barcode", barcode.c_str());
    sell.AddInt32("tradetime", tradeTime);
    Send(sell);
  }

  // The save of the basket of this trade time; its time.
  Clock::duration Save(int32 tradeTime)
  {
    BMessage save(SAVE_TRADE);
    {
      BAutolock lock(fApp->Guard().Lock());
      basket_f* basket = fApp->FindBasket(tradeTime);
      AddRef(save, RecordRef(basket));
    }
    const auto start = Clock::now();
    Send(save);
    return Clock::now() - start;
  }

  int32 Shown(const std::string& barcode)
  {
    BAutolock lock(fApp->Guard().Lock());
    product_f* product = fApp->FindProduct(BString(barcode.c_str()));
    return product ? product->supplies : -1000000;
  }

  long long Queued() const
  {
    sqlite3* db = nullptr;
    long long count = -1;
    if (sqlite3_open_v2(fDir.File("ladora.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 1000);
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM shop_outbox", -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
  }

private:
  bench::ScratchDir fDir;
  std::unique_ptr<TradeApp> fApp;
  std::thread fLoop;
};

template <typename Pred>
bool Await(Pred pred, std::chrono::seconds limit = std::chrono::seconds(120))
{
  const auto end = Clock::now() + limit;
  while (!pred()) {
    if (Clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace bench
