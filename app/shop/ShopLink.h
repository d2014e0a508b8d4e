// ShopLink: the thread that keeps the till and its shop's server in step, and the messages it sends.

#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shop/ShopServer.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

class PgConnection;
class SQLiteConnection;

// The sending thread tells the application object that it has news with SHOP_NEWS, and the
// application object tells the window how the link stands with SHOP_STATUS (app/MessageCodes.h).

// Why the first quit of a till that cannot reach its shop's server stops before the export.
inline constexpr const char* kShopNotReachedForExport =
  "der Laden-Server ist nicht erreichbar, die Tabellen enthielten nur die Verkäufe dieser Kasse. Nochmals "
  "\"Computer ausschalten\" wählen, um nur diese zu exportieren";

// How the link to the shop's server stands.
struct ShopStatus {
  bool connected = false;
  int64 waiting = 0;  // sales queued for the server
  bool operator==(const ShopStatus&) const = default;
};

// The German notice the sales screen shows for a status; empty while all is on the server.
std::string ShopNotice(const ShopStatus& status);

// What ties one till to the shop's server: a thread of its own that connects (again and again
// while the server is away), creates the schema and enters the till, offers the till's range at
// its first connection, sends the queue in order and in batches, listens for other tills'
// changes and catches up by the change counter on every connection. The application thread
// only queues (in its own transactions) and wakes the thread; it never waits for the network.
class ShopLink {
public:
  struct Options {
    std::string connectionString;
    std::string tillName;
    std::string tillId;
    std::string databasePath;  // the till's own file, where the queue is
    BMessenger application;    // told SHOP_NEWS
    std::chrono::milliseconds retry{500};  // between attempts to reach the server
  };

  explicit ShopLink(Options options);
  ~ShopLink();  // stops the thread; what is queued stays queued
  ShopLink(const ShopLink&) = delete;
  ShopLink& operator=(const ShopLink&) = delete;

  // Something was queued: send it soon.
  void Wake();
  // Products changed on the server since the last call, oldest change first.
  std::vector<ServerProduct> TakeProducts();
  // How the link stands; nothing until its first attempt to reach the server has ended.
  std::optional<ShopStatus> Status() const;

private:
  void Run();
  [[nodiscard]] bool Connect();
  void Disconnect();
  // The connection broke: let it go and say so.
  void LoseConnection();
  [[nodiscard]] bool SendQueue();
  [[nodiscard]] bool CatchUp();
  // Waits for the server's news, a wake or the timeout; false once the connection broke.
  [[nodiscard]] bool WaitForNews(std::chrono::milliseconds timeout);
  void WaitForWake(std::chrono::milliseconds timeout);
  void Publish(ShopStatus status);
  void Tell();

  Options fOptions;
  std::unique_ptr<SQLiteConnection> fFile;  // used by the thread only
  std::unique_ptr<PgConnection> fConnection;
  std::unique_ptr<ShopServer> fServer;
  int64 fSeen = 0;  // the change counter caught up to
  int fWakeFd = -1;
  std::atomic<bool> fStopping{false};
  std::atomic<bool> fQueued{true};

  mutable std::mutex fLock;  // guards the two below
  std::vector<ServerProduct> fProducts;
  std::optional<ShopStatus> fStatus;

  std::thread fThread;  // last: starts when everything above is ready
};
