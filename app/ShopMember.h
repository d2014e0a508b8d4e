// ShopMember: the till as one of a shop's several, what it queues for the shop's server and takes from it.

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/Records.h"
#include "app/Result.h"
#include "kit/app/Messenger.h"
#include "kit/support/String.h"

class Announcements;
class ExportSource;
class ProductCatalogue;
class RecordGuard;
class ShopLink;
class Stock;
struct config;

// The till's side of a shop of several tills behind one PostgreSQL server: the second store
// behind the till's own file. With a shop server set, every stored change is queued in the
// till's file inside the transaction that stores it, and the link's thread (ShopLink) sends the
// queue and brings what other tills changed. A till without a shop server set does none of it:
// every call does nothing, and the export reads the till's own file.
class ShopMember {
public:
  ShopMember(const config& settings, const BString& databasePath, Stock& stock, RecordGuard& guard,
             Announcements& announcements, ProductCatalogue& catalogue);
  ~ShopMember();  // stops the link; what it has not sent stays queued in the file
  ShopMember(const ShopMember&) = delete;
  ShopMember& operator=(const ShopMember&) = delete;

  // Starts the link's thread, which posts SHOP_NEWS to `application`.
  void Start(BMessenger application);
  // Stops the link's thread now.
  void Stop();

  // Queues the basket's changes for the server, inside the save's transaction.
  Result QueueBasket(const basket_f* basket, const std::vector<int32>& newIds);
  // Queues a product with how much its stock changed, inside the transaction that stores it;
  // failed when the queue refused it. Wake the link once it is committed.
  Result QueueProduct(const product_f& product, int32 difference);
  void Wake();
  // Takes what the link has brought: products changed on other tills, the link's state.
  void AdoptNews();

  // What the export reads: with a shop server that holds every sale of this till, the whole
  // shop; without one, the till's own file. When the server cannot give the whole shop, the
  // first quit stops with the reason (an alert), and the next exports the till's own sales.
  ResultOf<ExportSource> ExportSourceFor();
  std::optional<ExportSource> WholeShopIfComplete();

private:
  const config& fSettings;
  const BString& fDatabasePath;
  Stock& fStock;
  RecordGuard& fGuard;
  Announcements& fAnnouncements;
  ProductCatalogue& fCatalogue;
  std::unique_ptr<ShopLink> fLink;  // only with a shop server set
  BString fNotice;                  // what the window was last told of the link
  bool fOwnExportAgreed = false;    // the user quit again after hearing the shop was not reached
};
