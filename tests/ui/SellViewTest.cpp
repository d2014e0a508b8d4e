// Tests of the sales screen: its pages and texts, baskets and their lines, paging and saving.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/Config.h"
#include "app/Constants.h"
#include "app/RecordGuard.h"
#include "app/Records.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/StringView.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "tests/support/Price.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/SourceDataDir.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestClock.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/BitmapView.h"
#include "ui/Layout.h"
#include "ui/QuorStackView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kit::HeadlessDisplay;

namespace {

// Runs a SellView in a window on a headless display and checks what the sales screen shows and
// what it sends to the application. A test fills the fixture's records with products, baskets and
// lines, calls the view while holding the window's lock through Locked, and reads back the rows,
// title, total and colours. Baskets and lines go to the view as a RecordRef, an address with a
// serial, so a record that is no longer held can be told apart. The clock is fixed, which makes
// the titles of new baskets predictable, and tests move it on to see whether a title was written
// again.
constexpr uint32 kClock = 1200000000;  // 10.1.2008 22:20 in the test clock's zone

fs::path PicturesDir()
{
  return fs::path(SourceDataDir()) / "pictures";
}

// A sales screen filling an 800 × 600 headless screen, with be_app recording what it gets. The
// working directory is a fresh one that holds the shipped pictures (or none, on request).
class SellViewTest : public ::testing::Test {
protected:
  // SetUp hands this to Start, so a derived fixture can choose a directory without pictures before
  // the window and the view exist.
  enum class Pictures { kShipped, kMissing };

  void SetUp() override { Start(Pictures::kShipped); }

