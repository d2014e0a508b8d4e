// Tests of the column list view on the headless display: keys, clicks, titles, colours, cells, wheel.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/app/Message.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Window.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/ScreenArea.h"
#include "tests/support/TextInk.h"
#include "tests/support/Watchdog.h"

// The list in a window on the headless display: keys and clicks as the user gives them, and
// what ends up on the screen.

namespace {

using namespace std::chrono_literals;

// Code of the invocation message that some tests give the list. Invocations() counts this code
// alone, so other messages that reach the window don't disturb the count.
constexpr uint32 kInvoked = FourCC("invk");
// The same index is used for AddColumn() and for SetField(): a value appears in the column that
// was added under its index.
constexpr int32 kNameField = 0;
constexpr int32 kStockField = 1;
constexpr int32 kNoteField = 2;
// The tests work out cell rectangles from these widths: the name cell runs from x = 0 to 199, the
// stock cell from 200 to 299.
constexpr float kNameWidth = 200;
constexpr float kStockWidth = 100;

// Records what reaches the window's own handler. An invocation without a target ends here, and so
// would a key that the list passed on.
class ListWindow : public BWindow {
public:
  explicit ListWindow(std::shared_ptr<MessageLog> log)
    : BWindow(BRect(0, 0, 599, 399), "list", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0), fLog(std::move(log))
  {
  }
  void MessageReceived(BMessage* message) override
  {
    // Logged before the base class sees it, so a message that the base class handles is recorded
    // too.
    fLog->Add(*message);
    BWindow::MessageReceived(message);
  }

private:
  // Shared with the fixture, so the log stays readable whatever the lifetime of the window.
  std::shared_ptr<MessageLog> fLog;
};

// Holds the window's lock for a scope. Once shown, the window runs in its own thread, so the tests
// touch the list under this lock. Release it before waiting for the display to become idle: the
// window needs its lock to dispatch messages. A lock taken at the end of a test body is gone
// before TearDown() runs.
class Locked {
public:
  explicit Locked(BWindow* window) : fWindow(window) { fWindow->Lock(); }
  ~Locked() { fWindow->Unlock(); }
  // A copy would unlock the window a second time.
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

private:
  BWindow* fWindow;
};

// Gives each test a fresh display, log and window with an empty list of three columns. The usual
// course of a test is to change the list under Locked, send input without the lock, wait with
// Idle(), then check the list, the log or the pixels.
class ColumnListViewWindowTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Plain pointers suffice: Quit() in TearDown() deletes the window, and the window deletes the
    // list attached to it.
    window = new ListWindow(log);
    list = new BColumnListView(window->Bounds(), "list", B_FOLLOW_ALL_SIDES, 0, B_NO_BORDER, true);
    nameColumn = new BStringColumn("Produkt", kNameWidth, 15, 800, B_TRUNCATE_END);
    stockColumn = new BIntegerColumn("Vorrat", kStockWidth, 15, 500);
    noteColumn = new BStringColumn("Notiz", 150, 15, 500, B_TRUNCATE_END);
    list->AddColumn(nameColumn, kNameField);
    list->AddColumn(stockColumn, kStockField);
    list->AddColumn(noteColumn, kNoteField);
    window->AddChild(list);
    // Key presses go to the focus view, so the key tests depend on this.
    list->MakeFocus(true);
    window->Show();
    // The first drawing is finished when a test starts. ScrollBarsCanBeHidden reads pixels without
    // a wait of its own and relies on it.
    ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
  }

  void TearDown() override
  {
    // Quit() must be called with the lock held. It destroys the window, so there is nothing left
    // to unlock and Locked can't be used here.
    window->Lock();
    window->Quit();
  }

  // Call with the window locked. The note field stays unset; a test that needs it sets it on the
  // returned row.
  BRow* AddRow(const char* name, int32 stock)
  {
    auto* row = new BRow();
    row->SetField(new BStringField(name), kNameField);
    row->SetField(new BIntegerField(stock), kStockField);
    list->AddRow(row);
    return row;
  }

  // Call with the window locked.
  std::vector<int32> Stocks()
  {
    std::vector<int32> stocks;
    // RowAt() gives null past the last row, which ends the loop. Each row needs an integer stock
    // field, because the cast is not checked.
    for (int32 i = 0; BRow* row = list->RowAt(i); ++i)
      stocks.push_back(static_cast<BIntegerField*>(row->GetField(kStockField))->Value());
    return stocks;
  }

  // A view rectangle on the screen.
  BRect OnScreen(BRect rect)
  {
    // Moves the rectangle from the list's coordinates to the screen's without changing its size.
    // Input and pixel reads use screen coordinates, RowRect() and DataRect() the list's.
    const BRect frame = kit::HeadlessDisplay::ViewFrame(list);
    return rect.OffsetByCopy(frame.LeftTop());
  }

  BPoint Middle(BRect rect) { return BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

  bool Idle() { return kit::HeadlessDisplay::WaitForIdle(); }

  size_t Invocations() { return log->WithCode(kInvoked).size(); }

  // Declared first, so it is constructed before the other members and destroyed after them;
  // SetUp() opens the window on it.
  kit::HeadlessDisplayScope display{800, 600};
  Watchdog watchdog{20s, "column list view window test"};
  // Created with the fixture, so it exists by the time SetUp() hands it to the window.
  std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
  ListWindow* window = nullptr;
  BColumnListView* list = nullptr;
  BStringColumn* nameColumn = nullptr;
  BIntegerColumn* stockColumn = nullptr;
  BStringColumn* noteColumn = nullptr;
};

