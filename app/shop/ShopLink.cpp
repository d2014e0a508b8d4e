// The thread that ties one till to the shop's server.

#include "app/shop/ShopLink.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <utility>

#include "app/MessageCodes.h"
#include "app/SQLConnection.h"
#include "app/shop/PgConnection.h"
#include "kit/app/Message.h"
#include "kit/support/Debug.h"

namespace {

// Changes sent in one server transaction: enough that catching up after an outage is quick,
// few enough that one transaction stays short.
constexpr int kBatch = 200;
// Products read back per query when catching up.
constexpr int kCatchUpRows = 1000;
// How long the thread idles between looks at the connection when nothing happens.
constexpr std::chrono::milliseconds kIdle{1000};

}  // namespace

std::string ShopNotice(const ShopStatus& status)
{
  if (status.connected && status.waiting == 0)
    return "";
  std::string notice = status.connected ? "Verkäufe werden an den Laden-Server gesendet"
                                        : "Keine Verbindung zum Laden-Server";
  if (status.waiting > 0) {
    notice += " – " + std::to_string(status.waiting) + (status.waiting == 1 ? " Verkauf wartet" : " Verkäufe warten");
  }
  return notice;
}

ShopLink::ShopLink(Options options)
  : fOptions(std::move(options)),
    fFile(std::make_unique<SQLiteConnection>(fOptions.databasePath.c_str())),
    fWakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
    fThread([this] { Run(); })
{
}

ShopLink::~ShopLink()
{
  fStopping = true;
  Wake();
  fThread.join();
  Disconnect();
  if (fWakeFd >= 0)
    close(fWakeFd);
}

void ShopLink::Wake()
{
  fQueued = true;
  const uint64_t one = 1;
  if (write(fWakeFd, &one, sizeof one) < 0) {
    // The counter is full: the thread is woken already.
  }
}

std::vector<ServerProduct> ShopLink::TakeProducts()
{
  std::lock_guard<std::mutex> hold(fLock);
  return std::exchange(fProducts, {});
}

std::optional<ShopStatus> ShopLink::Status() const
{
  std::lock_guard<std::mutex> hold(fLock);
  return fStatus;
}

void ShopLink::Tell()
{
  BMessage news(SHOP_NEWS);
  fOptions.application.SendMessage(&news);
}

void ShopLink::Publish(ShopStatus status)
{
  {
    std::lock_guard<std::mutex> hold(fLock);
    if (fStatus == status)
      return;
    fStatus = status;
  }
  Tell();
}

void ShopLink::Run()
{
  while (!fStopping) {
    if (!fServer && !Connect()) {
      // Counted again only when something was queued: the file is not read while idle.
      const std::optional<ShopStatus> before = Status();
      ShopStatus offline{false, before ? before->waiting : 0};
      if (fQueued.exchange(false) || !before)
        offline.waiting = ShopOutbox(*fFile).WaitingSales().ValueOr(offline.waiting);  // unread: the last count stays
      Publish(offline);
      WaitForWake(fOptions.retry);
      continue;
    }
    if (!SendQueue()) {
      LoseConnection();
      continue;
    }
    if (!WaitForNews(kIdle) || !CatchUp())
      LoseConnection();
  }
}

// Said at once, not only after the next attempt to connect has timed out too.
void ShopLink::LoseConnection()
{
  Disconnect();
  Publish({false, ShopOutbox(*fFile).WaitingSales().ValueOr(0)});  // unread: none shown as waiting
}

