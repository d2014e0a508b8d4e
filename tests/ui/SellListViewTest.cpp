// Tests of the sale list: digits that change a line's count, backspace that removes it, other keys.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/Records.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/TestClock.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "ui/SellListView.h"
#include "ui/Theme.h"

using kit::HeadlessDisplay;

namespace {

constexpr uint32 kClock = 1200000000;

// A row that tells when it is deleted.
class WatchedRow : public TradeRow {
public:
  explicit WatchedRow(bool* deleted) : fDeleted(deleted) {}
  ~WatchedRow() override { *fDeleted = true; }

private:
  bool* fDeleted;
};

// A sale list filling a window on a headless screen, with the keyboard focus, three rows and
// be_app recording what the list posts. The clock stands still until a test moves it.
class SellListViewTest : public ::testing::Test {
protected:
  template <typename Fn>
  auto Locked(Fn fn)
  {
    return ::Locked(window, fn);
  }

  void SetUp() override
  {
    app.Start();

    window = new BWindow(BRect(0, 0, 499, 399), "sale list", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    list = new SellListView(window->Bounds(), "trade list");
    list->AddColumn(new BStringColumn("Anzahl", 100, 10, 500, B_TRUNCATE_MIDDLE), sale_list::NUMBER_COLUMN);
    list->SetSelectionMode(B_SINGLE_SELECTION_LIST);
    for (int i = 0; i < 3; ++i) {
      auto* row = new WatchedRow(&deleted[i]);
      row->line = RecordRef(&lines[i]);
      row->SetField(new BStringField("1"), sale_list::NUMBER_COLUMN);
      rows[i] = row;
      list->AddRow(row);
    }
    list->SetFocusRow(rows[0], true);
    window->AddChild(list);
    window->Show();
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    Locked([&] { list->MakeFocus(true); });
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  void TearDown() override
  {
    window->Lock();
    window->Quit();
    app.Stop();
  }

  // Types one key and waits until the list and the application have handled it.
  void Type(const char* text)
  {
    HeadlessDisplay::TypeText(text);
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }
  void Press(uint8 key)
  {
    HeadlessDisplay::PressKey(key);
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  // Messages with this code that reached the application, waiting up to 10 s for count of them.
  std::vector<BMessage> WaitSent(uint32 what, size_t count)
  {
    return sent->WaitForCode(what, count, std::chrono::seconds(10));
  }

  // The counts posted with UPDATE_TRADE, in order, and for which lines.
  std::vector<int> Counts(std::vector<const trade_info*>* forLines = nullptr)
  {
    std::vector<int> counts;
    for (const BMessage& message : sent->WithCode(UPDATE_TRADE)) {
      int8 number = -100;
      EXPECT_EQ(message.FindInt8("number", &number), B_OK);
      counts.push_back(number);
      if (forLines)
        forLines->push_back(static_cast<const trade_info*>(message.GetPointer("tradeinfo")));
    }
    return counts;
  }

  TradeRow* Focus()
  {
    return Locked([&] { return static_cast<TradeRow*>(list->FocusRow()); });
  }

  kit::HeadlessDisplayScope display{500, 400};
  Watchdog watchdog{std::chrono::seconds(30), "sale list test"};
  TestClock clock{kClock};
  trade_info lines[3];  // only their addresses travel
  bool deleted[3] = {false, false, false};
  TradeRow* rows[3] = {};
  std::shared_ptr<MessageLog> sent = std::make_shared<MessageLog>();
  RecordingApplication app{"application/x-vnd.ladora-selllist-test", sent};
  BWindow* window = nullptr;      // quits itself
  SellListView* list = nullptr;   // belongs to the window
};

TEST(TradeRowTest, StartsWithoutAPendingDigit)
{
  TradeRow row;
  EXPECT_TRUE(row.line.IsNull());
  EXPECT_EQ(row.firstDigit, -1);
  EXPECT_EQ(row.firstDigitTime, 0u);
  EXPECT_EQ(row.Height(), 16);
}

TEST_F(SellListViewTest, FollowsItsParentOnAllSides)
{
  Locked([&] {
    EXPECT_EQ(list->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    EXPECT_STREQ(list->Name(), "trade list");
    EXPECT_TRUE(list->IsFocus());
  });
}

// Digits typed on the focus row, each with the clock's offset in seconds when it is typed.
struct DigitCase {
  const char* name;
  std::vector<std::pair<const char*, uint32>> keys;
  std::vector<int> posted;
};

void PrintTo(const DigitCase& c, std::ostream* os)
{
  *os << c.name;
}

class SellListDigitTest : public SellListViewTest, public ::testing::WithParamInterface<DigitCase> {};

TEST_P(SellListDigitTest, PostsTheCountOfEachDigit)
{
  const DigitCase& c = GetParam();
  for (const auto& [key, offset] : c.keys) {
    clock.Set(kClock + offset);
    Type(key);
  }
  WaitSent(UPDATE_TRADE, c.posted.size());
  std::vector<const trade_info*> forLines;
  EXPECT_EQ(Counts(&forLines), c.posted);
  for (const trade_info* line : forLines)
    EXPECT_EQ(line, &lines[0]);
  EXPECT_TRUE(SameColor(Locked([&] { return list->Color(B_COLOR_BACKGROUND); }), kModifiedColor));
  EXPECT_EQ(Locked([&] { return list->CountRows(); }), 3) << "digits change no row";
}

INSTANTIATE_TEST_SUITE_P(
  Keys, SellListDigitTest,
  ::testing::Values(DigitCase{"one_digit", {{"3", 0}}, {3}},
                    DigitCase{"two_digits_same_second", {{"1", 0}, {"2", 0}}, {1, 12}},
                    DigitCase{"two_digits_next_second", {{"1", 0}, {"2", 1}}, {1, 12}},
                    DigitCase{"two_digits_two_seconds_apart", {{"1", 0}, {"2", 2}}, {1, 2}},
                    DigitCase{"three_digits", {{"1", 0}, {"2", 0}, {"3", 0}}, {1, 12, 3}},
                    DigitCase{"zero_first", {{"0", 0}, {"5", 0}}, {0, 5}},
                    // A first 0 never waits for a second digit, so the 5 does.
                    DigitCase{"zero_is_never_pending", {{"0", 0}, {"5", 0}, {"3", 0}}, {0, 5, 53}},
                    DigitCase{"largest", {{"9", 0}, {"9", 0}}, {9, 99}},
                    DigitCase{"late_digit_starts_anew", {{"4", 0}, {"5", 5}, {"6", 5}}, {4, 5, 56}}),
  [](const ::testing::TestParamInfo<DigitCase>& info) { return std::string(info.param.name); });

TEST_F(SellListViewTest, TheRowKeepsThePendingDigit)
{
  Type("1");
  TradeRow* first = Focus();
  EXPECT_EQ(first->firstDigit, 1);
  EXPECT_EQ(first->firstDigitTime, kClock);
  Type("2");
  EXPECT_EQ(first->firstDigit, -1) << "cleared after a two-digit count";
  EXPECT_EQ(first->firstDigitTime, 0u);

  // Each row has its own pending digit: 1 on the first row, 2 on the second, 3 back on the first.
  Type("1");
  Press(B_DOWN_ARROW);
  ASSERT_EQ(Focus(), rows[1]) << "the arrow key reaches the kit's own handling";
  Type("2");
  Press(B_UP_ARROW);
  Type("3");
  WaitSent(UPDATE_TRADE, 5);
  std::vector<const trade_info*> forLines;
  EXPECT_EQ(Counts(&forLines), (std::vector<int>{1, 12, 1, 2, 13}));
  ASSERT_EQ(forLines.size(), 5u);
  EXPECT_EQ(forLines[3], &lines[1]);
  EXPECT_EQ(forLines[4], &lines[0]);
}

TEST_F(SellListViewTest, BackspaceRemovesAndDeletesTheFocusRow)
{
  Locked([&] {
    list->SetBackgroundColor(kSavedColor);
    list->SetFocusRow(rows[1], true);
  });
  Press(B_BACKSPACE);

  const auto removed = WaitSent(REMOVE_TRADE, 1);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].GetPointer("tradeinfo"), &lines[1]);
  EXPECT_TRUE(deleted[1]);
  EXPECT_FALSE(deleted[0] || deleted[2]);
  Locked([&] {
    EXPECT_EQ(list->CountRows(), 2);
    EXPECT_EQ(list->RowAt(0), rows[0]);
    EXPECT_EQ(list->RowAt(1), rows[2]);
    EXPECT_TRUE(SameColor(list->Color(B_COLOR_BACKGROUND), kModifiedColor));
  });
  EXPECT_TRUE(Counts().empty());

  // The focus moves on, so the next backspace takes the next line.
  Press(B_BACKSPACE);
  Press(B_BACKSPACE);
  const auto all = WaitSent(REMOVE_TRADE, 3);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].GetPointer("tradeinfo"), &lines[2]);
  EXPECT_EQ(all[2].GetPointer("tradeinfo"), &lines[0]);
  EXPECT_EQ(Locked([&] { return list->CountRows(); }), 0);
}

TEST_F(SellListViewTest, KeysOnAnEmptyListDoNothing)
{
  Locked([&] {
    list->Clear();
    list->SetBackgroundColor(kSavedColor);
  });
  for (const char* key : {"1", "2", "0"})
    Type(key);
  Press(B_BACKSPACE);
  Press(B_DOWN_ARROW);
  EXPECT_EQ(sent->Count(), 0u);
  Locked([&] {
    EXPECT_EQ(list->FocusRow(), nullptr);
    EXPECT_TRUE(SameColor(list->Color(B_COLOR_BACKGROUND), kSavedColor));
  });
}

TEST_F(SellListViewTest, OtherKeysPostNothing)
{
  Locked([&] { list->SetBackgroundColor(kSavedColor); });
  for (const char* key : {"a", "x", "+", "-", ",", "ä"})
    Type(key);
  Press(B_ENTER);
  EXPECT_TRUE(sent->WithCode(UPDATE_TRADE).empty());
  EXPECT_TRUE(sent->WithCode(REMOVE_TRADE).empty());
  Locked([&] {
    EXPECT_EQ(list->CountRows(), 3);
    EXPECT_EQ(list->FocusRow(), rows[0]);
    EXPECT_TRUE(SameColor(list->Color(B_COLOR_BACKGROUND), kSavedColor));
  });
  EXPECT_EQ(rows[0]->firstDigit, -1);
}

TEST_F(SellListViewTest, OnlyTheFirstByteCounts)
{
  // A key message whose text starts with a digit, as some keyboards send, counts as that digit.
  Locked([&] { list->KeyDown("7x", 2); });
  WaitSent(UPDATE_TRADE, 1);
  EXPECT_EQ(Counts(), std::vector<int>{7});
}

}  // namespace