TEST_F(ColumnListViewWindowTest, KeysMoveFocusAndSelectionAndGoNoFurther)
{
  int32 page = 0;
  {
    Locked lock(window);
    // There must be at least a full page of rows below the first page, or B_PAGE_DOWN would stop
    // short of the offset the table expects.
    for (int32 i = 0; i < 40; ++i)
      AddRow("Artikel", i);
    // A BRect includes both edges, so Height() is one less than the number of pixel lines. A data
    // area from 20 to 379 has Height() 359 but 360 lines, which at 18 a row makes 20 rows. The
    // cast drops a row shown in part.
    page = int32((list->DataRect().Height() + 1) / list->RowHeight());
  }
  // The page keys scroll the view by a page of rows and leave the focus and the selection.
  struct Step {
    uint8 key;
    int32 focus;
    bool selected;
    // The offset expected after the key, counted from the top of the list, not the distance this
    // key scrolls.
    int32 rowsScrolled;
  };
  // Each step starts from the state the one before left. The first down arrow finds no focus row
  // and goes to row 0, the second to row 1; space then deselects row 1 and selects it again. Page
  // down scrolls to one page and page up returns to 0, both with the focus on row 0.
  const Step steps[] = {
    {B_DOWN_ARROW, 0, true, 0},  {B_DOWN_ARROW, 1, true, 0},   {B_SPACE, 1, false, 0},
    {B_SPACE, 1, true, 0},       {B_UP_ARROW, 0, true, 0},     {B_PAGE_DOWN, 0, true, page},
    {B_PAGE_UP, 0, true, 0},     {B_LEFT_ARROW, 0, true, 0},   {B_RIGHT_ARROW, 0, true, 0},
  };
  for (const Step& step : steps) {
    kit::HeadlessDisplay::PressKey(step.key);
    ASSERT_TRUE(Idle());
    Locked lock(window);
    EXPECT_EQ(list->IndexOf(list->FocusRow()), step.focus) << "after key " << int(step.key);
    EXPECT_EQ(list->ScrollOffsetY(), float(step.rowsScrolled) * list->RowHeight()) << "after key " << int(step.key);
    EXPECT_EQ(list->CurrentSelection() == list->FocusRow(), step.selected) << "after key " << int(step.key);
    // Asks for the next selected row after the current one. Null means that no second row is
    // selected, so an arrow key moves the selection instead of extending it.
    EXPECT_EQ(list->CurrentSelection(list->CurrentSelection()), nullptr);
  }
  kit::HeadlessDisplay::TypeText("a5");
  kit::HeadlessDisplay::PressKey(B_ESCAPE);
  ASSERT_TRUE(Idle());
  // The log is not emptied during the test, so this covers the keys of the table as well as the
  // letters, digits and escape typed last.
  EXPECT_TRUE(log->WithCode(B_KEY_DOWN).empty()) << "keys must not travel past the list";
}

