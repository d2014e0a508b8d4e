// TradeApp: the till's application object, a dispatcher over the parts that hold its records and do its work.

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "app/Announcements.h"
#include "app/Config.h"
#include "app/DamageCheck.h"
#include "app/DayEnd.h"
#include "app/ProductCatalogue.h"
#include "app/RecordGuard.h"
#include "app/Records.h"
#include "app/Result.h"
#include "app/SQLConnection.h"
#include "app/SalesBook.h"
#include "app/ShopMember.h"
#include "app/TableExport.h"
#include "app/TillBackup.h"
#include "app/WindowSide.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/support/List.h"
#include "kit/support/String.h"

class Stock;

inline constexpr const char* kAppSignature = "application/x-vnd.Be-INDEXSERVER";

// Start-up settings that do not come from the configuration file.
struct StartupOptions {
  // The program's directory. Normally taken from the program file's path (GetAppInfo); a test
  // points it at a directory of its own that holds ConfigApp/Ladora.cfg and the database.
  std::optional<std::string> programDirectory;
  // How many of the most recent stored sale lines start-up reads, with the other lines of their
  // baskets; older baskets are read when the sales screen pages back to them. 0 reads all.
  int32 recentTrades = 10000;
  // How long a statement waits for another connection's lock on the database.
  std::chrono::milliseconds busyTimeout = SQLiteConnection::kDefaultBusyTimeout;
  // Test seams: hooks around every statement of the store (in place once the schema statements
  // have run, so loading is covered), and the opening of each export file under its temporary
  // name (an fd, or -1 with errno set).
  StatementHooks statementHooks;
  std::function<int(const char* path)> openExportFile;
  // The damage check after start-up (its quiet time, and a test's hook into its reading).
  DamageCheck::Options damageCheck;
  // Test seam: the clock (microseconds) that says how long start-up has been reading its data.
  std::function<bigtime_t()> loadClock;
};

// Why start-up stopped: the text says what failed, with SQLite's reason; the database path
// says where. Thrown by the TradeApp constructor before any window exists.
class StartupError : public SQLiteError {
public:
  StartupError(const BString& databasePath, const BString& text)
    : SQLiteError(text.String()), fDatabasePath(databasePath.String())
  {
  }
  const char* DatabasePath() const { return fDatabasePath.c_str(); }

private:
  std::string fDatabasePath;
};

// The till's application object: a dispatcher over the parts it owns. It owns the configuration,
// the store, the backup and the record guard, and the collaborators that hold the records and
// run the work on them in the application thread:
//   - ProductCatalogue: the products, their look-up by id and barcode, storing a product;
//   - SalesBook: the baskets and lines, the stored history read a part at a time, the basket
//     save as one transaction;
//   - ShopMember: the till as one of a shop's several (a second store behind the till's own
//     file), which does nothing in a till without a shop server;
//   - Announcements: what the main window is told, sent once the records lock is let go;
//   - TableExport: the three export files;
//   - TillBackup: the backup after start-up with the damage check after it, and the day's end's;
//   - DayEnd: "Computer ausschalten", the backup beside the export and the evening report, and
//     the power-off.
// It never touches a window except through the WindowSide it is given; everything it tells the
// window goes as a queued message.
//
// The constructor does the whole start-up: working directory, configuration, directories, store,
// loading products and regrouping the stored trades into baskets, and only then the main window
// and the announcement of the products. When the database cannot be opened, or a statement fails
// while it is read, a StartupError (an SQLiteError: "SQLite error opening database.", or "SQLite
// error reading database: " and SQLite's reason) passes out of the constructor before any window
// is created; the program reports it and exits with a failure status. Whatever passes out of
// the constructor, the records read until then go with the collaborators that hold them.
//
// Records shared with the window thread are changed only with guard's lock held; messages to the
// window are sent after the lock is let go (see RecordGuard).
//
// Storing never reports a failure as success: the window hears BASKET_SAVED only once a basket
// is committed, BASKET_NOT_SAVED (with SQLite's reason) when it is not. A product is stored or
// the editor hears why not; a backup or an export that fails at the day's end tells the window
// where and why and stops that quit, and the next "Computer ausschalten" goes on to the end.
class TradeApp : public BApplication {
public:
  TradeApp(const char* signature, std::unique_ptr<WindowSide> windowSide, StartupOptions options = {});
  ~TradeApp() override;