  // The order matters here: the pictures are in the working directory before the view is built,
  // and the application runs before there is a window that could send to it. The final wait lets
  // tests begin after the first drawing. A failure there is fatal, so gtest skips the test body
  // but still calls TearDown.
  void Start(Pictures pictures)
  {
    // Copying a directory without options takes the files directly in it and leaves out its
    // subdirectories, so a picture placed deeper would not reach the test.
    if (pictures == Pictures::kShipped)
      fs::copy(PicturesDir(), fs::path(dir.MakeDir("pictures")));
    app.Start();

    settings.welcomeString1 = "Guten Tag";
    settings.welcomeString2 = "im Laden";
    // BRect edges are inclusive: 0 to 799 and 0 to 599 cover the 800 × 600 pixels of the display.
    // The border look without decoration leaves the whole area to the view.
    window = new BWindow(BRect(0, 0, 799, 599), "till", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    view = new SellView(window->Bounds(), settings, records.guard);
    // The view gets the address of the list, not its contents, so baskets that a test adds later
    // are found when paging.
    view->SetBasketsList(&records.baskets);
    window->AddChild(view);
    window->Show();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  // The window pointer is still null if Start failed before creating it. Quit needs the window
  // locked, and it takes the view along, so the view is not deleted here. The records and the
  // display are members and are destroyed after this method, when the window no longer uses them.
  void TearDown() override
  {
    if (window) {
      window->Lock();
      window->Quit();
    }
    app.Stop();
  }

  // Runs fn with the window locked and passes on its result. The leading :: is needed because this
  // member hides the free function of the same name. An ASSERT inside fn leaves just the lambda,
  // so the test goes on after the call.
  template <typename Fn>
  auto Locked(Fn fn)
  {
    return ::Locked(window, fn);
  }

  std::vector<std::vector<std::string>> RowTexts()
  {
    return Locked([&] {
      std::vector<std::vector<std::string>> rows;
      for (int32 i = 0; BRow* row = view->SaleList()->RowAt(i); ++i) {
        std::vector<std::string> texts;
        for (int32 column = 0; column < 4; ++column) {
          auto* field = static_cast<BStringField*>(row->GetField(column));
          texts.push_back(field ? field->String() : "<none>");
        }
        rows.push_back(texts);
      }
      return rows;
    });
  }

  // Whether the screen takes the focus before a sale is shown, as "Verkauf" gives it.
  enum class Focused { kNo, kYes };

  // An unstored sale of count apples (2.50 each) with the trade time 4242, shown on the sale page.
  basket_f* ShowAppleSale(uint32 count, Focused focused = Focused::kNo)
  {
    product_f* apple = records.Product("Apfel", 2.5f);
    basket_f* basket = records.Basket(4242, BasketSaved::kNo);
    records.Line(basket, apple, count);
    Locked([&] {
      // The sale page is selected before the focus is given, because the list takes digits when it
      // is visible and gets nothing while its page is hidden. The basket is shown last, so its row
      // is made on the visible page.
      SaleStack()->SelectView(SELL_VIEW);
      if (focused == Focused::kYes)
        view->MakeFocus(true);
      view->ShowBasket(RecordRef<basket_f>(basket, basket->serial));
    });
    return basket;
  }

  // These readers copy the text while the lock is held, since the pointer from the view refers to
  // text that the next basket replaces.
  std::string Date() { return Locked([&] { return std::string(view->DateText()); }); }
  std::string Sum() { return Locked([&] { return std::string(view->SumText()); }); }
  rgb_color ListColor() { return Locked([&] { return view->SaleList()->Color(B_COLOR_BACKGROUND); }); }
  // The screen's two stacks, as its layout tests look at them.
  QuorStackView* SaleStack() const { return dynamic_cast<QuorStackView*>(view->FindView("sell stack")); }
  QuorStackView* StatusStack() const { return dynamic_cast<QuorStackView*>(view->FindView("status stack")); }
  // Gives an address to compare with, or null when the screen shows a new basket that has no
  // record yet.
  basket_f* Current() { return view->CurrentBasket().Address(); }
  // Null means that the list has no focus row, as with a basket whose lines are all removed.
  trade_info* FocusLine()
  {
    return Locked([&] {
      auto* row = static_cast<TradeRow*>(view->SaleList()->FocusRow());
      return row ? row->line.Address() : nullptr;
    });
  }

  // Local date and time as the title shows it, through mktime in the test zone.
  static int32 LocalTime(int year, int month, int day, int hour, int minute)
  {
    // Struct tm counts years from 1900 and months from 0, so 5.3.2006 becomes year 106 and month
    // 2. The seconds stay 0 through the initialiser. With tm_isdst at -1, mktime works out itself
    // whether summer time applies; a fixed 0 would shift summer dates by an hour.
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    return int32(mktime(&local));
  }

  // Messages with this code that reached the application once everything is idle, waiting up
  // to 10 s for at least `atLeast` of them.
  std::vector<BMessage> Posted(uint32 what, size_t atLeast = 0)
  {
    // Waiting for idle first lets work already under way finish, so a call with atLeast 0 can show
    // that nothing was sent. The log keeps earlier messages: a second request of the same kind is
    // awaited with atLeast 2 and found at index 1.
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
    return sent->WaitForCode(what, atLeast, std::chrono::seconds(10));
  }

  // Members are built in this order and destroyed in reverse. The display therefore comes first,
  // the temporary directory before the object that makes it the working directory, and the message
  // log before the application that records into it.
  kit::HeadlessDisplayScope display{800, 600};
  // The limit has to stay above the waits inside a test: Posted alone may take 10 s, and one test
  // calls it twice with a message to wait for.
  Watchdog watchdog{std::chrono::seconds(30), "sales screen test"};
  TempDir dir;
  WorkingDirectory workingDirectory{dir.Path()};
  TestClock clock{kClock};
  HeldRecords records;  // outlives the window
  std::shared_ptr<MessageLog> sent = std::make_shared<MessageLog>();
  RecordingApplication app{"application/x-vnd.ladora-sellview-test", sent};
  config settings;
  BWindow* window = nullptr;  // quits itself
  SellView* view = nullptr;   // belongs to the window
};

// Returns the first child of a status page, or null if that child is not a text view. The layout
// itself must not be null.
BStringView* TextOf(BView* layout)
{
  return dynamic_cast<BStringView*>(layout->ChildAt(0));
}

// Covers the state before any basket was shown. The date and total still hold their starting
// texts, " date" and "0"; a total worked out for lines has two decimals, as in "12.50".
TEST_F(SellViewTest, AFreshScreenGreetsWithTheScanPrompt)
{
  Locked([&] {
    EXPECT_EQ(SaleStack()->CurrentView(), WELCOME_VIEW);
    EXPECT_EQ(StatusStack()->CurrentView(), STATUS_VIEW);
    EXPECT_EQ(view->CurrentBasket().Address(), nullptr);
    EXPECT_EQ(view->SaleList()->CountRows(), 0);
    EXPECT_STREQ(view->DateText(), " date");
    EXPECT_STREQ(view->SumText(), "0");
    EXPECT_TRUE(SameColor(view->SaleList()->Color(B_COLOR_BACKGROUND), kModifiedColor));

    BView* welcome = SaleStack()->ChildAt(WELCOME_VIEW);
    ASSERT_NE(welcome, nullptr);
    EXPECT_FALSE(welcome->IsHidden());
    EXPECT_TRUE(SaleStack()->ChildAt(SELL_VIEW)->IsHidden());
    ASSERT_EQ(welcome->CountChildren(), 4);
    auto* line1 = dynamic_cast<BStringView*>(welcome->ChildAt(0));
    auto* line2 = dynamic_cast<BStringView*>(welcome->ChildAt(1));
    ASSERT_TRUE(line1 && line2);
    EXPECT_STREQ(line1->Text(), "Guten Tag");
    EXPECT_STREQ(line2->Text(), "im Laden");

    const char* texts[] = {"Bitte Produkt einscannen.", "Vielen Dank fuer Ihren Kauf.", "Handel wurde abgebrochen."};
    // The page number is also the index of the child in the stack, so texts must stand in page
    // order. The page that is current is the one not hidden.
    for (int32 page = 0; page < 3; ++page) {
      BStringView* text = TextOf(StatusStack()->ChildAt(page));
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text->Text(), texts[page]);
      EXPECT_EQ(text->IsHidden(), page != STATUS_VIEW) << page;
    }

    BView* arrows = welcome->FindView("pictureH");
    ASSERT_NE(arrows, nullptr);
    ASSERT_EQ(arrows->CountChildren(), 2);
    for (int32 i = 0; i < 2; ++i) {
      auto* picture = dynamic_cast<BitmapView*>(arrows->ChildAt(i));
      ASSERT_NE(picture, nullptr);
      EXPECT_TRUE(picture->HasPicture());
      EXPECT_FALSE(picture->IsHidden());
    }
  });

  // The left arrow stands in the left part of the picture row and is drawn.
  const BRect left = Locked([&] {
    BView* arrows = SaleStack()->ChildAt(WELCOME_VIEW)->FindView("pictureH");
    return HeadlessDisplay::ViewFrame(arrows->ChildAt(0));
  });
  // The display is 800 pixels wide, so a right edge below 400 puts the arrow in the left half.
  EXPECT_LT(left.right, 400);
  // The border colour is the background here, so a single pixel of another colour shows that the
  // picture was drawn and not just loaded.
  EXPECT_GT(HeadlessDisplay::CountPixelsNot(left, kBorderColor), 0);
}

TEST_F(SellViewTest, TextsFontsAndColoursOfBothPages)
{
  Locked([&] {
    // One font object serves for the checks; GetFont overwrites it, so each size check must follow
    // directly on its own GetFont.
    BFont font;
    BStringView* prompt = TextOf(StatusStack()->ChildAt(STATUS_VIEW));
    BStringView* success = TextOf(StatusStack()->ChildAt(TRADE_SUCCESS_VIEW));
    BStringView* abort = TextOf(StatusStack()->ChildAt(TRADE_ABORT_VIEW));
    prompt->GetFont(&font);
    EXPECT_EQ(font.Size(), FONT_SIZE);
    success->GetFont(&font);
    EXPECT_EQ(font.Size(), FONT_SIZE_BIG);
    EXPECT_TRUE(SameColor(success->HighColor(), kTradeSuccessColor));
    abort->GetFont(&font);
    EXPECT_EQ(font.Size(), FONT_SIZE_BIG);
    EXPECT_TRUE(SameColor(abort->HighColor(), kTradeAbortColor));

    BView* sale = SaleStack()->ChildAt(SELL_VIEW);
    BView* title = sale->FindView("LayoutH");
    ASSERT_NE(title, nullptr);
    auto* intro = dynamic_cast<BStringView*>(title->ChildAt(0));
    auto* date = dynamic_cast<BStringView*>(title->ChildAt(1));
    ASSERT_TRUE(intro && date);
    EXPECT_STREQ(intro->Text(), "Verkauf vom ");
    EXPECT_EQ(intro->Alignment(), B_ALIGN_LEFT);
    EXPECT_EQ(date->Alignment(), B_ALIGN_RIGHT);
    date->GetFont(&font);
    EXPECT_EQ(font.Size(), FONT_SIZE);

    BView* sumRow = sale->FindView("sumLayoutH");
    ASSERT_NE(sumRow, nullptr);
    auto* label = dynamic_cast<BStringView*>(sumRow->ChildAt(0));
    auto* value = dynamic_cast<BStringView*>(sumRow->ChildAt(1));
    ASSERT_TRUE(label && value);
    EXPECT_STREQ(label->Text(), "Summe = ");
    value->GetFont(&font);
    EXPECT_EQ(font.Size(), FONT_SIZE_BIG);
    EXPECT_EQ(value->Alignment(), B_ALIGN_RIGHT);
    EXPECT_GE(value->Frame().left, label->Frame().right) << "the total stands right of its label";

    EXPECT_EQ(view->SaleList()->ListFont().Size(), FONT_SIZE);
    EXPECT_TRUE(SameColor(view->SaleList()->Color(B_COLOR_SELECTION), kBorderColor));
    EXPECT_EQ(view->SaleList()->SelectionMode(), B_SINGLE_SELECTION_LIST);
    EXPECT_FALSE(view->SaleList()->SortingEnabled());
    EXPECT_TRUE(SameColor(view->ViewColor(), kBorderColor));
  });
}

TEST_F(SellViewTest, PagesAreLaidOutByTheirWeights)
{
  Locked([&] {
    // The window's bounds are (0, 0, 799, 599); the pages stand inside a border of 20,
    // 759 wide and 559 high.
    EXPECT_EQ(SaleStack()->Frame(), BRect(20, 20, 779, 579));
    // Welcome page: weights 20, 20, 40, 10.
    const BRect status = StatusStack()->Frame();
    // The weights add up to 90. The two rows above take 20 + 20, so the status row starts at 40/90
    // of 559, about 248.4, and its own weight of 40 gives it the same height. Frames are relative
    // to the parent, so the border of 20 does not appear.
    EXPECT_FLOAT_EQ(status.top, 559.0f * 40 / 90);
    EXPECT_FLOAT_EQ(status.Height(), 559.0f * 40 / 90);
    EXPECT_FLOAT_EQ(status.Width(), 759);
    // Sale page: weights 7, 70, 13, 10.
    const BRect list = view->SaleList()->Frame();
    // The weights add up to 100 here: the title row takes 7/100 of 559, about 39.1, and the list
    // the next 70/100, about 391.3.
    EXPECT_FLOAT_EQ(list.top, 559.0f * 7 / 100);
    EXPECT_FLOAT_EQ(list.Height(), 559.0f * 70 / 100);
    EXPECT_FLOAT_EQ(list.Width(), 759);

    struct Column {
      const char* title;
      float width;
      uint32 truncation;
      int32 logical;
    };
    // The shares 0.15, 0.55, 0.15 and 0.15 make up the full width, but cut to whole pixels they
    // come to 113 + 417 + 113 + 113 = 756 of 759. The expected widths are therefore the cut
    // values, not the products.
    const Column columns[] = {
      // The kit keeps whole pixels: 759 × 0.15 = 113.85, 759 × 0.55 = 417.45.
      {"Anzahl", 113, B_TRUNCATE_MIDDLE, sale_list::NUMBER_COLUMN},
      {"Produkt", 417, B_TRUNCATE_END, sale_list::NAME_COLUMN},
      {"Preis", 113, B_TRUNCATE_BEGINNING, sale_list::PRIZE_COLUMN},
      {"Summe", 113, B_TRUNCATE_BEGINNING, sale_list::SUM_COLUMN},
    };
    ASSERT_EQ(view->SaleList()->CountColumns(), 4);
    for (int32 i = 0; i < 4; ++i) {
      auto* column = dynamic_cast<BStringColumn*>(view->SaleList()->ColumnAt(i));
      ASSERT_NE(column, nullptr) << i;
      EXPECT_STREQ(column->Title(), columns[i].title);
      EXPECT_FLOAT_EQ(column->Width(), columns[i].width) << columns[i].title;
      EXPECT_EQ(column->MinWidth(), 10);
      EXPECT_EQ(column->MaxWidth(), 759);
      EXPECT_EQ(column->Truncation(), columns[i].truncation) << columns[i].title;
      EXPECT_EQ(column->Alignment(), B_ALIGN_LEFT);
      EXPECT_EQ(column->LogicalFieldNum(), columns[i].logical);
    }
  });
}

// The row sums are 3 × 2.50 and 2 × 2.50, which give the total of 12.50. Both products cost the
// same, so the rows differ by count and name.
TEST_F(SellViewTest, ABasketShowsItsLinesAndTotal)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 2.5f);
  basket_f* basket = records.Basket(LocalTime(2006, 3, 5, 9, 7), BasketSaved::kNo);
  trade_info* first = records.Line(basket, apple, 3);
  trade_info* second = records.Line(basket, bread, 2);

  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });

  const std::vector<std::vector<std::string>> expected = {{"3", "Apfel", "2.50", "7.50"},
                                                          {"2", "Brot", "2.50", "5.00"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "12.50");
  EXPECT_EQ(Date(), "5.3.2006 9:07");
  EXPECT_EQ(Current(), basket);
  EXPECT_EQ(FocusLine(), second) << "the last line shown is the focus row";
  EXPECT_NE(FocusLine(), first);
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor));
  Locked([&] { EXPECT_TRUE(view->SaleList()->FocusRow()->IsSelected()); });

  // The list takes its colour from this flag when the basket is shown, so the basket has to be
  // shown again for the change to appear.
  basket->saved = true;
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });
  EXPECT_EQ(RowTexts().size(), 2u) << "showing a basket again starts from an empty list";
  EXPECT_TRUE(SameColor(ListColor(), kSavedColor));
}

