// The whole till, killed with SIGKILL again and again while it sells: at random moments, and
// right after chosen statements of a basket save. After every kill the database is checked: every
// sale the screen confirmed is wholly there, every sale there is wholly one that was typed, each
// product's stock plus its stored sold pieces is its start stock plus the goods received, and
// SQLite finds the file sound. Then the till starts again on the same file.
//
// Each run is a child process (forked before this process has any thread) with the headless
// display, the real windows and the application object, driven by key strokes as a scanner and a
// shop assistant make them. It tells the parent through a pipe what it is about to store and
// what the screen confirmed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/Records.h"
#include "app/TradeApp.h"
#include "kit/app/Messenger.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/kernel/OS.h"
#include "kit/support/Locker.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/Scanner.h"
#include "tests/support/Timing.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WholeTill.h"
#include "ui/BarcodeFilter.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowSide.h"
#include "ui/QuorStackView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace {

using kit::HeadlessDisplay;
using Clock = std::chrono::steady_clock;

constexpr int kProducts = 6;
constexpr int32 kStartStock = 1000;
// At least 200 kills in under a minute in the plain build; a sanitizer build runs several times
// slower, and fewer kills keep it within the test's time limit.
constexpr int kKills = SanitizedBuild() ? 40 : 200;

std::string Barcode(int product)
{
  return "40" + std::to_string(10 + product);
}

std::vector<StoredProduct> Shop()
{
  std::vector<StoredProduct> shop;
  for (int p = 0; p < kProducts; ++p)
    shop.push_back({p + 1, "Ware " + std::to_string(p), Barcode(p), 0.5f + p, kStartStock});
  return shop;
}

// What one run of the child is to do.
struct RunPlan {
  uint32 seed;
  int32 firstTradeTime;
  int killAfterStatement = -1;  // of the first save long enough (BEGIN is 0); -1: killed from outside
};

// --- The child -----------------------------------------------------------------------------

std::atomic<uint32> gClock{0};

void Tell(int fd, const std::string& line)
{
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0)
      _exit(3);
    done += size_t(n);
  }
}

template <typename Fn>
auto WithWindow(MainWindow* window, Fn fn)
{
  window->Lock();
  auto result = fn(*window);
  window->Unlock();
  return result;
}