  void MessageReceived(BMessage* msg) override;

  // First product with this id / with exactly this barcode (withdrawn ones included), or null.
  product_f* FindProduct(int32 id) const { return catalogue->Find(id); }
  product_f* FindProduct(const BString& barcode) const { return catalogue->Find(barcode); }
  // First line of the basket selling this product, removed lines included, or null.
  trade_info* FindTrade(int32 productid, const basket_f* basket) const { return sales->FindTrade(productid, basket); }
  basket_f* FindBasket(int64 id) const { return sales->FindBasket(id); }

  // The stored history (History.cpp): see SalesBook::LoadOlderBasket.
  ResultOf<OlderBasket> LoadOlderBasket()
  {
    OnApplicationThread();
    return sales->LoadOlderBasket();
  }

  // Selling: a scan of a barcode the till does not know opens the editor for it; a withdrawn
  // product is put back on sale first (and not sold when that cannot be stored).
  void SellProduct(const BString& barcode, int64 tradetime);
  void UpdateTrade(trade_info* line, int32 number)
  {
    OnApplicationThread();
    sales->UpdateTrade(line, number);
  }
  void RemoveTrade(trade_info* line)
  {
    OnApplicationThread();
    sales->RemoveTrade(line);
  }
  // Ok once the basket is committed; failed with the reason when it is not, and then nothing in
  // memory has changed either.
  Result SaveBasket(basket_f* basket)
  {
    OnApplicationThread();
    return sales->SaveBasket(basket);
  }

  // Product maintenance: ok once stored; failed with the reason when not, and then the products
  // are as before. openedSupplies: the stock the editor showed when it opened, when the product
  // comes from it; the shop's server is sent the difference to it.
  Result InsertProductToDatabase(product_f* p, std::optional<int32> openedSupplies = std::nullopt);

  // The three export files: see TableExport::Write.
  Result ExportTable(const std::function<void(double done)>& progress = {})
  {
    OnApplicationThread();
    return tableExport->Write(progress);
  }

  // Returns once a backup running in the background (the start-up one) has finished.
  void WaitForBackup() { tillBackup->Wait(); }
  // Returns once the damage check after start-up is over, with how it went.
  DamageCheck::Outcome WaitForDamageCheck() { return tillBackup->WaitForDamageCheck(); }

  // For inspection: read these in the application thread, or with the guard's lock held.
  const RecordList<product_f>& ProductsList() const { return catalogue->List(); }
  // The trades held: those of the baskets held, and the stored ones without a product among
  // the part of the history read.
  const RecordList<trade_f>& TradesList() const { return sales->Trades(); }
  const RecordList<basket_f>& BasketsList() const { return sales->Baskets(); }
  const config& Settings() const { return settings; }
  const BString& ProgramDirectory() const { return programDirectory; }
  const BString& DatabasePath() const { return databasePath; }
  const BString& ExportPath() const { return exportPath; }
  const BString& BackupPath() const { return tillBackup->Directory(); }
  RecordGuard& Guard() { return guard; }

private:
  // The records change in one thread only, the application thread: the one running the message
  // loop, or before it runs the one making the application object. Checked in the builds that
  // check preconditions.
  void OnApplicationThread() const;

  std::unique_ptr<WindowSide> windowSide;
  RecordGuard guard;
  std::unique_ptr<Stock> stock;
  config settings;
  BString programDirectory;
  BString databasePath;
  BString exportPath;
  std::function<int(const char* path)> openExportFile;

  // The collaborators, made once the store is open. Declared in the order they depend on each
  // other: they go in the opposite order, the sales (with their lines) before the products
  // the lines point at.
  Announcements announcements{guard};
  std::unique_ptr<ProductCatalogue> catalogue;
  std::unique_ptr<ShopMember> shop;
  std::unique_ptr<SalesBook> sales;
  std::unique_ptr<TableExport> tableExport;
  std::unique_ptr<TillBackup> tillBackup;  // made once the main window is shown
  std::unique_ptr<DayEnd> dayEnd;
};