bool ShopLink::Connect()
{
  fConnection = std::make_unique<PgConnection>(fOptions.connectionString);
  fServer = std::make_unique<ShopServer>(*fConnection, fOptions.tillId);
  ShopOutbox outbox(*fFile);
  bool ok = fConnection->Ok() && fServer->Prepare(fOptions.tillName) && fServer->Listen();
  // Whether the till's own range was offered yet; not asked of a server not reached.
  const ResultOf<bool> joined = ok ? outbox.Joined() : ResultOf<bool>(Result::Failed(fConnection->Error()));
  ok = joined.IsOk();
  if (ok && !joined.Value()) {
    std::vector<ServerProduct> own;
    // The stock as it was before the changes still queued, which the server is sent after this:
    // a till that sold before it first reached the server would count those sales twice.
    ok = fFile->ExecRows("SELECT name, barcode, comment, prize, supplies - coalesce((SELECT sum(difference) FROM "
                         "shop_outbox o WHERE o.barcode = products.barcode), 0), valid, insertdate FROM products",
                         [&own](const SQLiteRow& row) {
                           ServerProduct& p = own.emplace_back();
                           p.name = row.Text(0);
                           p.barcode = row.Text(1);
                           p.comment = row.Text(2);
                           p.prize = row.Double(3);
                           p.supplies = row.Int(4);
                           p.valid = row.Int(5) != 0;
                           p.insertdate = row.Int(6);
                         }).IsOk() &&
         fServer->Join(own) && outbox.SetJoined().IsOk();
  }
  // A notification sent while this till was away is lost: what changed meanwhile is read by
  // the counter instead.
  fSeen = 0;
  ok = ok && CatchUp();
  if (!ok) {
    _debugPrintf("shop server not reached: %s\n", fConnection->Error().c_str());
    Disconnect();
    return false;
  }
  _debugPrintf("shop server reached\n");
  fQueued = true;
  return true;
}

void ShopLink::Disconnect()
{
  fServer.reset();
  fConnection.reset();
}

bool ShopLink::SendQueue()
{
  if (!fQueued)
    return true;  // nothing new: the file is not read while idle
  ShopOutbox outbox(*fFile);
  while (fQueued.exchange(false) && !fStopping) {
    std::vector<ShopChange> changes;
    if (!outbox.Next(kBatch, &changes)) {
      fQueued = true;  // the file is busy: try again on the next round
      return true;
    }
    if (changes.empty())
      break;
    if (!fServer->Apply(changes)) {
      fQueued = true;
      return false;
    }
    // Stored on the server. Should the till stop before the removal, the server skips these
    // changes when they come again.
    if (!outbox.RemoveUpTo(changes.back().id)) {
      fQueued = true;
      return true;
    }
    if (changes.size() == static_cast<size_t>(kBatch))
      fQueued = true;
  }
  Publish({true, outbox.WaitingSales().ValueOr(0)});  // unread: none shown as waiting
  return true;
}

bool ShopLink::CatchUp()
{
  for (;;) {
    std::vector<ServerProduct> changed;
    if (!fServer->ChangedSince(fSeen, kCatchUpRows, &changed))
      return false;
    if (changed.empty())
      return true;
    fSeen = changed.back().changed;
    const bool more = changed.size() == static_cast<size_t>(kCatchUpRows);
    {
      std::lock_guard<std::mutex> hold(fLock);
      fProducts.insert(fProducts.end(), changed.begin(), changed.end());
    }
    Tell();
    if (!more)
      return true;
  }
}

bool ShopLink::WaitForNews(std::chrono::milliseconds timeout)
{
  pollfd watched[2] = {{fWakeFd, POLLIN, 0}, {fConnection->Socket(), POLLIN, 0}};
  if (poll(watched, 2, static_cast<int>(timeout.count())) > 0 && (watched[0].revents & POLLIN)) {
    uint64_t count = 0;
    if (read(fWakeFd, &count, sizeof count) < 0) {
      // Nothing to read after all.
    }
  }
  std::vector<std::string> channels;
  return fConnection->TakeNotifications(&channels);
}

void ShopLink::WaitForWake(std::chrono::milliseconds timeout)
{
  pollfd watched{fWakeFd, POLLIN, 0};
  if (poll(&watched, 1, static_cast<int>(timeout.count())) > 0) {
    uint64_t count = 0;
    if (read(fWakeFd, &count, sizeof count) < 0) {
      // Nothing to read after all.
    }
  }
}