TEST_F(SellViewTest, RemovedLinesAreLeftOut)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 1.25f);
  // A basket with nothing but removed lines still becomes the current one, with no rows, no focus
  // row and a total of "0".
  basket_f* allRemoved = records.Basket(1000, BasketSaved::kNo);
  records.Line(allRemoved, apple, 2, TRADE_STATE_REMOVE);
  records.Line(allRemoved, bread, 1, TRADE_STATE_REMOVE);
  basket_f* mixed = records.Basket(2000, BasketSaved::kNo);
  trade_info* kept = records.Line(mixed, apple, 1, TRADE_STATE_UPDATE);
  // The removed bread would add 4 × 1.25 = 5.00; the expected total of 2.50 shows that it counts
  // neither as a row nor in the sum.
  records.Line(mixed, bread, 4, TRADE_STATE_REMOVE);

  Locked([&] { view->ShowBasket(RecordRef<basket_f>(allRemoved, allRemoved->serial)); });
  EXPECT_TRUE(RowTexts().empty());
  EXPECT_EQ(Sum(), "0");
  EXPECT_EQ(FocusLine(), nullptr);
  EXPECT_EQ(Current(), allRemoved);

  Locked([&] { view->ShowBasket(RecordRef<basket_f>(mixed, mixed->serial)); });
  const std::vector<std::vector<std::string>> expected = {{"1", "Apfel", "2.50", "2.50"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "2.50");
  EXPECT_EQ(FocusLine(), kept);
}