// However the list scrolled, its top row starts right under the titles: the row's divider lines
// stand a whole row apart from the title bar's lower edge, and the focus row is shown whole.
TEST_F(ColumnListViewWindowTest, ScrolledRowsLineUpUnderTheTitles)
{
  BRow* last = nullptr;
  BRect data;
  float rowHeight = 0;
  {
    Locked lock(window);
    BFont font;
    font.SetSize(30);
    list->SetFont(&font);
    list->ShowScrollBar(false);
    for (int32 i = 0; i < 40; ++i)
      last = AddRow("Artikel", i);
    // Read after the font and the scroll bar have been set, so that both values describe the
    // layout under test.
    data = list->DataRect();
    rowHeight = list->RowHeight();
  }
  const rgb_color divider = {216, 216, 216, 255};
  // Fourteen steps go through the six keys twice and then press the first two again. Arrows follow
  // page keys, so the list also has to come back to a focus row that was scrolled out of view.
  const uint8 keys[] = {B_DOWN_ARROW, B_PAGE_DOWN, B_DOWN_ARROW, B_PAGE_DOWN, B_PAGE_UP, B_UP_ARROW};
  std::vector<float> offsets;
  for (int step = 0; step < 14; ++step) {
    kit::HeadlessDisplay::PressKey(keys[step % 6]);
    ASSERT_TRUE(Idle());
    Locked lock(window);
    const float offset = list->ScrollOffsetY();
    offsets.push_back(offset);
    // The offset must be an exact multiple of the row height. With rows of 36, an offset of 72
    // passes and 80 leaves a remainder of 8.
    EXPECT_EQ(std::fmod(offset, rowHeight), 0) << "step " << step << " scrolled to " << offset;
    // The arrow keys keep the focus row in view; the page keys scroll past it.
    if (keys[step % 6] == B_DOWN_ARROW || keys[step % 6] == B_UP_ARROW) {
      // RowRect() moves with the scroll offset while the data rectangle stays put, so comparing
      // them tells whether the row is in view.
      const BRect focus = list->RowRect(list->IndexOf(list->FocusRow()));
      EXPECT_GE(focus.top, data.top) << "step " << step;
      EXPECT_LE(focus.bottom, data.bottom) << "step " << step;
    }
    // On the screen: the first divider under the titles ends the first row shown.
    const BRect screenData = OnScreen(data);
    // A few pixels in from the left, clear of the row's edge where the focus mark is drawn.
    const int32 x = int32(screenData.left) + 3;
    const int32 firstDivider = int32(screenData.top + rowHeight - 1);
    EXPECT_EQ(kit::HeadlessDisplay::Pixel(x, firstDivider), divider) << "step " << step;
    // The line above must differ, or a larger area in the divider's colour would pass as a
    // divider.
    EXPECT_NE(kit::HeadlessDisplay::Pixel(x, firstDivider - 1), divider) << "step " << step;
  }
  // Without this, a list that stayed at offset 0 would pass the checks for whole rows.
  EXPECT_GT(*std::max_element(offsets.begin(), offsets.end()), 0) << "the list did scroll";

  Locked lock(window);
  list->ScrollTo(last);
  EXPECT_EQ(std::fmod(list->ScrollOffsetY(), rowHeight), 0);
  EXPECT_LE(list->RowRect(list->IndexOf(last)).bottom, data.bottom) << "the last row is shown whole";
}

