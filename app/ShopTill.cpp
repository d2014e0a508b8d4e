// The till in a shop of several: what the application object queues for the shop's server and
// takes from it. A till without a shop server set does none of it.

#include <unistd.h>

#include <string>
#include <vector>

#include "app/Constants.h"
#include "app/Stock.h"
#include "app/TradeApp.h"
#include "app/shop/ExportSource.h"
#include "app/shop/ShopLink.h"
#include "app/shop/ShopOutbox.h"
#include "kit/support/Debug.h"
#include "kit/support/Locker.h"

namespace {

// A trade that has never reached the database carries this id (see Selling.cpp).
constexpr int32 kNotStored = -1;

}  // namespace

void TradeApp::StartShopLink()
{
  if (settings.shopServer.IsEmpty())
    return;
  ShopOutbox outbox(stock->Connection());
  outbox.CreateTables();
  std::string tillId;
  if (outbox.TillId(&tillId) != 0) {
    _debugPrintf("no till identity: %s\n", stock->LastError().String());
    return;
  }
  _debugPrintf("till %s (%s) in the shop of %s\n", settings.tillName.String(), tillId.c_str(),
               settings.shopServer.String());
  ShopLink::Options options;
  options.connectionString = settings.shopServer.String();
  options.tillName = settings.tillName.String();
  options.tillId = tillId;
  options.databasePath = databasePath.String();
  options.application = BMessenger(this);
  shop = std::make_unique<ShopLink>(std::move(options));
}

bool TradeApp::QueueBasketForShop(const basket_f* basket, const std::vector<int32>& newIds)
{
  if (!shop)
    return true;
  ShopOutbox outbox(stock->Connection());
  for (int32 i = 0; i < basket->trades.CountItems(); ++i) {
    const trade_info* line = basket->LineAt(i);
    const trade_f* trade = line->trade;
    ShopChange change;
    change.kind = ShopChange::Kind::kLine;
    change.barcode = line->product->barcode.String();
    change.prize = trade->prize.ToDouble();
    change.date = trade->date;
    switch (line->state) {
      case TRADE_STATE_ADD:
      case TRADE_STATE_UPDATE:
        change.tradeId = newIds[static_cast<size_t>(i)] != kNotStored ? newIds[static_cast<size_t>(i)] : trade->id;
        change.number = trade->number;
        change.difference = static_cast<int64>(line->savedNumber) - static_cast<int64>(trade->number);
        break;
      case TRADE_STATE_REMOVE:
        if (trade->id == kNotStored)
          continue;
        change.tradeId = trade->id;
        change.number = 0;
        change.difference = line->savedNumber;
        break;
      default:
        continue;
    }
    if (outbox.Queue(change) != 0) {
      _debugPrintf("sale not queued for the shop server\n");
      return false;
    }
  }
  return true;
}

void TradeApp::QueueProductForShop(const product_f& product, int32 difference)
{
  if (!shop)
    return;
  ShopChange change;
  change.kind = ShopChange::Kind::kProduct;
  change.barcode = product.barcode.String();
  change.name = product.name.String();
  change.comment = product.comment.String();
  change.prize = product.prize.ToDouble();
  change.valid = product.valid;
  change.insertdate = product.insertdate;
  change.difference = difference;
  if (ShopOutbox(stock->Connection()).Queue(change) != 0)
    _debugPrintf("product not queued for the shop server: %s\n", product.barcode.String());
  shop->Wake();
}

void TradeApp::WakeShopLink()
{
  if (shop)
    shop->Wake();
}

// The server's product wins, with this till's changes not sent yet on top of its stock, so
// that the stock shown is the shop's. A product the till lacks is added to its file.
void TradeApp::AdoptShopNews()
{
  if (!shop)
    return;
  ShopOutbox outbox(stock->Connection());
  for (const ServerProduct& incoming : shop->TakeProducts()) {
    int64 pending = 0;
    if (outbox.Pending(incoming.barcode, &pending) != 0)
      continue;
    product_f row;
    row.name = incoming.name.c_str();
    row.barcode = incoming.barcode.c_str();
    row.comment = incoming.comment.c_str();
    row.prize = Money::FromDouble(incoming.prize);
    row.supplies = static_cast<int32>(incoming.supplies + pending);
    row.valid = incoming.valid;
    row.insertdate = incoming.insertdate;

    // Each product is a transaction of its own: outside one, the store's COMMIT after a change
    // would fail every time.
    product_f* held = FindProduct(row.barcode);
    if (held == nullptr) {
      if (stock->Begin() != 0)
        continue;
      const int id = stock->AddProduct(row);
      if (id < 0 || stock->Commit() != 0) {
        if (stock->InTransaction())
          stock->Rollback();
        continue;
      }
      auto* product = new product_f(row);
      product->id = id;
      BAutolock lock(guard.Lock());
      AdoptProduct(product);
      Announce(ADD_PRODUCT, RecordRef(product));
      continue;
    }
    if (held->name == row.name && held->comment == row.comment && held->prize == row.prize &&
        held->supplies == row.supplies && held->valid == row.valid)
      continue;
    row.id = held->id;
    row.insertdate = held->insertdate;
    if (stock->Begin() != 0)
      continue;
    if (stock->UpdateProduct(static_cast<unsigned int>(held->id), row) != 0 || stock->Commit() != 0) {
      if (stock->InTransaction())
        stock->Rollback();
      continue;
    }
    BAutolock lock(guard.Lock());
    held->name = row.name;
    held->comment = row.comment;
    held->prize = row.prize;
    held->supplies = row.supplies;
    held->valid = row.valid;
    Announce(UPDATE_PRODUCT, RecordRef(held));
  }

  const std::optional<ShopStatus> status = shop->Status();
  if (!status)
    return;
  const BString notice = ShopNotice(*status).c_str();
  if (notice != shopNotice) {
    shopNotice = notice;
    BMessage& message = Announce(SHOP_STATUS);
    message.AddBool("connected", status->connected);
    message.AddInt64("waiting", status->waiting);
    message.AddString("notice", notice);
  }
}

// Only a server that has every change of this till gives the whole shop: the queue is empty
// (only this thread adds to it, and the link strikes a change only once the server has it).
std::optional<ExportSource> TradeApp::WholeShopIfComplete()
{
  if (!shop)
    return std::nullopt;
  std::vector<ShopChange> waiting;
  if (ShopOutbox(stock->Connection()).Next(1, &waiting) != 0 || !waiting.empty())
    return std::nullopt;
  std::string reason;
  std::optional<ExportSource> wholeShop = ExportSource::ReadWholeShop(
    settings.shopServer.String(), std::string(databasePath.String()) + "-shop-export", &reason);
  if (!wholeShop)
    _debugPrintf("the whole shop was not read: %s\n", reason.c_str());
  return wholeShop;
}

std::optional<ExportSource> TradeApp::ShopExportSource(BString* stopReason)
{
  if (!shop)
    return ExportSource(databasePath.String(), "");
  if (std::optional<ExportSource> wholeShop = WholeShopIfComplete())
    return wholeShop;
  if (!ownExportAgreed) {
    ownExportAgreed = true;
    *stopReason = kShopNotReachedForExport;
    return std::nullopt;
  }
  return ExportSource(databasePath.String(), settings.tillName.String());
}