// One time of day on 5.3.2006 and the title expected for it.
struct TitleCase {
  int hour;
  int minute;
  const char* title;
};

// Googletest finds this by argument lookup, so it must stay in the namespace of TitleCase.
// Failures then print the title instead of the raw bytes of the struct.
void PrintTo(const TitleCase& c, std::ostream* os)
{
  *os << c.title;
}

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class SellViewTitleTest : public SellViewTest, public ::testing::WithParamInterface<TitleCase> {};

// The hour stays as it is and the minute is padded: 9 and 7 give 9:07, 0 and 5 give 0:05. The case
// 14:30 shows the 24-hour clock, and 10:00 a minute of zero.
TEST_P(SellViewTitleTest, TitleIsDayMonthYearHourAndTwoDigitMinute)
{
  const TitleCase& c = GetParam();
  basket_f* basket = records.Basket(LocalTime(2006, 3, 5, c.hour, c.minute), BasketSaved::kNo);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });
  EXPECT_EQ(Date(), c.title);
}

INSTANTIATE_TEST_SUITE_P(Times, SellViewTitleTest,
                         ::testing::Values(TitleCase{9, 7, "5.3.2006 9:07"}, TitleCase{14, 30, "5.3.2006 14:30"},
                                           TitleCase{0, 5, "5.3.2006 0:05"}, TitleCase{10, 0, "5.3.2006 10:00"}),
                         [](const ::testing::TestParamInfo<TitleCase>& info) {
                           // Test names may hold letters, digits and underscores, so the title
                           // with its dots and colon cannot serve. The time 9:07 becomes at_9_7,
                           // and two cases with the same hour and minute would clash.
                           return "at_" + std::to_string(info.param.hour) + "_" + std::to_string(info.param.minute);
                         });

TEST_F(SellViewTest, TitleIsInLocalTime)
{
  // 8:07 UTC is 9:07 in winter and 10:07 in summer in the test zone.
  basket_f* winter = records.Basket(1141546020, BasketSaved::kNo);  // 2006-03-05 08:07 UTC
  // The times are given as fixed seconds, not through LocalTime: a conversion there and back would
  // cancel out and hide a wrong zone. Both are 8:07 UTC, so the titles differ by the hour of
  // summer time.
  basket_f* summer = records.Basket(1151654820, BasketSaved::kNo);  // 2006-06-30 08:07 UTC
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(winter, winter->serial)); });
  EXPECT_EQ(Date(), "5.3.2006 9:07");
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(summer, summer->serial)); });
  EXPECT_EQ(Date(), "30.6.2006 10:07");
  // A new basket is titled with the clock's present time.
  Locked([&] { view->ShowNewBasket(); });
  EXPECT_EQ(Date(), "10.1.2008 22:20");
}

// Adds three stored baskets, dated noon on the 1st, 2nd and 3rd of January 2007. Basket i has one
// line of i + 1 apples at 1.00, so the first cell tells which basket is on display: "3" means
// baskets[2]. They are added after the view got its list, which works because the view follows the
// list itself.
class SellViewPagingTest : public SellViewTest {
protected:
  void SetUp() override
  {
    SellViewTest::SetUp();
    product_f* apple = records.Product("Apfel", 1);
    for (int32 i = 0; i < 3; ++i) {
      baskets[i] = records.Basket(LocalTime(2007, 1, 1 + i, 12, 0), BasketSaved::kYes);
      records.Line(baskets[i], apple, uint32(i + 1));
    }
  }

  basket_f* baskets[3] = {};
};

// The path is new, baskets[2], baskets[1], baskets[2], new. Going back from a new basket leads to
// the last one in the list, and going on from the last one leads to a new one again.
TEST_F(SellViewPagingTest, FromANewBasketBackAndForth)
{
  Locked([&] { view->ShowNewBasket(); });
  ASSERT_EQ(Current(), nullptr);

  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), baskets[2]);
  EXPECT_EQ(Date(), "3.1.2007 12:00");
  EXPECT_EQ(RowTexts().at(0).at(0), "3");
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), baskets[1]);
  EXPECT_EQ(RowTexts().at(0).at(0), "2");
  Locked([&] { view->ShowNextBasket(); });
  EXPECT_EQ(Current(), baskets[2]);
  Locked([&] { view->ShowNextBasket(); });
  EXPECT_EQ(Current(), nullptr) << "after the last basket comes a new one";
  EXPECT_TRUE(RowTexts().empty());
  EXPECT_EQ(Date(), "10.1.2008 22:20");
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor));

  // A new basket stays new; its title follows the clock.
  clock.Set(kClock + 120);
  Locked([&] { view->ShowNextBasket(); });
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(Date(), "10.1.2008 22:22");
}