TEST_F(ColumnListViewWindowTest, EnterInvokesTheWindowUnlessATargetIsSet)
{
  {
    Locked lock(window);
    list->SetInvocationMessage(new BMessage(kInvoked));
    AddRow("a", 1);
    list->SetFocusRow(AddRow("b", 2), true);
  }
  kit::HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(log->WaitForCount(1, 10s));
  // The first message has arrived; waiting for idle as well gives a wrongly sent second one time
  // to show up in the count.
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Invocations(), 1u);

  auto targetLog = std::make_shared<MessageLog>();
  // Ended by Quit() under its lock, like the window. It has to run before Enter is pressed, since
  // its thread receives the message.
  auto* target = new RecordingLooper(targetLog);
  target->Run();
  {
    Locked lock(window);
    list->SetTarget(target);
  }
  kit::HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(targetLog->WaitForCount(1, 10s));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(targetLog->Codes(), (std::vector<uint32>{kInvoked}));
  // Still the one from before: the target gets the message instead of the window, not in addition
  // to it.
  EXPECT_EQ(Invocations(), 1u);
  target->Lock();
  target->Quit();
}

TEST_F(ColumnListViewWindowTest, DoubleClickFocusesSelectsAndInvokes)
{
  BRect second;
  BRow* secondRow = nullptr;
  {
    Locked lock(window);
    list->SetInvocationMessage(new BMessage(kInvoked));
    AddRow("a", 1);
    secondRow = AddRow("b", 2);
    AddRow("c", 3);
    second = OnScreen(list->RowRect(1));
  }
  // A single click focuses and selects but must not invoke. The rectangle was taken under the
  // lock; the click is sent without it.
  kit::HeadlessDisplay::Click(Middle(second));
  ASSERT_TRUE(Idle());
  {
    Locked lock(window);
    EXPECT_EQ(list->FocusRow(), secondRow);
    EXPECT_EQ(list->CurrentSelection(), secondRow);
  }
  EXPECT_EQ(Invocations(), 0u);

  BRect third;
  {
    Locked lock(window);
    third = OnScreen(list->RowRect(2));
  }
  // Goes to a row that is neither focused nor selected, so the double click itself has to move
  // both.
  kit::HeadlessDisplay::DoubleClick(Middle(third));
  ASSERT_TRUE(log->WaitForCount(1, 10s));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Invocations(), 1u);
  Locked lock(window);
  EXPECT_EQ(list->IndexOf(list->FocusRow()), 2);
  EXPECT_EQ(list->CurrentSelection(), list->RowAt(2));
  EXPECT_EQ(list->CurrentSelection(list->RowAt(2)), nullptr);
}

TEST_F(ColumnListViewWindowTest, TitleClicksSortAndASecondClickReverses)
{
  BPoint stockTitle, nameTitle;
  {
    Locked lock(window);
    list->SetSortingEnabled(true);
    list->SetSortColumn(nameColumn, false, true);
    // The values are chosen so that the orders differ: 5, -2, 12 as added, -2, 12, 5 by name and
    // -2, 5, 12 by stock.
    AddRow("c", 5);
    AddRow("a", -2);
    AddRow("b", 12);
    const BRect title = list->TitleRect();
    // The part of the title bar above the stock column, x from 200 to 299. The right edge belongs
    // to the rectangle, hence the -1.
    stockTitle = Middle(OnScreen(BRect(kNameWidth, title.top, kNameWidth + kStockWidth - 1, title.bottom)));
    nameTitle = Middle(OnScreen(BRect(0, title.top, kNameWidth - 1, title.bottom)));
    ASSERT_EQ(Stocks(), (std::vector<int32>{-2, 12, 5}));
  }
  // The clicks build on one another. A click on another column's title sorts ascending by that
  // column; a further click on the same title turns the order round, and a third turns it back.
  const std::vector<std::pair<BPoint, std::vector<int32>>> clicks = {
    {stockTitle, {-2, 5, 12}}, {stockTitle, {12, 5, -2}}, {stockTitle, {-2, 5, 12}}, {nameTitle, {-2, 12, 5}},
    {nameTitle, {5, 12, -2}}};
  for (const auto& [where, expected] : clicks) {
    kit::HeadlessDisplay::Click(where);
    ASSERT_TRUE(Idle());
    Locked lock(window);
    EXPECT_EQ(Stocks(), expected);
  }

  {
    Locked lock(window);
    list->SetSortingEnabled(false);
  }
  // With sorting off, the click must leave the order of the last name click. If it still sorted by
  // stock, the result would start with -2.
  kit::HeadlessDisplay::Click(stockTitle);
  ASSERT_TRUE(Idle());
  Locked lock(window);
  EXPECT_EQ(Stocks(), (std::vector<int32>{5, 12, -2}));
}

