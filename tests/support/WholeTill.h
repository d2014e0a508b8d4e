// WholeTill: the whole till with its real windows on the headless display, driven by key strokes.

#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/TradeApp.h"
#include "kit/support/SupportDefs.h"
#include "tests/support/ManualTimerClock.h"
#include "tests/support/Scanner.h"
#include "tests/support/SourceDataDir.h"
#include "tests/support/TestClock.h"
#include "tests/support/TillHarness.h"
#include "tests/support/Watchdog.h"

class BView;
class BWindow;
class EditProductWindow;
class MainWindow;
class MainWindowSide;

// Which of the files that lie beside the program a test's program directory gets.
struct BesideProgram {
  bool pictures = true;
  bool klack = true;
};

// A product as the store keeps it, for laying out a database before the till starts.
struct StoredProduct {
  int32 id;
  std::string name;
  std::string barcode;
  double prize;  // written with two decimals, as the store writes a price
  int32 supplies;
  bool valid = true;
  std::string comment = "";
  int64 insertdate = 1200000000;
};

// A program directory for the whole program: ConfigApp/Ladora.cfg with shutdownOnExit "0",
// pictures/ and klack linked from the source tree, and the database with the given products.
class WholeTillDirectory {
public:
  explicit WholeTillDirectory(const std::vector<StoredProduct>& products = {}, BesideProgram files = {});

  const TillDirectory& Dir() const { return fDir; }
  const std::string& Path() const { return fDir.Path(); }
  std::string DatabaseFile() const { return fDir.DatabaseFile(); }
  void SetSetting(const std::string& name, const std::string& value) const { fDir.SetSetting(name, value); }

private:
  TillDirectory fDir;
};

// The whole till: TradeApp with the real window side on the headless display (which the test
// starts), its message loop in a thread of its own, under a watchdog. Input goes in only as key
// strokes, the way the scanner and the keyboard make them.
class WholeTill {
public:
  // recentTrades: how much of the stored history start-up reads (StartupOptions), when given.
  explicit WholeTill(const std::string& programDirectory, std::chrono::milliseconds limit = std::chrono::seconds(90),
                     std::optional<int32> recentTrades = std::nullopt);
  // With start-up options of the test's own (they name the program directory).
  explicit WholeTill(StartupOptions options, std::chrono::milliseconds limit = std::chrono::seconds(90));
  ~WholeTill();
  WholeTill(const WholeTill&) = delete;
  WholeTill& operator=(const WholeTill&) = delete;

  TradeApp& App() { return *fApp; }
  MainWindow* Window() const { return fWindow; }
  // The clock of the notice that a save waits: it moves only when a test says so.
  ManualTimerClock& NoticeClock() { return fNoticeClock; }

  // Every looper idle and every window drawn; fails the test on time-out.
  void Idle();

  // The scanner: framing key, the characters (a tab as the Tab key), framing key; then waits
  // until idle.
  void Scan(const std::string& barcode);
  // The keyboard: one key by its platform byte (B_ESCAPE, B_SPACE, B_BACKSPACE, ...), or text.
  void Press(uint8 byte);
  void Type(const std::string& text);
  void Function(int32 number);

  // Runs fn with the main window locked (to read its views).
  void WithWindow(const std::function<void(MainWindow&)>& fn);
  // Runs fn with the shown product editor locked; fails the test when none is shown.
  void WithEditor(const std::function<void(EditProductWindow&)>& fn);
  EditProductWindow* ShownEditor() const;
  // The shown windows other than the main window.
  std::vector<BWindow*> OtherWindows() const;

  // --- What the screens show, read under the window's lock ---
  int32 Page();        // viewStack: STACK_PRODUCT_VIEW, STACK_SELL_VIEW, STACK_MAIN_VIEW
  int32 SellPage();    // sellStack: WELCOME_VIEW or SELL_VIEW
  int32 StatusPage();  // statusStack
  // The status message's five seconds pass: every status timer started so far delivers.
  void StatusTimeOver();
  // The sale list: count, product, price, line sum per row, top to bottom.
  std::vector<std::vector<std::string>> SaleRows();
  std::string SumText();
  std::string DateText();
  // The product table: name, price and stock per row, top to bottom.
  std::vector<std::vector<std::string>> ProductRows();
  // The main menu list's selected index.
  int32 MenuSelection();

  // Waits until Run() has returned by itself; false on time-out.
  bool WaitForEnd(std::chrono::milliseconds timeout);
  bool Ended() const { return fEnded.load(); }

private:
  Watchdog fWatchdog;
  MainWindowSide* fSide = nullptr;  // owned by the application object
  MainWindow* fWindow = nullptr;
  std::unique_ptr<TradeApp> fApp;
  std::atomic<bool> fEnded{false};
  std::thread fLoop;
  Scanner fScanner;
  ManualTimerClock fTimerClock;
  ManualTimerClock fNoticeClock;  // the save notice's; public through NoticeClock()
  std::string fWorkingDirectory;
};

// Text of a view tree, for failure messages: class, name, frame and text of every view.
std::string DescribeTree(const BView* view, int depth = 0);