// Runs in the child and never returns.
[[noreturn]] void RunChild(const std::string& directory, const RunPlan& plan, int out)
{
  HeadlessDisplay::Start(1024, 768);
  gClock = uint32(plan.firstTradeTime);
  kit::SetRealTimeClockForTesting([] { return gClock.load(); });

  std::atomic<int> saves{0};
  std::atomic<int> inSave{-1};  // statement number within the current save
  StartupOptions options;
  options.programDirectory = directory;
  if (plan.killAfterStatement >= 0) {
    options.statementHooks.after = [&, kill = plan.killAfterStatement](const char* sql, int) {
      if (std::strcmp(sql, "BEGIN IMMEDIATE") == 0) {
        saves++;
        inSave = 0;
      } else if (inSave >= 0) {
        inSave++;
      }
      if (inSave == kill)
        raise(SIGKILL);
      if (std::strcmp(sql, "COMMIT") == 0)
        inSave = -1;
    };
  }
  // The trace would only fill the pipe of nobody.
  if (freopen("/dev/null", "w", stdout) == nullptr)
    _exit(4);

  auto side = std::make_unique<MainWindowSide>();
  MainWindowSide* sidePointer = side.get();
  auto* app = new TradeApp(kAppSignature, std::move(side), std::move(options));
  MainWindow* window = sidePointer->Window();
  std::thread loop([app] { app->Run(); });
  if (!HeadlessDisplay::WaitForIdle(30000000))
    _exit(5);
  Tell(out, "ready");

  std::mt19937 random(plan.seed);
  Scanner scanner;
  auto idle = [] {
    if (!HeadlessDisplay::WaitForIdle(30000000))
      _exit(6);
  };
  for (int sale = 0;; ++sale) {
    const int32 tradeTime = plan.firstTradeTime + sale;
    gClock = uint32(tradeTime);

    // Now and then goods come in, stored as the product editor stores them.
    if (random() % 4 == 0) {
      const int product = int(random() % kProducts);
      const int32 amount = int32(1 + random() % 9);
      product_f changed;
      {
        BAutolock lock(app->Guard().Lock());
        changed = *app->FindProduct(Barcode(product).c_str());
      }
      changed.supplies += amount;
      BMessage request(SAVE_PRODUCT);
      changed.Archive(&request);
      Tell(out, "goods? " + std::to_string(product) + " " + std::to_string(amount));
      BMessage reply;
      BMessenger(app).SendMessage(&request, &reply);
      if (reply.what != PRODUCT_SAVED)
        _exit(7);
      Tell(out, "goods " + std::to_string(product) + " " + std::to_string(amount));
    }

    // A sale: a few products, each scanned once or more, or scanned once and its count typed.
    std::map<int, int> counts;
    std::vector<int> order;
    // A run that dies after a chosen statement sells three lines, so that its first save has
    // all eight statements.
    const int lines = plan.killAfterStatement >= 0 ? 3 : int(1 + random() % 2);
    std::vector<int> products;
    for (int p = 0; p < kProducts; ++p)
      products.push_back(p);
    std::shuffle(products.begin(), products.end(), random);
    for (int l = 0; l < lines; ++l) {
      const int product = products[size_t(l)];
      order.push_back(product);
      if (!scanner.Scan(Barcode(product)))
        _exit(8);
      // The line must be on display before a digit can set its count.
      if (!WaitUntil([&] { return WithWindow(window, [](MainWindow& w) { return w.SalesScreen().CurrentBasket().Address() != nullptr; }); }))
        _exit(9);
      idle();
      int count = 1;
      if (random() % 2 == 0) {
        count = int(2 + random() % 7);
        HeadlessDisplay::TypeText(std::to_string(count).c_str());
        // Typed digits go on once it is clear that they are no scan.
        idle();
        if (!WaitUntil([&] { return WithWindow(window, [](MainWindow& w) { return !w.Barcodes()->HoldsTyping(); }); }))
          _exit(9);
        idle();
      } else if (random() % 2 == 0) {
        if (!scanner.Scan(Barcode(product)))
          _exit(8);
        count = 2;
      }
      counts[product] = count;
    }
    if (plan.killAfterStatement < 0 && random() % 6 == 0) {
      HeadlessDisplay::PressKey(B_ESCAPE);  // abandoned: never stored
      idle();
      continue;
    }
    std::string content = std::to_string(tradeTime);
    for (int product : order)
      content += " " + Barcode(product) + "x" + std::to_string(counts[product]);
    Tell(out, "saving " + content);
    HeadlessDisplay::PressKey(B_SPACE);
    if (!WaitUntil([&] {
          return WithWindow(window, [](MainWindow& w) {
            return w.SalesScreen().SalePage() == WELCOME_VIEW &&
                   w.SalesScreen().StatusPage() == TRADE_SUCCESS_VIEW;
          });
        }))
      _exit(10);
    Tell(out, "confirmed " + content);
  }
}

// --- The parent ----------------------------------------------------------------------------

struct Ledger {
  std::map<int32, std::string> attempted;  // trade time -> lines, as typed
  std::map<int32, std::string> confirmed;
  std::map<int, int32> goods;              // confirmed goods received per product
  std::map<int, int32> pendingGoods;       // asked for in the run that was killed, not confirmed
  int confirmedSales = 0;
};

void Read(const std::string& text, Ledger& ledger)
{
  std::istringstream lines(text);
  std::string line;
  ledger.pendingGoods.clear();
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "saving" || kind == "confirmed") {
      int32 time = 0;
      words >> time;
      std::string rest;
      std::getline(words, rest);
      (kind == "saving" ? ledger.attempted : ledger.confirmed)[time] = rest;
      if (kind == "confirmed")
        ledger.confirmedSales++;
    } else if (kind == "goods?" || kind == "goods") {
      int product = 0;
      int32 amount = 0;
      words >> product >> amount;
      if (kind == "goods?") {
        ledger.pendingGoods[product] = amount;
      } else {
        ledger.goods[product] += amount;
        ledger.pendingGoods.erase(product);
      }
    }
  }
}

// What the child tells, up to and including the first line that starts with `word` (or all of
// it, should it end before).
std::string ReadUntil(int fd, const std::string& word)
{
  std::string text;
  char c;
  while (read(fd, &c, 1) == 1) {
    text += c;
    if (c == '\n' && (text.starts_with(word) || text.find("\n" + word) != std::string::npos))
      break;
  }
  return text;
}

std::string Drain(int fd)
{
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    text.append(buffer, size_t(n));
  }
  return text;
}

// Read with a connection that may write: after a kill in the middle of a save the rollback
// journal is hot, and the first connection to open the file rolls the save back, as the next
// start of the till would.
std::vector<std::vector<std::string>> Rows(const std::string& file, const std::string& sql)
{
  return QueryRows(file, sql, RowsAccess::ReadWrite);
}

std::string Value(const std::string& file, const std::string& sql)
{
  return QueryValue(file, sql, RowsAccess::ReadWrite);
}