TEST_F(SellViewPagingTest, PreviousOnTheFirstBasketChangesNothing)
{
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(baskets[0], baskets[0]->serial)); });
  const auto rows = RowTexts();
  const std::string date = Date();
  // The clock is moved so that a mistaken switch to a new basket would show up as the title
  // 10.1.2008 23:20.
  clock.Set(kClock + 3600);
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), baskets[0]);
  EXPECT_EQ(RowTexts(), rows);
  EXPECT_EQ(Date(), date);
  EXPECT_EQ(Sum(), "1.00");
}

// Before the first basket held, the screen asks the application object for an older one when
// the guard says the store has some; the answer comes before the call returns (here: none).
TEST_F(SellViewPagingTest, BeforeTheFirstBasketHeldItAsksForAnOlderOne)
{
  // Reads the log without waiting, unlike Posted. That is enough because ShowPrevBasket returns
  // after the application has answered, so the message is already recorded.
  const auto asked = [&] { return sent->WithCode(LOAD_OLDER_BASKET).size(); };
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(baskets[0], baskets[0]->serial)); });
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(asked(), 0u) << "nothing older is stored";

  {
    // The flag is changed under the records lock, and the inner block gives the lock back before
    // paging. With the lock still held the screen would not ask, as the last step of this test
    // shows.
    BAutolock lock(records.guard.Lock());
    records.guard.SetOlderBasketsStored(true);
  }
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(asked(), 1u);
  EXPECT_EQ(Current(), baskets[0]) << "no basket came";
  EXPECT_EQ(Sum(), "1.00");

  Locked([&] { view->ShowBasket(RecordRef<basket_f>(baskets[1], baskets[1]->serial)); });
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), baskets[0]);
  EXPECT_EQ(asked(), 1u) << "a basket held before the current one needs no question";

  // Waiting for the application thread with the records lock held could stop it for good.
  Locked([&] {
    // The window is locked first and the records second. The flag still says that older baskets
    // are stored, so the lock is the one reason why the count stays at 1.
    BAutolock lock(records.guard.Lock());
    view->ShowPrevBasket();
  });
  EXPECT_EQ(asked(), 1u);
  EXPECT_EQ(Current(), baskets[0]);
}

// The base fixture adds no baskets, so the list is there but empty. The hour added to the clock
// separates the two directions: the title stays at 22:20 after going back and becomes 23:20 after
// going on.
TEST_F(SellViewTest, PagingAnEmptyBasketList)
{
  Locked([&] { view->ShowNewBasket(); });
  clock.Set(kClock + 3600);
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(Date(), "10.1.2008 22:20") << "previous does nothing";
  Locked([&] { view->ShowNextBasket(); });
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(Date(), "10.1.2008 23:20") << "next shows a new basket";
}

// A null list acts like an empty one. Going back leaves the starting text " date" in place, and
// going on shows a new basket titled by the clock.
TEST_F(SellViewTest, PagingWithoutABasketList)
{
  Locked([&] { view->SetBasketsList(nullptr); });
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Date(), " date");
  Locked([&] { view->ShowNextBasket(); });
  EXPECT_EQ(Date(), "10.1.2008 22:20");
}

// The screen starts on a new basket, so it is the line handed to AddTrade that brings its own
// basket on display. The basket was made as saved, yet the colour must be the modified one. The
// total is 2.50 + 1.20 = 3.70.
TEST_F(SellViewTest, AddTradeMakesTheLinesBasketCurrent)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 1.2f);
  basket_f* basket = records.Basket(kClock, BasketSaved::kYes);
  Locked([&] { view->ShowNewBasket(); });

  trade_info* first = records.Line(basket, apple, 1, TRADE_STATE_ADD);
  Locked([&] { view->AddTrade(RecordRef<trade_info>(first, first->serial)); });
  EXPECT_EQ(Current(), basket);
  trade_info* second = records.Line(basket, bread, 1, TRADE_STATE_ADD);
  Locked([&] { view->AddTrade(RecordRef<trade_info>(second, second->serial)); });

  const std::vector<std::vector<std::string>> expected = {{"1", "Apfel", "2.50", "2.50"},
                                                          {"1", "Brot", "1.20", "1.20"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "3.70");
  EXPECT_EQ(FocusLine(), second);
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor)) << "every added line marks the basket as changed";
  // The trade time is signed and kClock unsigned; the cast to int64 lets them be compared without
  // mixing signs.
  EXPECT_EQ(view->InitTradeTime(), int64(kClock));
}

TEST_F(SellViewTest, ALineAlreadyShownKeepsItsOneRow)
{
  // A withdrawn product scanned: the application object stores it (UPDATE_PRODUCT), then makes
  // the line (ADD_TRADE). The rebuild for UPDATE_PRODUCT already reads the new line.
  product_f* cheese = records.Product("Kaese", 2.5f);
  product_f* soap = records.Product("Seife", 1.99f);
  basket_f* basket = records.Basket(kClock, BasketSaved::kNo);
  records.Line(basket, cheese, 1, TRADE_STATE_ADD);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });
  // The line is made after the basket was shown. UpdateCurrentBasket rebuilds the list with two
  // rows, and AddTrade for the same line must then find its row and focus it, not add a third.
  trade_info* soapLine = records.Line(basket, soap, 1, TRADE_STATE_ADD);
  Locked([&] {
    view->UpdateCurrentBasket();
    view->AddTrade(RecordRef<trade_info>(soapLine, soapLine->serial));
  });
  const std::vector<std::vector<std::string>> expected = {{"1", "Kaese", "2.50", "2.50"},
                                                          {"1", "Seife", "1.99", "1.99"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(FocusLine(), soapLine);
  EXPECT_EQ(Sum(), "4.49");
}

TEST_F(SellViewTest, UpdateTradeRewritesOnlyTheLinesRow)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 0.3f);
  basket_f* basket = records.Basket(5000, BasketSaved::kNo);
  trade_info* first = records.Line(basket, apple, 1);
  trade_info* second = records.Line(basket, bread, 1);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });

  {
    // Records are changed under the records lock because the window's side reads them. The block
    // ends before UpdateTrade is called, so the lock is free again by then.
    BAutolock lock(records.guard.Lock());
    first->trade->number = 7;
    first->product->name = "renamed";  // the name is set once, when the row is made
    // Seven apples at 2.50 and one bread at 0.30 make 17.80. The total is set by hand because the
    // view shows the stored sum of the basket.
    basket->sum = Price(7 * 2.5 + 0.3);
    basket->saved = true;
  }
  Locked([&] { view->UpdateTrade(RecordRef<trade_info>(first, first->serial)); });
  const std::vector<std::vector<std::string>> expected = {{"7", "Apfel", "2.50", "17.50"},
                                                          {"1", "Brot", "0.30", "0.30"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "17.80");
  EXPECT_TRUE(SameColor(ListColor(), kSavedColor));
  EXPECT_EQ(FocusLine(), second) << "the focus stays where it was";

  // A line that has no row on display changes nothing at all.
  basket_f* other = records.Basket(6000, BasketSaved::kNo);
  trade_info* elsewhere = records.Line(other, apple, 9);
  // The other basket is unsaved and has a sum of 99, so using it by mistake would change the
  // colour and the total as well as the rows.
  other->sum = Price(99);
  Locked([&] { view->UpdateTrade(RecordRef<trade_info>(elsewhere, elsewhere->serial)); });
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "17.80");
  EXPECT_TRUE(SameColor(ListColor(), kSavedColor));
  EXPECT_EQ(Current(), basket);
}

