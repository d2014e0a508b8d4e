// TradeApp: the till's application object, owning the settings, the store and every record.

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/BarcodeIndex.h"
#include "app/Config.h"
#include "app/RecordGuard.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "app/SQLConnection.h"
#include "app/WindowSide.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/support/String.h"

class Backup;
class ExportSource;
class ShopLink;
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

// The till's application object. It owns the configuration, the store and every record, and
// runs selling, product maintenance, the export and quitting in the application thread. It never
// touches a window except through the WindowSide it is given; everything it tells the window goes
// as a queued message through windowMessenger.
//
// The constructor does the whole start-up: working directory, configuration, directories, store,
// loading products and regrouping the stored trades into baskets, and only then the main window
// and the announcement of the products. When the database cannot be opened, or a statement fails
// while it is read, a StartupError (an SQLiteError: "SQLite error opening database.", or "SQLite
// error reading database: " and SQLite's reason) passes out of the constructor before any window
// is created; the program reports it and exits with a failure status.
//
// The basket list holds the end of the sales history: every stored basket from some point on,
// in the order of their first stored line, then the baskets started since start-up. The baskets
// before that point stay in the database until the sales screen pages back past the first one
// held: it then asks with LOAD_OLDER_BASKET (a synchronous send, see History.cpp), and the basket
// before is read and put at the front of the list. So the list grows only by what is paged to.
//
// Records shared with the window thread are changed only with guard's lock held; messages to the
// window are sent after the lock is let go (see RecordGuard).
//
// Storing never reports a failure as success: a basket save is one transaction, and the window
// hears BASKET_SAVED only once it is committed, BASKET_NOT_SAVED (with SQLite's reason) when it
// is not, and then every record is as before the save. A product is stored or the editor hears
// why not; a backup or an export that fails at the day's end tells the window where and why and
// stops that quit, and the next "Computer ausschalten" goes on to the end.
class TradeApp : public BApplication {
public:
  TradeApp(const char* signature, std::unique_ptr<WindowSide> windowSide, StartupOptions options = {});
  ~TradeApp() override;

  void MessageReceived(BMessage* msg) override;

  // First product with this id / with exactly this barcode (withdrawn ones included), or null.
  product_f* FindProduct(int32 id) const;
  product_f* FindProduct(const BString& barcode) const;
  // First line of the basket selling this product, removed lines included, or null.
  trade_info* FindTrade(int32 productid, const basket_f* basket) const;
  basket_f* FindBasket(int64 id) const;

  // The stored history (History.cpp). Reads the stored basket that comes before the first one
  // held and puts it at the front of the basket list; false when there is none, or when the
  // read failed (then with SQLite's reason in *reason, and a later call tries again).
  bool LoadOlderBasket(BString* reason = nullptr);

  // Selling (Selling.cpp).
  void SellProduct(const BString& barcode, int64 tradetime);
  void UpdateTrade(trade_info* line, int32 number);
  void RemoveTrade(trade_info* line);
  // 0 once the basket is committed; -1 with the reason when it is not, and then nothing in
  // memory has changed either.
  int SaveBasket(basket_f* basket, BString* reason = nullptr);

  // Product maintenance (ProductMaintenance.cpp).
  // 0 once stored; -1 with the reason when not, and then productsList is as before.
  // openedSupplies: the stock the editor showed when it opened, when the product comes from it;
  // the shop's server is sent the difference to it.
  int InsertProductToDatabase(product_f* p, BString* reason = nullptr,
                              std::optional<int32> openedSupplies = std::nullopt);
  void AddProduct(const BMessage* archive);
  void UpdateProduct(const BMessage* archive);

  // The three export files (Export.cpp), from what the database holds. 0 once all three are in
  // place; -1 with the reason when any could not be written, and then none has been replaced.
  // `progress` hears now and then how far the sale lines are, 0 to 1.
  int ExportTable(BString* reason = nullptr, const std::function<void(double done)>& progress = {});

  // Returns once a backup running in the background (the start-up one) has finished.
  void WaitForBackup();