// What the database holds now, checked against the ledger. Goods asked for and not confirmed
// were stored or not; the stock tells which, and from then on they count as that.
void Check(const std::string& db, Ledger& ledger, int run)
{
  SCOPED_TRACE("after run " + std::to_string(run));
  ASSERT_EQ(Value(db, "PRAGMA integrity_check"), "ok");

  std::map<int32, std::string> stored;
  for (const auto& row : Rows(db, "SELECT t.date, p.barcode, t.number FROM trades t JOIN products p ON "
                                       "p.id = t.productid ORDER BY t.date, t.id")) {
    ASSERT_EQ(row.size(), 3u) << row.front();
    stored[std::stoi(row[0])] += " " + row[1] + "x" + row[2];
  }
  for (const auto& [time, lines] : ledger.confirmed) {
    auto found = stored.find(time);
    ASSERT_NE(found, stored.end()) << "a confirmed sale is missing: " << time << lines;
    EXPECT_EQ(found->second, lines) << "a confirmed sale is not whole: " << time;
  }
  for (const auto& [time, lines] : stored) {
    auto typed = ledger.attempted.find(time);
    ASSERT_NE(typed, ledger.attempted.end()) << "a stored sale nobody typed: " << time << lines;
    EXPECT_EQ(lines, typed->second) << "a sale stored in part: " << time;
  }

  for (int p = 0; p < kProducts; ++p) {
    const int32 stock = std::stoi(Value(db, "SELECT supplies FROM products WHERE barcode='" + Barcode(p) + "'"));
    const std::string sold = Value(db, "SELECT coalesce(sum(t.number), 0) FROM trades t JOIN products p ON "
                                            "p.id = t.productid WHERE p.barcode='" + Barcode(p) + "'");
    const int32 received = ledger.goods.count(p) ? ledger.goods.at(p) : 0;
    const int32 pending = ledger.pendingGoods.count(p) ? ledger.pendingGoods.at(p) : 0;
    const int32 balance = stock + std::stoi(sold) - kStartStock - received;
    EXPECT_TRUE(balance == 0 || balance == pending)
      << "product " << p << ": stock " << stock << " + sold " << sold << " != " << kStartStock << " + " << received
      << (pending ? " (+ " + std::to_string(pending) + " maybe)" : std::string());
    if (pending != 0 && balance == pending)
      ledger.goods[p] += pending;
  }
  ledger.pendingGoods.clear();
}

TEST(CrashTest, AKillAtAnyMomentLosesNoConfirmedSale)
{
  WholeTillDirectory dir(Shop());
  const std::string db = dir.DatabaseFile();
  Ledger ledger;
  std::mt19937 random(20261221);
  const auto start = Clock::now();
  int kills = 0;
  int statementKills = 0;
  for (int run = 0; kills < kKills; ++run) {
    RunPlan plan;
    plan.seed = uint32(random());
    plan.firstTradeTime = 1300000000 + run * 1000;
    // A third of the runs die right after a chosen statement of a save (BEGIN is 0; a save of
    // three lines has eight statements), a third at a random moment after their first confirmed
    // sale, a third at a random moment from their start.
    if (run % 3 == 2)
      plan.killAfterStatement = int(random() % 8);
    const auto delay = std::chrono::microseconds(random() % 450000);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      RunChild(dir.Path(), plan, pipeFds[1]);
    }
    close(pipeFds[1]);
    int status = 0;
    bool reaped = false;
    std::string told;
    if (plan.killAfterStatement >= 0) {
      // It kills itself; should the save come very late, the kill from outside is the limit.
      const auto deadline = Clock::now() + std::chrono::seconds(60);
      while (!(reaped = waitpid(child, &status, WNOHANG) == child) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } else if (run % 3 == 1) {
      // Killed a random moment after its first confirmed sale, however long that took.
      told = ReadUntil(pipeFds[0], "confirmed");
      std::this_thread::sleep_for(delay / 2);
    } else {
      std::this_thread::sleep_for(delay);
    }
    if (!reaped) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    told += Drain(pipeFds[0]);
    close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child ended by itself, status " << status << ", after: " << told;
    kills++;
    if (plan.killAfterStatement >= 0 && told.find("saving") != std::string::npos)
      statementKills++;
    Read(told, ledger);
    Check(db, ledger, run);
    if (HasFatalFailure() || HasFailure())
      return;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%d kills (%d right after a statement of a save) in %.1f s; %d sales confirmed, %zu stored\n", kills,
              statementKills, seconds, ledger.confirmedSales,
              Rows(db, "SELECT DISTINCT date FROM trades").size());
  EXPECT_GT(ledger.confirmedSales, kKills / 5) << "the runs must get as far as storing sales";
  EXPECT_GT(statementKills, kKills / 5);
}

}  // namespace
