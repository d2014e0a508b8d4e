// Laying out a whole till's directory and driving it with key strokes on the headless display.

#include "tests/support/WholeTill.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <typeinfo>

#include "app/Stock.h"
#include "kit/app/Message.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/WaitUntil.h"
#include "ui/BarcodeFilter.h"
#include "ui/EditProductWindow.h"
#include "ui/MainView.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowSide.h"
#include "ui/ProductView.h"
#include "ui/QuorStackView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"
#include "ui/Timer.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;

namespace {

// The store's own quoting, so a world laid out here reads back as the till would have written it.
std::string Quoted(const std::string& text)
{
  return ::Quoted(BString(text.c_str())).String();
}

// The price goes into the SQL as a bare number with two decimals: 1.5 becomes 1.50 and 2 becomes
// 2.00.
std::string PrizeText(double prize)
{
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", prize);
  return buffer;
}

// The field's own kind decides which static_cast is valid. A missing field or one of another kind
// gives a marker text instead, so a row comparison fails readably rather than dereferencing null
// or casting wrongly.
std::string FieldText(const BRow* row, int32 index)
{
  const BField* field = row->GetField(index);
  if (field == nullptr)
    return "<none>";
  if (field->FieldKind() == BField::Kind::kString)
    return static_cast<const BStringField*>(field)->String();
  if (field->FieldKind() == BField::Kind::kInteger)
    return std::to_string(static_cast<const BIntegerField*>(field)->Value());
  return "<other>";
}

}  // namespace

WholeTillDirectory::WholeTillDirectory(const std::vector<StoredProduct>& products, BesideProgram files)
{
  if (files.pictures)
    fs::create_directory_symlink(SourceDataDir() + "/pictures", fDir.File("pictures"));
  if (files.klack)
    fs::create_symlink(SourceDataDir() + "/klack", fDir.File("klack"));
  {
    // The store makes the schema; its trace is not wanted in the test's output.
    testing::internal::CaptureStdout();
    { Stock schema(BString(fDir.DatabaseFile().c_str())); }
    // The store is already destroyed here, by its own inner braces, so anything it prints while
    // closing is swallowed too, and the inserts below run only after it has gone.
    testing::internal::GetCapturedStdout();
  }
  for (const StoredProduct& p : products) {
    // Texts pass through Quoted and numbers go in bare, in the order of the column list. A valid
    // product with prize 1.5, supplies 10 and the default date ends in 1.50,10,1,1200000000.
    std::string sql = "INSERT INTO products (id, name, barcode, comment, prize, supplies, valid, insertdate) VALUES (" +
                      std::to_string(p.id) + "," + Quoted(p.name) + "," + Quoted(p.barcode) + "," +
                      Quoted(p.comment) + "," + PrizeText(p.prize) + "," + std::to_string(p.supplies) + "," +
                      (p.valid ? "1" : "0") + "," + std::to_string(p.insertdate) + ")";
    // A failed insert reports its whole statement, and the products after it are still tried.
    EXPECT_TRUE(ExecSql(fDir.DatabaseFile(), sql)) << sql;
  }
}

// Delegates to the constructor below with options built on the spot. Without recentTrades, the
// default in StartupOptions stays in force.
WholeTill::WholeTill(const std::string& programDirectory, std::chrono::milliseconds limit,
                     std::optional<int32> recentTrades)
  : WholeTill(
      [&] {
        StartupOptions options;
        options.programDirectory = programDirectory;
        if (recentTrades)
          options.recentTrades = *recentTrades;
        return options;
      }(),
      limit)
{
}