  // For inspection: read these in the application thread, or with the guard's lock held.
  const RecordList<product_f>& ProductsList() const { return productsList; }
  // The trades held: those of the baskets held, and the stored ones without a product among
  // the part of the history read.
  const RecordList<trade_f>& TradesList() const { return tradesList; }
  const RecordList<basket_f>& BasketsList() const { return basketsList; }
  const config& Settings() const { return settings; }
  const BString& ProgramDirectory() const { return programDirectory; }
  const BString& DatabasePath() const { return databasePath; }
  const BString& ExportPath() const { return exportPath; }
  const BString& BackupPath() const { return backupPath; }
  RecordGuard& Guard() { return guard; }

private:
  void LoadProducts();
  void LoadBaskets();
  void AnnounceProducts();
  void FreeRecords();
  // History.cpp: reading parts of the stored history into baskets.
  bool HoldStoredBaskets(int32 fromId, int32 toId);
  int64 NewBasketTime(int64 tradeTime);
  bool IsStoredTradeTime(int64 tradeTime);
  int FirstStoredLine(int64 tradeTime, std::optional<int32>* first);
  product_f* StoredProduct(int32 id) const;
  // The day's end (TradeQuit.cpp): backup beside the export, then power-off and the end.
  void HandleQuit();
  // The backup in the background once loading is done, unless the newest copy holds the
  // database already (TradeBackup.cpp); a failure goes to the window.
  void StartBackup();
  void ShutDownComputer();
  // The shop's server (ShopTill.cpp); each does nothing in a till without one.
  void StartShopLink();
  // Queues the basket's changes for the server, inside the save's transaction.
  bool QueueBasketForShop(const basket_f* basket, const std::vector<int32>& newIds);
  // Queues a stored product with how much its stock changed; the link is woken.
  void QueueProductForShop(const product_f& product, int32 difference);
  void WakeShopLink();
  // Takes what the link has brought: products changed on other tills, the link's state.
  void AdoptShopNews();
  // What the export reads: with a shop server that holds every sale of this till, the whole
  // shop; without one, the till's own file. When the server cannot give the whole shop, the
  // first quit stops with the reason (an alert), and the next exports the till's own sales.
  std::optional<ExportSource> ShopExportSource(BString* stopReason);
  std::optional<ExportSource> WholeShopIfComplete();

  // Keeps the look-up indexes and the guard in step with the lists; call with the lock held.
  void AdoptProduct(product_f* product);
  basket_f* AdoptNewBasket(int64 tradeTime);
  void DropLine(basket_f* basket, int32 index);
  void DropBasket(basket_f* basket);

  // Messages to the main window wait here until the handler has let go of the lock.
  // A message for the window, queued until SendAnnouncements. One that names a record carries
  // its reference (app/RecordMessage.h); a record that may be gone by now (a basket a save
  // deleted) is named by the reference taken while it was held.
  BMessage& Announce(uint32 what);
  template <typename Record>
  BMessage& Announce(uint32 what, RecordRef<Record> record)
  {
    BMessage& message = Announce(what);
    AddRef(message, record);
    return message;
  }
  void SendAnnouncements();

  std::unique_ptr<WindowSide> windowSide;
  RecordGuard guard;
  BLooper* mainWindow = nullptr;  // owned by the window side
  BMessenger windowMessenger;
  std::unique_ptr<Stock> stock;
  RecordList<product_f> productsList;
  RecordList<trade_f> tradesList;
  RecordList<basket_f> basketsList;  // read by the sales screen under the guard
  config settings;
  BString programDirectory;
  BString databasePath;
  BString exportPath;
  std::function<int(const char* path)> openExportFile;
  BString backupPath;
  std::unique_ptr<Backup> backup;
  bool dayEndFailed = false;  // the last day's end stopped at a failure the window was shown
  std::unique_ptr<ShopLink> shop;  // only with a shop server set
  BString shopNotice;              // what the window was last told of the link
  bool ownExportAgreed = false;    // the user quit again after hearing the shop was not reached

  std::unordered_map<int32, product_f*> productsById;
  BarcodeIndex productsByBarcode;
  std::unordered_map<int64, basket_f*> basketsById;

  // The stored history held: every stored basket whose first line has an id from heldFromId on
  // is in basketsList (unless a save emptied it). guard.OlderBasketsStored() tells whether lines
  // below it are stored.
  int32 recentTrades = 0;
  int32 heldFromId = 0;
  int64 lastStoredDate = 0;                      // the latest trade time stored at start-up
  // A new sale moved off a taken second: the time the screen sent, and the one it got.
  std::optional<std::pair<int64, int64>> movedSale;
  std::vector<int32> storedProductIds;  // the ids of the products stored at start-up, sorted
  std::vector<BMessage> announcements;
};