TEST_F(ColumnListViewWindowTest, BackgroundColourShowsAndTheColourSlotWaitsForARedraw)
{
  // The alpha is 0, yet the screen is expected to show the colour opaque: the pixels are compared
  // with make_color() without an alpha, which means 255.
  const rgb_color saved = make_color(120, 200, 0, 0);
  const rgb_color modified = make_color(200, 200, 0, 0);
  BPoint empty;
  {
    Locked lock(window);
    AddRow("a", 1);
    const BRect data = list->DataRect();
    // Near the bottom of the data area, far below the single row, so the pixel shows plain
    // background. The one-point rectangle is there because OnScreen() takes a BRect.
    empty = OnScreen(BRect(data.left + 10, data.bottom - 10, data.left + 10, data.bottom - 10)).LeftTop();
    list->SetBackgroundColor(saved);
  }
  ASSERT_TRUE(Idle());
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(empty), make_color(120, 200, 0));

  {
    Locked lock(window);
    // SetColor() changes the stored colour at once but asks for no redraw, unlike
    // SetBackgroundColor() above. The old colour stays on the screen until Invalidate().
    list->SetColor(B_COLOR_BACKGROUND, modified);
    EXPECT_EQ(list->Color(B_COLOR_BACKGROUND), modified);
  }
  ASSERT_TRUE(Idle());
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(empty), make_color(120, 200, 0));
  {
    Locked lock(window);
    list->Invalidate();
  }
  ASSERT_TRUE(Idle());
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(empty), make_color(200, 200, 0));
}

