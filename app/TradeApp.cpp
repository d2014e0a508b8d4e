// TradeApp's start-up and end, loading and announcing records, finding them, and its message dispatch.

#include "app/TradeApp.h"

#include <algorithm>
#include <unistd.h>

#include "app/Backup.h"
#include "app/Constants.h"
#include "app/RecordMessage.h"
#include "app/Stock.h"
#include "app/shop/ShopLink.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "kit/support/Locker.h"

namespace {

// The program file's directory, trailing "/" kept.
BString DirectoryOfProgram(const BApplication& app)
{
  app_info info;
  if (app.GetAppInfo(&info) != B_OK)
    return BString("./");
  BPath path(&info.ref);
  if (path.Path() == nullptr)
    return BString("./");
  BString full(path.Path());
  int32 slash = full.FindLast('/');
  if (slash < 0)
    return BString("./");
  full.Truncate(slash + 1);
  return full;
}

BString WithTrailingSlash(const std::string& directory)
{
  BString result(directory);
  if (result.IsEmpty() || result.ByteAt(result.Length() - 1) != '/')
    result += "/";
  return result;
}

}  // namespace

TradeApp::TradeApp(const char* signature, std::unique_ptr<WindowSide> side, StartupOptions options)
  : BApplication(signature), windowSide(std::move(side)), recentTrades(options.recentTrades)
{
  programDirectory = options.programDirectory ? WithTrailingSlash(*options.programDirectory)
                                              : DirectoryOfProgram(*this);
  if (chdir(programDirectory.String()) != 0) {
    // Relative picture and sound paths then miss; the till runs on without them.
  }

  settings.ReadConfig(ConfigFilePath(programDirectory));
  databasePath = ResolvePath(programDirectory, settings.databasePath);
  CreateParentDirectory(databasePath);
  exportPath = ResolvePath(programDirectory, settings.csvExportPath);
  CreateDirectory(exportPath);

  HideCursor();
  openExportFile = std::move(options.openExportFile);

  // The data are read whole before any window exists: a database that cannot be opened, or
  // whose reading fails part-way (a damaged page), stops the start instead of running on what
  // could be read.
  try {
    stock = std::make_unique<Stock>(databasePath, options.busyTimeout);
  } catch (const SQLiteError& error) {
    throw StartupError(databasePath, error.Text());
  }
  stock->ConnectionForTesting().SetHooksForTesting(std::move(options.statementHooks));
  try {
    LoadProducts();
    LoadBaskets();
  } catch (...) {
    FreeRecords();
    throw;
  }

  mainWindow = windowSide->CreateMainWindow(BRect(100, 300, 400, 700), "testapp", settings, guard);
  windowMessenger = BMessenger(mainWindow);
  windowSide->SetBasketsList(&basketsList);
  windowSide->ShowMainWindow();
  AnnounceProducts();
  StartBackup();
  StartShopLink();
}

TradeApp::~TradeApp()
{
  // The link's thread stops first; what it has not sent stays queued in the file.
  shop.reset();
  // A backup still running still tells the window how it went.
  backup.reset();
  // The window side goes first, so that no window thread reads what is deleted below.
  windowSide.reset();
  windowMessenger = BMessenger();
  stock.reset();
  FreeRecords();
}

void TradeApp::FreeRecords()
{
  BAutolock lock(guard.Lock());
  productsList.DeleteAll();
  tradesList.DeleteAll();
  for (basket_f* basket : basketsList) {
    for (trade_info* line : basket->trades)
      guard.ForgetLine(line);
    guard.ForgetBasket(basket);
  }
  basketsList.DeleteAll();
}