TEST_F(SellViewTest, AStoredBasketPagedToTakesTheNextScan)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  basket_f* stored = records.Basket(4242, BasketSaved::kYes);
  trade_info* line = records.Line(stored, apple, 1);
  // No basket is current on a fresh screen, so going back leads to the last one in the list, here
  // the only one.
  Locked([&] { view->ShowPrevBasket(); });
  ASSERT_EQ(Current(), stored);
  EXPECT_TRUE(SameColor(ListColor(), kSavedColor));
  EXPECT_EQ(view->InitTradeTime(), 4242);

  {
    // The application object sells one more into it.
    BAutolock lock(records.guard.Lock());
    line->trade->number = 2;
    line->state = TRADE_STATE_UPDATE;
    stored->sum = Price(5);
    // Clearing the flag makes the stored basket a changed one. UpdateTrade reads it again, which
    // turns the colour back to modified without showing the basket anew.
    stored->saved = false;
  }
  Locked([&] { view->UpdateTrade(RecordRef<trade_info>(line, line->serial)); });
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor));
  EXPECT_EQ(Sum(), "5.00");
  EXPECT_EQ(RowTexts().at(0).at(0), "2");
}

TEST_F(SellViewTest, SavingPostsTheBasketAndLetsGoOfIt)
{
  basket_f* basket = ShowAppleSale(2);
  EXPECT_EQ(view->InitTradeTime(), 4242) << "a paged-to basket takes the next scan";

  // Until the answer the sale stays on display as one being stored, and scans go to it.
  const RecordRef<basket_f> held = Locked([&] { return view->HoldForSave(); });
  EXPECT_EQ(held, RecordRef<basket_f>(basket));
  const auto saves = Posted(SAVE_TRADE, 1);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].GetPointer("basket"), basket);
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor));
  EXPECT_EQ(Current(), basket);
  EXPECT_EQ(view->InitTradeTime(), 4242);

  // Stored: the thanks on the welcome page, and the basket let go.
  Locked([&] { view->ShowThanks(); });
  EXPECT_TRUE(SameColor(ListColor(), kSavedColor));
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(Locked([&] { return view->SalePage(); }), WELCOME_VIEW);
  EXPECT_EQ(Locked([&] { return view->StatusPage(); }), TRADE_SUCCESS_VIEW);
  EXPECT_EQ(view->InitTradeTime(), int64(kClock)) << "the next sale starts a new basket";
  EXPECT_EQ(RowTexts().size(), 1u) << "the rows stay until the next basket is shown";

  // The list on screen (its page shown again) shows the stored colour below its rows.
  Locked([&] { SaleStack()->SelectView(SELL_VIEW); });
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  const BRect list = Locked([&] { return HeadlessDisplay::ViewFrame(view->SaleList()); });
  // The point lies in the middle of the list and 10 pixels above its lower edge. With a single row
  // at the top, this is empty background.
  const rgb_color below = HeadlessDisplay::Pixel(int32(list.left + list.Width() / 2), int32(list.bottom - 10));
  EXPECT_TRUE(SameColor(below, kSavedColor));

  // With no basket the request still goes out, without a basket, and nothing is held.
  EXPECT_TRUE(Locked([&] { return view->HoldForSave(); }).IsNull());
  const auto again = Posted(SAVE_TRADE, 2);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_FALSE(again[1].HasField("basket"));
}

TEST_F(SellViewTest, UpdateCurrentBasketWithoutABasketShowsANewOne)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  basket_f* basket = records.Basket(4242, BasketSaved::kYes);
  records.Line(basket, apple, 2);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });
  // Aborting lets go of the basket although it is still in the list. The update therefore has
  // nothing to rebuild and turns to a new basket, titled a minute later, 22:21.
  Locked([&] { view->ShowAborted(); });

  clock.Set(kClock + 60);
  Locked([&] { view->UpdateCurrentBasket(); });
  EXPECT_TRUE(RowTexts().empty());
  EXPECT_EQ(Date(), "10.1.2008 22:21");
  EXPECT_EQ(Sum(), "0");
  EXPECT_TRUE(SameColor(ListColor(), kModifiedColor));
  EXPECT_EQ(Current(), nullptr);
}

TEST_F(SellViewTest, UpdateCurrentBasketRedrawsAfterARemoval)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 1.0f);
  basket_f* basket = records.Basket(4242, BasketSaved::kNo);
  trade_info* first = records.Line(basket, apple, 2);
  records.Line(basket, bread, 3);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });
  {
    // What the application object does for REMOVE_TRADE.
    BAutolock lock(records.guard.Lock());
    first->state = TRADE_STATE_REMOVE;
    // The sum has to be reduced before the count is set to 0, since the count is a factor: 2 ×
    // 2.50 = 5.00 comes off 8.00 and leaves 3.00. In the other order nothing would be taken off.
    basket->sum -= first->trade->prize * first->trade->number;
    first->trade->number = 0;
  }
  Locked([&] { view->UpdateCurrentBasket(); });
  const std::vector<std::vector<std::string>> expected = {{"3", "Brot", "1.00", "3.00"}};
  EXPECT_EQ(RowTexts(), expected);
  EXPECT_EQ(Sum(), "3.00");
}