TEST_F(ColumnListViewWindowTest, TextIsCutToItsCell)
{
  // Far too wide for the name cell. It begins with ABC and ends with XYZ, so three characters at
  // either end show which part was kept.
  const char* kText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const rgb_color background = make_color(255, 255, 255);
  struct Case {
    uint32 truncation;
    bool keepsStart;
    bool keepsEnd;
  };
  // The smart mode and the unknown mode 255 are both expected to cut at the end, like
  // B_TRUNCATE_END.
  const Case cases[] = {
    {B_TRUNCATE_END, true, false},  {B_TRUNCATE_BEGINNING, false, true}, {B_TRUNCATE_MIDDLE, true, true},
    {B_TRUNCATE_SMART, true, false}, {255, true, false},
  };
  for (const Case& c : cases) {
    BStringField* field = nullptr;
    BRect nameCell, stockCell;
    {
      Locked lock(window);
      list->Clear();
      list->SetColor(B_COLOR_BACKGROUND, background);
      nameColumn->SetTruncation(c.truncation);
      auto* row = new BRow();
      field = new BStringField(kText);
      row->SetField(field, kNameField);  // no stock field: its cell stays empty
      list->AddRow(row);
      const BRect rowRect = list->RowRect(0);
      // The last line of the row is its divider. Leaving it out keeps it from being counted as
      // text.
      nameCell = OnScreen(BRect(0, rowRect.top, kNameWidth - 1, rowRect.bottom - 1));
      stockCell = OnScreen(BRect(kNameWidth, rowRect.top, kNameWidth + kStockWidth - 1, rowRect.bottom - 1));
    }
    // The cut text read below is produced by drawing, so the list must have been drawn first.
    ASSERT_TRUE(Idle());
    // The stock cell has no field, so a pixel here that isn't background is name text that ran
    // over its edge.
    EXPECT_EQ(kit::HeadlessDisplay::CountPixelsNot(stockCell, background), 0) << "mode " << c.truncation;
    EXPECT_GT(kit::HeadlessDisplay::CountPixelsNot(nameCell, background), 50) << "mode " << c.truncation;
    Locked lock(window);
    const std::string shown = field->ClipCache().text;
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), std::string(kText).size());
    EXPECT_NE(shown.find("\xe2\x80\xa6"), std::string::npos) << shown;
    // A search that may match at position 0 alone, in other words "starts with ABC".
    EXPECT_EQ(shown.rfind("ABC", 0) == 0, c.keepsStart) << shown;
    // The length is tested first because size() - 3 would wrap around on a shorter text and make
    // compare() throw.
    EXPECT_EQ(shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "XYZ") == 0, c.keepsEnd) << shown;
    EXPECT_LE(list->ListFont().StringWidth(shown.c_str()), kNameWidth - 2 * BColumn::kTextMargin);
  }
}

// Columns told to shrink draw a text wider than its cell whole, in a smaller size, inside the
// cell; a text that fits keeps the list's size. Cells of columns that cut are unchanged. (The
// name fits the cell above the smallest size; one that does not is truncated, as above.)
TEST_F(ColumnListViewWindowTest, ShrinkingColumnsDrawWideTextsWholeInTheirCells)
{
  const std::string name = "Vollkornbrot, 750 g";
  const std::string note = "kurz";
  BRect rowRect;
  {
    Locked lock(window);
    BFont font;
    font.SetSize(30);
    list->SetFont(&font);
    nameColumn->SetTextFit(TextFit::kShrink);
    stockColumn->SetTextFit(TextFit::kShrink);
    noteColumn->SetTextFit(TextFit::kShrink);
    // Eleven characters at size 30 are too wide for the 100 pixels of the stock column, so the
    // number has to shrink as well.
    BRow* row = AddRow(name.c_str(), -2147483647);
    row->SetField(new BStringField(note.c_str()), kNoteField);
    rowRect = list->RowRect(list->IndexOf(row));
  }
  ASSERT_TRUE(Idle());
  struct Cell {
    BTitledColumn* column;
    std::string text;
    bool shrinks;
  };
  // In the order of the columns, because the loop finds each cell by adding up the widths: the
  // cells start at 0, 200 and 300.
  const Cell cells[] = {{nameColumn, name, true}, {stockColumn, "-2147483647", true}, {noteColumn, note, false}};
  const rgb_color background = {255, 255, 255, 255};
  float left = rowRect.left;
  int32 total = 0;
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.text);
    const BRect cell(left, rowRect.top, left + c.column->Width() - 1, rowRect.bottom - 1);
    left += c.column->Width();
    BFont font;
    {
      Locked lock(window);
      font = c.column->CellFont(c.text.c_str(), cell);
    }
    EXPECT_EQ(font.Size() < 30, c.shrinks);
    // Width() is one less than the number of pixels, so a cell from 0 to 199 gives 199 + 1, less a
    // margin on either side.
    EXPECT_LE(font.StringWidth(c.text.c_str()), cell.Width() + 1 - 2 * BColumn::kTextMargin);
    // The text's own pixels in this font give the bounds for the ink in the cell. A missing or cut
    // glyph falls below the strong pixels, and stray drawing goes above the count of any pixels.
    const GlyphCount glyphs = GlyphPixels(font, c.text);
    const int32 ink = InkPixels(OnScreen(cell), background);
    EXPECT_GE(ink, glyphs.strong) << "every glyph is there";
    EXPECT_LE(ink, glyphs.any) << "and nothing else";
    total += ink;
  }
  const BRect wholeRow(rowRect.left, rowRect.top, rowRect.right, rowRect.bottom - 1);
  // The whole row holds exactly the ink of the three cells, so nothing was drawn to the right of
  // the last column either.
  EXPECT_EQ(InkPixels(OnScreen(wholeRow), background), total) << "no glyph strays out of its cell";
}

