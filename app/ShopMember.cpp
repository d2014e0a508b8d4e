// The till in a shop of several: what it queues for the shop's server and takes from it. A till
// without a shop server set does none of it.

#include "app/ShopMember.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "app/Announcements.h"
#include "app/Config.h"
#include "app/MessageCodes.h"
#include "app/ProductCatalogue.h"
#include "app/RecordGuard.h"
#include "app/Stock.h"
#include "app/shop/ExportSource.h"
#include "app/shop/ShopLink.h"
#include "app/shop/ShopOutbox.h"
#include "kit/support/Debug.h"
#include "kit/support/Locker.h"

namespace {

// A trade that has never reached the database carries this id (see Selling.cpp).
constexpr int32 kNotStored = -1;

}  // namespace

ShopMember::ShopMember(const config& settings, const BString& databasePath, Stock& stock, RecordGuard& guard,
                       Announcements& announcements, ProductCatalogue& catalogue)
  : fSettings(settings),
    fDatabasePath(databasePath),
    fStock(stock),
    fGuard(guard),
    fAnnouncements(announcements),
    fCatalogue(catalogue)
{
}

ShopMember::~ShopMember() = default;

void ShopMember::Stop()
{
  fLink.reset();
}

void ShopMember::Start(BMessenger application)
{
  if (fSettings.shopServer.IsEmpty())
    return;
  ShopOutbox outbox(fStock.Connection());
  outbox.CreateTables();
  const ResultOf<std::string> madeId = outbox.TillId();
  if (!madeId) {
    _debugPrintf("no till identity: %s\n", madeId.Reason().c_str());
    return;
  }
  const std::string& tillId = madeId.Value();
  _debugPrintf("till %s (%s) in the shop of %s\n", fSettings.tillName.String(), tillId.c_str(),
               fSettings.shopServer.String());
  ShopLink::Options options;
  options.connectionString = fSettings.shopServer.String();
  options.tillName = fSettings.tillName.String();
  options.tillId = tillId;
  options.databasePath = fDatabasePath.String();
  options.application = application;
  fLink = std::make_unique<ShopLink>(std::move(options));
}

Result ShopMember::QueueBasket(const basket_f* basket, const std::vector<int32>& newIds)
{
  if (!fLink)
    return {};
  ShopOutbox outbox(fStock.Connection());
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
    if (Result queued = outbox.Queue(change); !queued) {
      _debugPrintf("sale not queued for the shop server\n");
      return queued;
    }
  }
  return {};
}

Result ShopMember::QueueProduct(const product_f& product, int32 difference)
{
  if (!fLink)
    return Result();
  ShopChange change;
  change.kind = ShopChange::Kind::kProduct;
  change.barcode = product.barcode.String();
  change.name = product.name.String();
  change.comment = product.comment.String();
  change.prize = product.prize.ToDouble();
  change.valid = product.valid;
  change.insertdate = product.insertdate;
  change.difference = difference;
  Result queued = ShopOutbox(fStock.Connection()).Queue(change);
  if (!queued)
    _debugPrintf("product not queued for the shop server: %s\n", product.barcode.String());
  return queued;
}

void ShopMember::Wake()
{
  if (fLink)
    fLink->Wake();
}

// The server's product wins, with this till's changes not sent yet on top of its stock, so
// that the stock shown is the shop's. A product the till lacks is added to its file.
void ShopMember::AdoptNews()
{
  if (!fLink)
    return;
  ShopOutbox outbox(fStock.Connection());
  for (const ServerProduct& incoming : fLink->TakeProducts()) {
    const ResultOf<int64> pending = outbox.Pending(incoming.barcode);
    if (!pending)
      continue;
    product_f row;
    row.name = incoming.name.c_str();
    row.barcode = incoming.barcode.c_str();
    row.comment = incoming.comment.c_str();
    row.prize = Money::FromDouble(incoming.prize);
    row.supplies = static_cast<int32>(incoming.supplies + pending.Value());
    row.valid = incoming.valid;
    row.insertdate = incoming.insertdate;

    // Each product is a transaction of its own: outside one, the store's COMMIT after a change
    // would fail every time.
    product_f* held = fCatalogue.Find(row.barcode);
    if (held == nullptr) {
      if (!fStock.Begin())
        continue;
      const ResultOf<int> id = fStock.AddProduct(row);
      if (!id || !fStock.Commit()) {
        if (fStock.InTransaction())
          fStock.Rollback();
        continue;
      }
      auto* product = new product_f(row);
      product->id = id.Value();
      BAutolock lock(fGuard.Lock());
      fCatalogue.Adopt(product);
      fAnnouncements.Announce(ADD_PRODUCT, RecordRef(product));
      continue;
    }
    if (held->name == row.name && held->comment == row.comment && held->prize == row.prize &&
        held->supplies == row.supplies && held->valid == row.valid)
      continue;
    row.id = held->id;
    row.insertdate = held->insertdate;
    if (!fStock.Begin())
      continue;
    if (!fStock.UpdateProduct(static_cast<unsigned int>(held->id), row) || !fStock.Commit()) {
      if (fStock.InTransaction())
        fStock.Rollback();
      continue;
    }
    BAutolock lock(fGuard.Lock());
    held->name = row.name;
    held->comment = row.comment;
    held->prize = row.prize;
    held->supplies = row.supplies;
    held->valid = row.valid;
    fAnnouncements.Announce(UPDATE_PRODUCT, RecordRef(held));
  }

  const std::optional<ShopStatus> status = fLink->Status();
  if (!status)
    return;
  const BString notice = ShopNotice(*status).c_str();
  if (notice != fNotice) {
    fNotice = notice;
    // The journal then says what the cashier was shown, and when.
    _debugPrintf("shop notice: \"%s\"\n", notice.String());
    BMessage& message = fAnnouncements.Announce(SHOP_STATUS);
    message.AddBool("connected", status->connected);
    message.AddInt64("waiting", status->waiting);
    message.AddString("notice", notice);
  }
}

// Only a server that has every change of this till gives the whole shop: the queue is empty
// (only this thread adds to it, and the link strikes a change only once the server has it).
std::optional<ExportSource> ShopMember::WholeShopIfComplete()
{
  if (!fLink)
    return std::nullopt;
  std::vector<ShopChange> waiting;
  if (!ShopOutbox(fStock.Connection()).Next(1, &waiting) || !waiting.empty())
    return std::nullopt;
  ResultOf<ExportSource> wholeShop = ExportSource::ReadWholeShop(
    fSettings.shopServer.String(), std::string(fDatabasePath.String()) + "-shop-export");
  if (!wholeShop) {
    _debugPrintf("the whole shop was not read: %s\n", wholeShop.Reason().c_str());
    return std::nullopt;
  }
  return std::move(wholeShop.Value());
}

ResultOf<ExportSource> ShopMember::ExportSourceFor()
{
  if (!fLink)
    return ExportSource(fDatabasePath.String(), "");
  if (std::optional<ExportSource> wholeShop = WholeShopIfComplete())
    return std::move(*wholeShop);
  if (!fOwnExportAgreed) {
    fOwnExportAgreed = true;
    return Result::Failed(kShopNotReachedForExport);
  }
  return ExportSource(fDatabasePath.String(), fSettings.tillName.String());
}