TEST_F(SellViewTest, ABasketDeletedBySaveCountsAsNoBasket)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  basket_f* kept = records.Basket(1000, BasketSaved::kYes);
  records.Line(kept, apple, 1);
  basket_f* doomed = records.Basket(2000, BasketSaved::kNo);
  trade_info* doomedLine = records.Line(doomed, apple, 4);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(doomed, doomed->serial)); });
  ASSERT_EQ(Current(), doomed);

  // The serials are copied while the records exist, because reading them from the pointers after
  // DropBasket would touch freed memory. The references below pair the old address with the old
  // serial, which the view has to recognise as no longer held.
  const uint64 doomedSerial = doomed->serial;
  const uint64 doomedLineSerial = doomedLine->serial;
  records.DropBasket(doomed);  // the pointers on display now dangle

  // The dropped basket had the time 2000. Getting the clock's time instead shows that the screen
  // treats it as no basket.
  EXPECT_EQ(view->InitTradeTime(), int64(kClock));
  Locked([&] { view->UpdateTrade(RecordRef<trade_info>(doomedLine, doomedLineSerial)); });
  EXPECT_EQ(RowTexts().at(0).at(0), "4") << "a line no longer held is not read";
  Locked([&] { view->AddTrade(RecordRef<trade_info>(doomedLine, doomedLineSerial)); });
  EXPECT_EQ(RowTexts().size(), 1u);
  EXPECT_TRUE(Locked([&] { return view->HoldForSave(); }).IsNull());
  const auto saves = Posted(SAVE_TRADE, 1);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_FALSE(saves[0].HasField("basket"));

  view->SetCurrentBasket(RecordRef<basket_f>(doomed, doomedSerial));  // as if paged to just before the save was handled
  Locked([&] { view->UpdateCurrentBasket(); });
  EXPECT_EQ(Current(), nullptr);
  EXPECT_TRUE(RowTexts().empty());
  EXPECT_EQ(Date(), "10.1.2008 22:20");

  // The calls tested here replace the stale reference, so it is put back before the next one.
  view->SetCurrentBasket(RecordRef<basket_f>(doomed, doomedSerial));
  Locked([&] { view->ShowPrevBasket(); });
  EXPECT_EQ(Current(), kept) << "a basket not in the list pages back to the last one";
  view->SetCurrentBasket(RecordRef<basket_f>(doomed, doomedSerial));
  Locked([&] { view->ShowNextBasket(); });
  EXPECT_EQ(Current(), nullptr);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(doomed, doomedSerial)); });
  EXPECT_EQ(Current(), nullptr);
}

TEST_F(SellViewTest, DigitsTypedWhileTheListIsHiddenReachNothing)
{
  // The first digit shows that typing works at all; without it, the missing messages later would
  // prove nothing.
  ShowAppleSale(2, Focused::kYes);
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  HeadlessDisplay::TypeText("3");
  ASSERT_EQ(Posted(UPDATE_TRADE, 1).size(), 1u) << "the visible list takes digits";

  // A stored sale returns to the welcome page; "Verkauf" in the menu focuses the screen again.
  Locked([&] {
    view->HoldForSave();
    view->ShowThanks();
    view->MakeFocus(true);
    EXPECT_FALSE(view->SaleList()->IsFocus());
  });
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  // A digit and a backspace cover both changing and removing a line. The log still holds the
  // message for the first digit, so the count must stay at 1, and there must be no removal.
  HeadlessDisplay::TypeText("5");
  HeadlessDisplay::PressKey(B_BACKSPACE);
  EXPECT_EQ(Posted(UPDATE_TRADE).size(), 1u);
  EXPECT_TRUE(Posted(REMOVE_TRADE).empty());
  EXPECT_EQ(RowTexts().size(), 1u);
}

TEST_F(SellViewTest, InitTradeTimeFromTheApplicationThreadWhileTheWindowPages)
{
  product_f* apple = records.Product("Apfel", 1);
  std::atomic<bool> done{false};
  std::atomic<int> badTimes{0};

  // The application thread keeps creating and deleting baskets and asks for the trade time,
  // sometimes with the records lock held, as it does when it opens the product editor.
  std::thread application([&] {
    std::vector<basket_f*> live;
    for (int32 i = 0; i < 300; ++i) {
      basket_f* basket = records.Basket(100000 + i, BasketSaved::kNo);
      records.Line(basket, apple, 1);
      live.push_back(basket);
      // At most three baskets stay alive. In round 10 the fourth one is added and basket 7
      // dropped, which leaves 8, 9 and 10, so the window often pages among baskets that are about
      // to go.
      if (live.size() > 3) {
        records.DropBasket(live.front());
        live.erase(live.begin());
      }
      int32 time;
      // Odd rounds ask with the records lock held while the other thread may hold the window's
      // lock. If InitTradeTime waited for the window here, the two threads could block each other.
      if (i % 2) {
        BAutolock lock(records.guard.Lock());
        time = view->InitTradeTime();
      } else {
        time = view->InitTradeTime();
      }
      // Valid answers are the clock's time, given when no basket is current, or the time of a
      // basket made so far. In round 10 that is 100000 to 100010; anything else counts as a bad
      // read.
      if (time != int64(kClock) && (time < 100000 || time > 100000 + i))
        ++badTimes;
    }
    // Set after the last round, since it ends the paging loop; the bad times are read after the
    // join, when the thread can no longer add to them.
    done = true;
  });
  while (!done) {
    Locked([&] {
      view->ShowPrevBasket();
      view->ShowPrevBasket();
      view->UpdateCurrentBasket();
      view->ShowNextBasket();
    });
  }
  application.join();
  EXPECT_EQ(badTimes.load(), 0);
}

class SellViewWithoutPicturesTest : public SellViewTest {
protected:
  // Calls Start directly and not the base SetUp, which would copy the pictures and build a window
  // of its own.
  void SetUp() override { Start(Pictures::kMissing); }
};

