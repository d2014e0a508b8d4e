// TradeApp's start-up and end, its message dispatch, and selling and storing a product across its parts.

#include "app/TradeApp.h"

#include <algorithm>
#include <unistd.h>

#include "app/BackOnSale.h"
#include "app/MessageCodes.h"
#include "app/RecordMessage.h"
#include "app/StartupProgress.h"
#include "app/Stock.h"
#include "app/shop/ExportSource.h"
#include "kit/app/MessagePort.h"
#include "kit/kernel/OS.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "kit/support/Assert.h"
#include "kit/support/Debug.h"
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
  : BApplication(signature), windowSide(std::move(side))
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
  StartupProgress loading(stock->Connection(), options.recentTrades,
                          [this](const BMessage& progress) { windowSide->ShowStartupProgress(progress); },
                          std::move(options.loadClock));
  stock->ConnectionForTesting().SetHooksForTesting(std::move(options.statementHooks));
  catalogue = std::make_unique<ProductCatalogue>(*stock, guard, announcements);
  shop = std::make_unique<ShopMember>(settings, databasePath, *stock, guard, announcements, *catalogue);
  sales = std::make_unique<SalesBook>(*stock, guard, announcements, *catalogue, *shop, options.recentTrades);
  tableExport = std::make_unique<TableExport>(exportPath, openExportFile, *shop);
  const Result productsRead = catalogue->Load();
  loading.Step();
  if (const Result read = productsRead ? sales->Load() : productsRead; !read)
    throw StartupError(databasePath, BString("SQLite error reading database: ") << read.Reason().c_str());
  loading.Step();

  BLooper* mainWindow =
    windowSide->CreateMainWindow(BRect(100, 300, 400, 700), "testapp", settings, guard, sales->Baskets());
  announcements.SetWindow(BMessenger(mainWindow));
  windowSide->ShowMainWindow();
  loading.Done();
  catalogue->AnnounceAll();
  tillBackup = std::make_unique<TillBackup>(settings, programDirectory, databasePath, *stock,
                                            std::move(options.damageCheck));
  tillBackup->StartAfterLoading(announcements.Window());
  dayEnd = std::make_unique<DayEnd>(settings, databasePath, exportPath, openExportFile, *tillBackup, *tableExport,
                                    *shop, announcements);
  shop->Start(BMessenger(this));
}

TradeApp::~TradeApp()
{
  // The link's thread stops first; what it has not sent stays queued in the file.
  shop->Stop();
  // A backup still running still tells the window how it went, and may begin the damage check.
  dayEnd.reset();
  tillBackup.reset();
  // The window side goes first, so that no window thread reads what is deleted below.
  windowSide.reset();
  announcements.SetWindow(BMessenger());
  // The records go with their holders after this, the sales before the products.
  stock.reset();
}

void TradeApp::OnApplicationThread() const
{
  const thread_id loop = Port()->Thread();
  kit::Precondition(loop < 0 || loop == find_thread(nullptr), "records change in the application thread only");
}

void TradeApp::SellProduct(const BString& barcode, int64 tradetime)
{
  OnApplicationThread();
  product_f* product = FindProduct(barcode);
  if (product == nullptr) {
    product_f unknown;
    unknown.barcode = barcode;
    unknown.prize = Money();
    const bool sellAfterSave = true;
    windowSide->OpenProductEditor(BRect(150, 200, 700, 700), "edit product", &unknown, sellAfterSave,
                                  windowSide->InitTradeTime());
    return;
  }

  if (IsWithdrawn(*product)) {
    product_f onSale = BackOnSale(*product);
    if (const Result stored = InsertProductToDatabase(&onSale); !stored) {
      // Not back on sale, so not sold either; the window says why.
      _debugPrintf("barcode not sold: %s\n", barcode.String());
      announcements.Announce(PRODUCT_NOT_SAVED).AddString("error", BString(stored.Reason()));
      return;
    }
  }

  sales->Sell(product, tradetime);
}

Result TradeApp::InsertProductToDatabase(product_f* p, std::optional<int32> openedSupplies)
{
  OnApplicationThread();
  auto queue = [this](const product_f& stored, int32 difference) { return shop->QueueProduct(stored, difference); };
  Result stored = catalogue->Store(p, openedSupplies, queue);
  if (stored)
    shop->Wake();
  return stored;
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
      if (const Result saved = SaveBasket(basket); saved)
        announcements.Announce(BASKET_SAVED, asked);
      else
        announcements.Announce(BASKET_NOT_SAVED, asked).AddString("error", BString(saved.Reason()));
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
      int32 opened = 0;
      const bool fromEditor = msg->FindInt32("openedSupplies", &opened) == B_OK;
      const Result stored =
        InsertProductToDatabase(&product, fromEditor ? std::optional<int32>(opened) : std::nullopt);
      BMessage reply(stored ? PRODUCT_SAVED : PRODUCT_NOT_SAVED);
      if (!stored)
        reply.AddString("error", BString(stored.Reason()));
      // The main window hears of the product before the editor goes on.
      announcements.Send();
      if (msg->IsSourceWaiting())
        msg->SendReply(&reply);
      break;
    }
    case LOAD_OLDER_BASKET: {
      BMessage reply(LOAD_OLDER_BASKET);
      const ResultOf<OlderBasket> older = LoadOlderBasket();
      reply.AddBool("loaded", older && older.Value() == OlderBasket::kLoaded);
      if (!older)
        reply.AddString("error", BString(older.Reason()));
      msg->SendReply(&reply);
      break;
    }
    case QUIT:
      if (dayEnd->Run() == DayEnd::Outcome::kOver)
        PostMessage(B_QUIT_REQUESTED);
      break;
    case SHOP_NEWS:
      shop->AdoptNews();
      break;
    default:
      BApplication::MessageReceived(msg);
      return;
  }
  announcements.Send();
}