void TradeApp::LoadProducts()
{
  RecordList<product_f> loaded;
  const int result = stock->GetProducts(&loaded);
  productsById.reserve(loaded.CountItems());
  productsByBarcode.Reserve(static_cast<size_t>(loaded.CountItems()));
  {
    BAutolock lock(guard.Lock());
    guard.Reserve(loaded.CountItems(), 0, 0);
    for (int32 i = 0; i < loaded.CountItems(); ++i)
      AdoptProduct(loaded.TakeAt(i));
  }
  if (result != 0)
    throw StartupError(databasePath, BString("SQLite error reading database: ") << stock->LastError());
}

// Every product in one ADD_PRODUCT, in list (id) order: a message per product cost the
// application thread a fifth of a second and the window's queue a message each at 100,000
// products. An empty store announces nothing.
void TradeApp::AnnounceProducts()
{
  if (productsList.IsEmpty())
    return;
  BMessage& announcement = Announce(ADD_PRODUCT);
  for (product_f* product : productsList)
    AddRef(announcement, RecordRef(product));
  SendAnnouncements();
}

// Only the end of the history is read: the baskets of the most recent stored lines. What comes
// before is read when the sales screen pages to it (History.cpp).
void TradeApp::LoadBaskets()
{
  // A sorted vector instead of a set: one allocation, and the store's rows come in id order
  // as a rule, so the sort finds nothing to do.
  storedProductIds.reserve(static_cast<size_t>(productsList.CountItems()));
  for (const product_f* product : productsList)
    storedProductIds.push_back(product->id);
  if (!std::is_sorted(storedProductIds.begin(), storedProductIds.end()))
    std::sort(storedProductIds.begin(), storedProductIds.end());
  int32 fromId = 0;
  const bool read = stock->LastTradeDate(&lastStoredDate) == 0 &&
                    (recentTrades <= 0 || stock->TradeIdFromEnd(recentTrades, &fromId) == 0) &&
                    HoldStoredBaskets(fromId, 0);
  if (!read)
    throw StartupError(databasePath, BString("SQLite error reading database: ") << stock->LastError());
}

product_f* TradeApp::FindProduct(int32 id) const
{
  auto found = productsById.find(id);
  return found == productsById.end() ? nullptr : found->second;
}

product_f* TradeApp::FindProduct(const BString& barcode) const
{
  return productsByBarcode.Find(barcode.Std());
}

trade_info* TradeApp::FindTrade(int32 productid, const basket_f* basket) const
{
  for (trade_info* line : basket->trades)
    if (line->trade->productid == productid)
      return line;
  return nullptr;
}

basket_f* TradeApp::FindBasket(int64 id) const
{
  auto found = basketsById.find(id);
  return found == basketsById.end() ? nullptr : found->second;
}

void TradeApp::AdoptProduct(product_f* product)
{
  productsList.AddItem(product);
  // The first product with a key keeps it, as a walk of the list from the front would find.
  productsById.emplace(product->id, product);
  productsByBarcode.Add(product);
  guard.TrackProduct(product);
}

basket_f* TradeApp::AdoptNewBasket(int64 tradeTime)
{
  auto* basket = new basket_f(tradeTime);
  basketsList.AddItem(basket);
  basketsById.emplace(tradeTime, basket);
  guard.TrackBasket(basket);
  return basket;
}

void TradeApp::DropLine(basket_f* basket, int32 index)
{
  trade_info* line = basket->LineAt(index);
  tradesList.DeleteItem(tradesList.LastIndexOf(line->trade));
  guard.ForgetLine(line);
  basket->trades.DeleteItem(index);
}

void TradeApp::DropBasket(basket_f* basket)
{
  auto indexed = basketsById.find(basket->id);
  if (indexed != basketsById.end() && indexed->second == basket)
    basketsById.erase(indexed);
  for (trade_info* line : basket->trades)
    guard.ForgetLine(line);
  guard.ForgetBasket(basket);
  basketsList.DeleteItem(basketsList.LastIndexOf(basket));
}

BMessage& TradeApp::Announce(uint32 what)
{
  return announcements.emplace_back(what);
}