TEST_F(ColumnListViewWindowTest, IntegerColumnShowsASignedDecimal)
{
  // The same value as text in the text column and as a number in the integer column must give
  // the same pixels, cell for cell.
  const struct {
    const char* text;
    // INT32_MIN is included because its magnitude doesn't fit an int32; a conversion that negates
    // the value first would overflow.
    int32 value;
  } cases[] = {{"-1234", -1234}, {"0", 0}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
  for (const auto& c : cases) {
    BRect nameCell, stockCell;
    {
      Locked lock(window);
      list->Clear();
      auto* row = new BRow();
      row->SetField(new BStringField(c.text), kNameField);
      row->SetField(new BIntegerField(c.value), kStockField);
      list->AddRow(row);
      const BRect rowRect = list->RowRect(0);
      // Only as wide as the stock column although the name column is wider, so that both
      // rectangles have the same size and can be compared pixel by pixel.
      nameCell = OnScreen(BRect(0, rowRect.top, kStockWidth - 1, rowRect.bottom - 1));
      stockCell = OnScreen(BRect(kNameWidth, rowRect.top, kNameWidth + kStockWidth - 1, rowRect.bottom - 1));
    }
    ASSERT_TRUE(Idle());
    int32 differing = 0;
    // Both loops include the upper bound, as Height() and Width() are one less than the number of
    // pixels.
    for (int32 y = 0; y <= int32(nameCell.Height()); ++y)
      for (int32 x = 0; x <= int32(nameCell.Width()); ++x)
        differing += !(kit::HeadlessDisplay::Pixel(BPoint(nameCell.left + x, nameCell.top + y)) ==
                       kit::HeadlessDisplay::Pixel(BPoint(stockCell.left + x, stockCell.top + y)));
    EXPECT_EQ(differing, 0) << c.text;
    // Two blank cells would also be equal, so this makes sure that something was drawn.
    EXPECT_GT(kit::HeadlessDisplay::CountPixelsNot(stockCell, make_color(255, 255, 255)), 10) << c.text;
  }
}

TEST_F(ColumnListViewWindowTest, SelectionColourAndFocusMarkShow)
{
  const rgb_color selection = make_color(20, 180, 0, 0);
  BRect first, second;
  {
    Locked lock(window);
    list->SetSelectionColor(selection);
    // Empty names leave little but the stock numbers in the rows, well away from the points read
    // near the right edge.
    AddRow("", 1);
    AddRow("", 2);
    first = OnScreen(list->RowRect(0));
    second = OnScreen(list->RowRect(1));
  }
  kit::HeadlessDisplay::PressKey(B_DOWN_ARROW);
  // The second press moves on from row 0 to row 1, so row 0 must have lost both the selection
  // colour and the focus mark.
  kit::HeadlessDisplay::PressKey(B_DOWN_ARROW);
  ASSERT_TRUE(Idle());
  // Inside the focus mark, right of the cells' text, the row shows the selection colour.
  const BPoint inside(second.right - 20, (second.top + second.bottom) / 2);
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(inside), make_color(20, 180, 0));
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(BPoint(first.right - 20, (first.top + first.bottom) / 2)),
            make_color(255, 255, 255));
  // The focus mark runs along the focus row's edge.
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(BPoint(second.left, inside.y)), make_color(0, 0, 0));
  // Going up by the distance between the two rows gives the same height within the first row.
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(BPoint(first.left, inside.y - (second.top - first.top))),
            make_color(255, 255, 255));
}