// The watchdog is the first member, so it is started before the application is built and destroyed
// after everything else: its limit covers start-up, the test and the shutdown together. The
// default of 90 s is stretched to 110 s, since four times 90 s exceeds the ceiling.
WholeTill::WholeTill(StartupOptions options, std::chrono::milliseconds limit) : fWatchdog(limit, "the whole till")
{
  // Remembered before the application exists, so that the destructor can go back. If getcwd fails
  // the text stays empty and the destructor leaves the directory as it is.
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr)
    fWorkingDirectory = cwd;
  auto side = std::make_unique<MainWindowSide>();
  // The plain pointer has to be taken before the move below hands ownership to the application.
  fSide = side.get();
  fApp = std::make_unique<TradeApp>(kAppSignature, std::move(side), std::move(options));
  fWindow = fSide->Window();
  // Both timers get clocks moved by hand before the application's loop starts, so real time does
  // not run them out during a test.
  fWindow->TradeTimer()->SetClock(fTimerClock.Clock());
  fWindow->SaveNoticeTimer()->SetClock(fNoticeClock.Clock());
  fLoop = std::thread([this] {
    fApp->Run();
    // Set only once Run() has returned. The destructor, WithWindow and WaitForEnd rely on this
    // flag to know that the loop is over.
    fEnded = true;
  });
  // Waiting for idle counts only loops that run: until the application's has started, a request
  // in its queue would go unseen.
  EXPECT_TRUE(WaitUntil([this] { return fApp->IsRunning() || fEnded.load(); }, std::chrono::seconds(60)))
    << "the application's loop did not start";
  Idle();
}

WholeTill::~WholeTill()
{
  // A till that has ended by itself needs no request to quit, but its thread must be joined either
  // way.
  if (!fEnded.load())
    fApp->PostMessage(B_QUIT_REQUESTED);
  fLoop.join();
  // Only after the join, because the loop's thread uses the application. Left to member order, the
  // application would be destroyed after the two timer clocks, which are declared below it.
  fApp.reset();
  if (!fWorkingDirectory.empty() && chdir(fWorkingDirectory.c_str()) != 0) {
    // The next test sets its own working directory anyway.
  }
}

// A failed ASSERT returns from this method alone: the failure is recorded, but the caller carries
// on.
void WholeTill::Idle()
{
  // A message handled in one looper often posts to another; idle twice in a row is settled.
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle(10000000)) << "the till did not become idle";
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle(10000000)) << "the till did not become idle";
}

void WholeTill::Scan(const std::string& barcode)
{
  ASSERT_TRUE(fScanner.Scan(barcode)) << "the till did not become idle";
  Idle();
}

void WholeTill::Press(uint8 byte)
{
  HeadlessDisplay::PressKey(byte);
  Idle();
}

// Characters typed on the main window are held back for a moment, until it is clear that they
// are no scan; the till has handled them once they have gone on.
void WholeTill::Type(const std::string& text)
{
  HeadlessDisplay::TypeText(text.c_str());
  Idle();  // the window has seen the keys
  // Each poll takes the window's lock just for the look, leaving the window free to handle
  // messages in between. If the till has ended, WithWindow fails without running the lambda, so
  // holds stays false and the wait stops at once instead of lasting 30 s.
  ASSERT_TRUE(WaitUntil([&] {
    bool holds = false;
    WithWindow([&](MainWindow& window) { holds = window.Barcodes()->HoldsTyping(); });
    return !holds;
  })) << "typed keys held back";
  // The keys let go by the filter still have to be handled.
  Idle();
}

void WholeTill::Function(int32 number)
{
  HeadlessDisplay::FunctionKey(number);
  Idle();
}

// When the till has ended, fn is not called and the window is not touched, so the readers below
// return their starting values. fn must not wait for idle, since the window's thread needs this
// lock to handle its messages.
void WholeTill::WithWindow(const std::function<void(MainWindow&)>& fn)
{
  ASSERT_FALSE(fEnded.load()) << "the till has ended";
  fWindow->Lock();
  fn(*fWindow);
  fWindow->Unlock();
}

// The search goes from front to back, so with several editors open the frontmost one is returned.
EditProductWindow* WholeTill::ShownEditor() const
{
  for (BWindow* window : HeadlessDisplay::WindowsFrontToBack())
    if (auto* editor = dynamic_cast<EditProductWindow*>(window))
      return editor;
  return nullptr;
}

void WholeTill::WithEditor(const std::function<void(EditProductWindow&)>& fn)
{
  EditProductWindow* editor = ShownEditor();
  ASSERT_NE(editor, nullptr) << "no product editor is shown";
  editor->Lock();
  fn(*editor);
  editor->Unlock();
}

std::vector<BWindow*> WholeTill::OtherWindows() const
{
  std::vector<BWindow*> others;
  for (BWindow* window : HeadlessDisplay::WindowsFrontToBack())
    if (window != fWindow)
      others.push_back(window);
  return others;
}