void TradeApp::SendAnnouncements()
{
  for (BMessage& message : announcements)
    windowMessenger.SendMessage(&message);
  announcements.clear();
}

namespace {

bool IsProductArchive(const BMessage* msg)
{
  return msg->HasField("id", B_INT32_TYPE) && msg->HasField("name", B_STRING_TYPE) &&
         msg->HasField("barcode", B_STRING_TYPE) && msg->HasField("comment", B_STRING_TYPE) &&
         msg->HasField("prize", B_FLOAT_TYPE) && msg->HasField("supplies", B_INT32_TYPE) &&
         msg->HasField("valid", B_BOOL_TYPE) &&
         (msg->HasField("insertdate", B_INT64_TYPE) || msg->HasField("insertdate", B_INT32_TYPE));
}

}  // namespace

// Pointers that come in from the window are followed only when the guard still holds their
// record: the window may send a line or basket that a save has deleted meanwhile. A message
// without its fields is dropped, and so is a negative count (the sale list sends 0 to 99).
// This thread is the guard's only writer, so it asks the guard without taking the lock.
void TradeApp::MessageReceived(BMessage* msg)
{
  switch (msg->what) {
    case SELL_PRODUCT: {
      BString barcode;
      int64 tradeTime = 0;
      if (msg->FindString("barcode", &barcode) == B_OK && FindTime(*msg, "tradetime", &tradeTime))
        SellProduct(barcode, tradeTime);
      break;
    }
    case UPDATE_TRADE: {
      int8 number = 0;
      trade_info* line = guard.Resolve(FindRef<trade_info>(*msg));
      if (msg->FindInt8("number", &number) == B_OK && number >= 0 && line)
        UpdateTrade(line, number);
      break;
    }
    case REMOVE_TRADE: {
      if (trade_info* line = guard.Resolve(FindRef<trade_info>(*msg)))
        RemoveTrade(line);
      break;
    }
    case SAVE_TRADE: {
      // The window sends only a basket it holds and then waits for the answer.
      const RecordRef<basket_f> asked = FindRef<basket_f>(*msg);
      basket_f* basket = guard.Resolve(asked);
      if (basket == nullptr)
        break;
      // A save that empties the basket deletes it: the answer names it as it was asked for.
      BString reason;
      if (SaveBasket(basket, &reason) == 0)
        Announce(BASKET_SAVED, asked);
      else
        Announce(BASKET_NOT_SAVED, asked).AddString("error", reason);
      break;
    }
    case SAVE_PRODUCT:
    case UNVALID_PRODUCT: {
      if (!IsProductArchive(msg))
        break;
      product_f product;
      product.Instantiate(msg);
      if (msg->what == UNVALID_PRODUCT)
        product.valid = false;
      BString reason;
      int32 opened = 0;
      const bool fromEditor = msg->FindInt32("openedSupplies", &opened) == B_OK;
      BMessage reply(InsertProductToDatabase(&product, &reason, fromEditor ? std::optional<int32>(opened)
                                                                          : std::nullopt) == 0
                       ? PRODUCT_SAVED
                       : PRODUCT_NOT_SAVED);
      if (reply.what == PRODUCT_NOT_SAVED)
        reply.AddString("error", reason);
      // The main window hears of the product before the editor goes on.
      SendAnnouncements();
      if (msg->IsSourceWaiting())
        msg->SendReply(&reply);
      break;
    }
    case LOAD_OLDER_BASKET: {
      BMessage reply(LOAD_OLDER_BASKET);
      BString reason;
      reply.AddBool("loaded", LoadOlderBasket(&reason));
      if (!reason.IsEmpty())
        reply.AddString("error", reason);
      msg->SendReply(&reply);
      break;
    }
    case QUIT:
      HandleQuit();
      break;
    case SHOP_NEWS:
      AdoptShopNews();
      break;
    default:
      BApplication::MessageReceived(msg);
      return;
  }
  SendAnnouncements();
}