TEST_F(ColumnListViewWindowTest, ScrollBarsCanBeHidden)
{
  const rgb_color background = make_color(255, 255, 255);
  BRect rightStrip;
  {
    Locked lock(window);
    const BRect bounds = list->Bounds();
    const BRect data = list->DataRect();
    // A strip 14 pixels wide at the right edge, where the vertical scroll bar stands. The list has
    // no rows, so once the bar is hidden the strip must be plain background.
    rightStrip = OnScreen(BRect(bounds.right - 13, data.top, bounds.right, data.top + 100));
  }
  EXPECT_GT(kit::HeadlessDisplay::CountPixelsNot(rightStrip, background), 0);
  {
    Locked lock(window);
    list->ShowScrollBar(false);
    EXPECT_EQ(list->DataRect().right, list->Bounds().right);
  }
  ASSERT_TRUE(Idle());
  EXPECT_EQ(kit::HeadlessDisplay::CountPixelsNot(rightStrip, background), 0);
}

}  // namespace

namespace {

TEST_F(ColumnListViewWindowTest, TheWheelScrollsByWholeRowsAndLeavesFocusAndSelection)
{
  float rowHeight = 0, lastOffset = 0;
  BRect data;
  {
    Locked lock(window);
    for (int32 i = 0; i < 40; ++i)
      AddRow(("Artikel " + std::to_string(i)).c_str(), i);
    // Row 1 is scrolled out of view by the steps below; focus and selection have to stay on it all
    // the same.
    list->SetFocusRow(list->RowAt(1), true);
    rowHeight = list->RowHeight();
    data = list->DataRect();
    // The smallest offset in whole rows that shows the last row completely. With rows of 18 and
    // 370 pixel lines of data, (720 - 370) / 18 is 19.4, rounded up to 20 rows, an offset of 360.
    lastOffset = std::ceil((40 * rowHeight - (data.Height() + 1)) / rowHeight) * rowHeight;
  }
  ASSERT_TRUE(Idle());
  BRect fourth, firstShown;
  {
    Locked lock(window);
    fourth = OnScreen(list->RowRect(3));
    firstShown = OnScreen(list->RowRect(0));
  }
  // Taken at offset 0, for the comparison at the end. This row is neither focused nor selected, so
  // scrolling alone must not change how it looks.
  const std::vector<uint32> fourthBefore = ScreenArea(fourth);
  const BPoint inside = Middle(OnScreen(data));

  struct Step {
    float notches;
    float rows;  // the offset in rows, −1: as far as the list goes
  };
  // A notch is three rows and the steps add up: 3, then 3 + 6 = 9, then 9 - 3 = 6. Five notches
  // back would go to -9 and stop at 0, and 100 notches stop at the last offset. The final step
  // must leave the list three rows down for the pixel comparison after the loop.
  const Step steps[] = {{1, 3}, {2, 9}, {-1, 6}, {-5, 0}, {100, -1}, {-100, 0}, {1, 3}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.notches);
    kit::HeadlessDisplay::Wheel(inside, step.notches);
    ASSERT_TRUE(Idle());
    Locked lock(window);
    EXPECT_EQ(list->ScrollOffsetY(), step.rows >= 0 ? step.rows * rowHeight : lastOffset);
    EXPECT_EQ(list->IndexOf(list->FocusRow()), 1) << "the wheel moves no focus";
    EXPECT_EQ(list->CurrentSelection(), list->RowAt(1));
  }
  // Three rows down: the fourth row stands where the first one stood, drawn as before.
  EXPECT_EQ(ScreenArea(BRect(firstShown.left, firstShown.top, firstShown.right, firstShown.top + fourth.Height())),
            fourthBefore);
}

}  // namespace
