// Tests of the sales screen's pages: the scan prompt, texts, fonts, colours, layout, the sale's
// title, and a screen without its pictures.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/RecordGuard.h"
#include "app/Records.h"
#include "kit/columnlistview/Column.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/StringView.h"
#include "kit/interface/Window.h"
#include "tests/support/HeldRecords.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/SameColor.h"
#include "tests/support/SellViewFixture.h"
#include "tests/support/WindowLocker.h"
#include "ui/BitmapView.h"
#include "ui/QuorStackView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kit::HeadlessDisplay;

namespace {

// A page's text is expected to be its first child. If that child is of another kind the result is
// null, which callers can check.
BStringView* TextOf(BView* layout)
{
  return dynamic_cast<BStringView*>(layout->ChildAt(0));
}

TEST_F(SellViewTest, AFreshScreenGreetsWithTheScanPrompt)
{
  Locked([&] {
    EXPECT_EQ(SaleStack()->CurrentView(), WELCOME_VIEW);
    EXPECT_EQ(StatusStack()->CurrentView(), STATUS_VIEW);
    EXPECT_EQ(view->CurrentBasket().Address(), nullptr);
    EXPECT_EQ(view->SaleList()->CountRows(), 0);
    // The title holds this placeholder until a basket, stored or new, is shown.
    EXPECT_STREQ(view->DateText(), " date");
    EXPECT_STREQ(view->SumText(), "0");
    // The list has the modified colour from the start, before there is any basket.
    EXPECT_TRUE(SameColor(view->SaleList()->Color(B_COLOR_BACKGROUND), kModifiedColor));

    BView* welcome = SaleStack()->ChildAt(WELCOME_VIEW);
    ASSERT_NE(welcome, nullptr);
    EXPECT_FALSE(welcome->IsHidden());
    // A stack's pages are its children, indexed by the view constants, and only the selected one
    // is visible.
    EXPECT_TRUE(SaleStack()->ChildAt(SELL_VIEW)->IsHidden());
    ASSERT_EQ(welcome->CountChildren(), 4);
    auto* line1 = dynamic_cast<BStringView*>(welcome->ChildAt(0));
    auto* line2 = dynamic_cast<BStringView*>(welcome->ChildAt(1));
    ASSERT_TRUE(line1 && line2);
    EXPECT_STREQ(line1->Text(), "Guten Tag");
    EXPECT_STREQ(line2->Text(), "im Laden");

    // The texts stand in the order of the status pages, so the loop's page number serves both as
    // the child's index and as the index into this array.
    const char* texts[] = {"Bitte Produkt einscannen.", "Vielen Dank fuer Ihren Kauf.", "Handel wurde abgebrochen."};
    for (int32 page = 0; page < 3; ++page) {
      BStringView* text = TextOf(StatusStack()->ChildAt(page));
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text->Text(), texts[page]);
      // Only the scan prompt may be visible. The thanks and the abort text exist from the start
      // but stay hidden until their page is selected.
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
  // The window is 800 pixels wide, so 400 is its middle.
  EXPECT_LT(left.right, 400);
  EXPECT_GT(HeadlessDisplay::CountPixelsNot(left, kBorderColor), 0);
}

TEST_F(SellViewTest, TextsFontsAndColoursOfBothPages)
{
  Locked([&] {
    BFont font;
    BStringView* prompt = TextOf(StatusStack()->ChildAt(STATUS_VIEW));
    BStringView* success = TextOf(StatusStack()->ChildAt(TRADE_SUCCESS_VIEW));
    BStringView* abort = TextOf(StatusStack()->ChildAt(TRADE_ABORT_VIEW));
    // The same font object is filled anew for each view, so every size check has to follow its own
    // GetFont.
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
    // The order of the children decides the layout: the fixed words come first and the date after
    // them.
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
    // Sorting is off, so the rows keep the order in which the lines were added.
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
    // Above the status texts stand two parts of weight 20, so they begin at 40/90 of 559, about
    // 248.4. Their own weight is 40 too, which makes the height the same. The frame is relative to
    // its page, so the border of 20 doesn't appear in it.
    EXPECT_FLOAT_EQ(status.top, 559.0f * 40 / 90);
    EXPECT_FLOAT_EQ(status.Height(), 559.0f * 40 / 90);
    EXPECT_FLOAT_EQ(status.Width(), 759);
    // Sale page: weights 7, 70, 13, 10.
    const BRect list = view->SaleList()->Frame();
    // The title has weight 7 out of 100, so the list begins at 39.13 and takes 391.3 of the
    // height.
    EXPECT_FLOAT_EQ(list.top, 559.0f * 7 / 100);
    EXPECT_FLOAT_EQ(list.Height(), 559.0f * 70 / 100);
    EXPECT_FLOAT_EQ(list.Width(), 759);

    struct Column {
      const char* title;
      float width;
      uint32 truncation;
      int32 logical;
    };
    // The columns are listed from left to right. Position and logical field are checked
    // separately, because a row's fields are set by the logical number.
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
      // A column can be widened up to the full width of the page.
      EXPECT_EQ(column->MaxWidth(), 759);
      EXPECT_EQ(column->Truncation(), columns[i].truncation) << columns[i].title;
      EXPECT_EQ(column->Alignment(), B_ALIGN_LEFT);
      EXPECT_EQ(column->LogicalFieldNum(), columns[i].logical);
    }
  });
}

// One time of day and the title expected for it. The date is the same in all cases.
struct TitleCase {
  int hour;
  int minute;
  const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os)
{
  *os << c.title;
}

class SellViewTitleTest : public SellViewTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(SellViewTitleTest, TitleIsDayMonthYearHourAndTwoDigitMinute)
{
  const TitleCase& c = GetParam();
  basket_f* basket = records.Basket(LocalTime(2006, 3, 5, c.hour, c.minute), BasketSaved::kNo);
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(basket, basket->serial)); });
  EXPECT_EQ(Date(), c.title);
}