// A result of -1 means that the window could not be read.
int32 WholeTill::Page()
{
  int32 page = -1;
  WithWindow([&](MainWindow& w) { page = w.ViewStack()->CurrentView(); });
  return page;
}

int32 WholeTill::SellPage()
{
  int32 page = -1;
  WithWindow([&](MainWindow& w) { page = w.SalesScreen().SalePage(); });
  return page;
}

// The thread's id is read before the clock moves. Waiting for that thread to finish ensures that
// what it delivers has been sent before Idle looks; otherwise Idle could find the till quiet too
// early. A negative id means there is no timer thread to wait for.
void WholeTill::StatusTimeOver()
{
  thread_id last = -1;
  WithWindow([&](MainWindow& w) { last = w.TradeTimer()->LastThread(); });
  fTimerClock.Advance(kTimerTime);
  if (last >= 0) {
    status_t result;
    wait_for_thread(last, &result);
  }
  Idle();
}

int32 WholeTill::StatusPage()
{
  int32 page = -1;
  WithWindow([&](MainWindow& w) { page = w.SalesScreen().StatusPage(); });
  return page;
}

// The cells are copied to strings while the lock is held, so the result stays valid when the list
// changes later.
std::vector<std::vector<std::string>> WholeTill::SaleRows()
{
  std::vector<std::vector<std::string>> rows;
  WithWindow([&](MainWindow& w) {
    SellListView* list = w.SalesScreen().SaleList();
    for (int32 i = 0; i < list->CountRows(); ++i) {
      BRow* row = list->RowAt(i);
      rows.push_back({FieldText(row, sale_list::NUMBER_COLUMN), FieldText(row, sale_list::NAME_COLUMN),
                      FieldText(row, sale_list::PRIZE_COLUMN), FieldText(row, sale_list::SUM_COLUMN)});
    }
  });
  return rows;
}

std::string WholeTill::SumText()
{
  std::string text;
  WithWindow([&](MainWindow& w) { text = w.SalesScreen().SumText(); });
  return text;
}

std::string WholeTill::DateText()
{
  std::string text;
  WithWindow([&](MainWindow& w) { text = w.SalesScreen().DateText(); });
  return text;
}

std::vector<std::vector<std::string>> WholeTill::ProductRows()
{
  std::vector<std::vector<std::string>> rows;
  WithWindow([&](MainWindow& w) {
    BColumnListView* list = w.Products()->Table();
    for (int32 i = 0; i < list->CountRows(); ++i) {
      BRow* row = list->RowAt(i);
      rows.push_back({FieldText(row, product_table::NAME_COLUMN), FieldText(row, product_table::PRIZE_COLUMN),
                      FieldText(row, product_table::SUPPLIES_COLUMN)});
    }
  });
  return rows;
}

int32 WholeTill::MenuSelection()
{
  // Starts at -2 because -1 is what a list view reports when nothing is selected; the two cases
  // stay distinguishable.
  int32 index = -2;
  WithWindow([&](MainWindow& w) { index = w.MainMenu()->listView->CurrentSelection(); });
  return index;
}

// Only watches the flag and does not ask the till to quit; joining the thread is left to the
// destructor.
bool WholeTill::WaitForEnd(std::chrono::milliseconds timeout)
{
  return WaitUntil([this] { return fEnded.load(); }, timeout);
}

// Writes the view first and then its children, each level indented by two more spaces, so depth 2
// starts with four. It takes no lock itself: for a view in a running window the caller should hold
// that window's lock. The class name is the dynamic type's, in the form the compiler gives it.
std::string DescribeTree(const BView* view, int depth)
{
  std::ostringstream out;
  BRect f = view->Frame();
  out << std::string(size_t(depth) * 2, ' ') << typeid(*view).name() << " \"" << (view->Name() ? view->Name() : "")
      << "\" (" << f.left << ", " << f.top << ", " << f.right << ", " << f.bottom << ")";
  if (auto* s = dynamic_cast<const BStringView*>(view))
    out << " text \"" << s->Text() << "\"";
  if (view->IsHidden())
    out << " hidden";
  out << "\n";
  for (int32 i = 0; i < view->CountChildren(); ++i)
    out << DescribeTree(view->ChildAt(i), depth + 1);
  return out.str();
}