TEST_F(SellViewWithoutPicturesTest, MissingPicturesLeaveGapsAndTheScreenWorks)
{
  Locked([&] {
    std::vector<BitmapView*> pictures;
    // Both pages have a picture row. Two of the five pictures are the arrows of the welcome page,
    // so three are on the sale page.
    for (int32 page = 0; page < 2; ++page) {
      BView* row = SaleStack()->ChildAt(page)->FindView("pictureH");
      ASSERT_NE(row, nullptr);
      for (int32 i = 0; i < row->CountChildren(); ++i)
        pictures.push_back(dynamic_cast<BitmapView*>(row->ChildAt(i)));
    }
    ASSERT_EQ(pictures.size(), 5u);
    for (BitmapView* picture : pictures) {
      ASSERT_NE(picture, nullptr);
      EXPECT_FALSE(picture->HasPicture());
      // The gap keeps its 10 pixels of width; the row's layout gives it the row's height.
      EXPECT_EQ(picture->Bounds().Width(), 10);
      // Pictures on the hidden page take up no visible place on the display, so pixels are counted
      // just for those that are shown.
      if (!picture->IsHidden()) {
        EXPECT_EQ(HeadlessDisplay::CountPixelsNot(HeadlessDisplay::ViewFrame(picture), kBorderColor), 0)
          << "a missing picture draws nothing";
      }
    }
  });
  ShowAppleSale(3);
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_EQ(Sum(), "7.50");
}

}  // namespace

namespace {

// The text view among the descendants of view that shows text, or null.
BStringView* FindText(BView* view, const std::string& text)
{
  // The view itself is checked before its children, which are searched depth first in order. If
  // several views show the same text, the first one met is returned. The view must not be null.
  if (auto* string = dynamic_cast<BStringView*>(view); string && text == string->Text())
    return string;
  for (int32 i = 0; i < view->CountChildren(); ++i)
    if (BStringView* found = FindText(view->ChildAt(i), text))
      return found;
  return nullptr;
}

// Counts pixels. BRect edges are inclusive, so its width is one less than the pixels covered: a
// rectangle from 0 to 9 has the width 9 and covers 10 columns.
double AreaOf(BRect r)
{
  return double(r.Width() + 1) * double(r.Height() + 1);
}

}  // namespace

// A changed count redraws the line's count and sum cells and the total, counted through the
// headless display; a count that stays as it was redraws nothing.
TEST_F(SellViewTest, ACountChangeRedrawsItsCellsAndTheTotal)
{
  product_f* apple = records.Product("Apfel", 2.5f);
  product_f* bread = records.Product("Brot", 0.3f);
  basket_f* basket = records.Basket(5000, BasketSaved::kNo);
  trade_info* middle = nullptr;
  for (int i = 0; i < 3; ++i) {
    trade_info* line = records.Line(basket, i == 1 ? apple : bread, 1);
    if (i == 1)
      middle = line;
  }
  // One apple and two breads: 2.50 + 2 × 0.30 = 3.10. The apple is the middle line, so its row has
  // neighbours above and below that must not be redrawn.
  basket->sum = Price(2.5 + 0.6);
  Locked([&] {
    SaleStack()->SelectView(SELL_VIEW);
    view->MakeFocus(true);
    view->ShowBasket(RecordRef<basket_f>(basket, basket->serial));
  });

  struct Case {
    uint32 count;
    bool redraws;
  };
  // The order matters, as each case starts from the count left by the one before: 1 to 7 is a
  // change, 7 to 7 is none, and 7 to 2 is a change again.
  for (const Case c : {Case{7, true}, Case{7, false}, Case{2, true}}) {
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    double changed = 0;
    // The counters keep running, so they are read after the display is idle and their differences
    // taken later. Drawing left over from the step before would otherwise be counted here.
    const uint64 drawnBefore = HeadlessDisplay::DrawnPixels();
    const uint64 composedBefore = HeadlessDisplay::ComposedPixels();
    Locked([&] {
      BAutolock lock(records.guard.Lock());
      middle->trade->number = c.count;
      basket->sum = Price(double(c.count) * 2.5 + 0.6);
      SellListView* list = view->SaleList();
      const BRect row = list->RowRect(1);
      const float countWidth = list->ColumnAt(0)->Width();
      // The sum cell starts where the first three columns end, so their widths are added to the
      // left edge of the row.
      float sumLeft = row.left;
      for (int32 column = 0; column < 3; ++column)
        sumLeft += list->ColumnAt(column)->Width();
      // The right edges have 1 taken off because they are inclusive: a column 113 wide runs from
      // left to left + 112, which AreaOf turns back into 113 pixels.
      changed = AreaOf(BRect(row.left, row.top, row.left + countWidth - 1, row.bottom)) +
                AreaOf(BRect(sumLeft, row.top, sumLeft + list->ColumnAt(3)->Width() - 1, row.bottom));
    });
    Locked([&] {
      // The total is found by the text it shows now, so this has to come before UpdateTrade writes
      // the new one. The records lock was given up at the end of the previous call.
      BStringView* total = FindText(view, view->SumText());
      ASSERT_NE(total, nullptr);
      changed += AreaOf(total->Bounds());
      view->UpdateTrade(RecordRef<trade_info>(middle, middle->serial));
    });
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    const double drawn = double(HeadlessDisplay::DrawnPixels() - drawnBefore);
    const double composed = double(HeadlessDisplay::ComposedPixels() - composedBefore);
    if (!c.redraws) {
      EXPECT_EQ(drawn, 0) << "count " << c.count << " again";
      EXPECT_EQ(composed, 0) << "count " << c.count << " again";
      continue;
    }
    // The composed pixels must match the two cells and the total exactly, so redrawing a whole row
    // would fail. The drawn pixels have some room, up to twice that area.
    EXPECT_EQ(composed, changed) << "count " << c.count;
    EXPECT_GE(drawn, changed) << "count " << c.count;
    EXPECT_LE(drawn, 2 * changed) << "count " << c.count;
    // Row 1 is the apple line: 7 × 2.50 = 17.50 and 2 × 2.50 = 5.00.
    const std::vector<std::string> expected = {std::to_string(c.count), "Apfel", "2.50",
                                               c.count == 7 ? "17.50" : "5.00"};
    EXPECT_EQ(RowTexts()[1], expected);
  }
}