// The cases cover a padded minute (9:07), a time that needs no padding (14:30), midnight's hour as
// a single 0, and a full hour whose minute is written 00.
INSTANTIATE_TEST_SUITE_P(Times, SellViewTitleTest,
                         ::testing::Values(TitleCase{9, 7, "5.3.2006 9:07"}, TitleCase{14, 30, "5.3.2006 14:30"},
                                           TitleCase{0, 5, "5.3.2006 0:05"}, TitleCase{10, 0, "5.3.2006 10:00"}),
                         [](const ::testing::TestParamInfo<TitleCase>& info) {
                           // Test names allow no spaces, dots or colons, so the name is built from
                           // the numbers and not from the title: 9 and 7 give "at_9_7".
                           return "at_" + std::to_string(info.param.hour) + "_" + std::to_string(info.param.minute);
                         });

TEST_F(SellViewTest, TitleIsInLocalTime)
{
  // 8:07 UTC is 9:07 in winter and 10:07 in summer in the test zone.
  basket_f* winter = records.Basket(1141546020, BasketSaved::kNo);  // 2006-03-05 08:07 UTC
  // The clock stands in January, so the two hours added here show that the offset is taken for the
  // basket's own date and not for the present one.
  basket_f* summer = records.Basket(1151654820, BasketSaved::kNo);  // 2006-06-30 08:07 UTC
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(winter, winter->serial)); });
  EXPECT_EQ(Date(), "5.3.2006 9:07");
  Locked([&] { view->ShowBasket(RecordRef<basket_f>(summer, summer->serial)); });
  EXPECT_EQ(Date(), "30.6.2006 10:07");
  // A new basket is titled with the clock's present time.
  Locked([&] { view->ShowNewBasket(); });
  EXPECT_EQ(Date(), "10.1.2008 22:20");
}

class SellViewWithoutPicturesTest : public SellViewTest {
protected:
  // This replaces the fixture's SetUp and does not call it, so the screen is started once, without
  // its pictures.
  void SetUp() override { Start(Pictures::kMissing); }
};

TEST_F(SellViewWithoutPicturesTest, MissingPicturesLeaveGapsAndTheScreenWorks)
{
  Locked([&] {
    std::vector<BitmapView*> pictures;
    // Both pages of the sale stack have a picture row: the welcome page's holds two pictures,
    // which leaves three for the sale page and five in all.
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
      // Pictures on the hidden page have no pixels on the display, so only the visible ones can be
      // checked for drawing nothing.
      if (!picture->IsHidden()) {
        EXPECT_EQ(HeadlessDisplay::CountPixelsNot(HeadlessDisplay::ViewFrame(picture), kBorderColor), 0)
          << "a missing picture draws nothing";
      }
    }
  });
  // After the gaps, a normal sale is shown to prove that the rest of the screen still works: 3 ×
  // 2.50 = 7.50.
  ShowAppleSale(3);
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_EQ(Sum(), "7.50");
}

}  // namespace
