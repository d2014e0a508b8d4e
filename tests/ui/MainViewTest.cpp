// Tests of the main menu: its three entries, its size and font on a resize, focus and choosing.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Font.h"
#include "kit/interface/InterfaceDefs.h"
#include "tests/support/ControlWindow.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/Watchdog.h"
#include "ui/MainView.h"
#include "ui/Theme.h"

using kit::HeadlessDisplay;
using namespace std::chrono_literals;

namespace {

// The main menu filling a 1024 × 768 screen, in a window that records what reaches it.
class MainViewTest : public ::testing::Test {
protected:
  // BRect edges are inclusive, so 0 to 1023 and 0 to 767 cover 1024 × 768 pixels. The wait at the
  // end lets the window finish showing before a test reads frames or pixels; it uses EXPECT
  // because ASSERT macros cannot stand in a constructor.
  MainViewTest()
  {
    window = new RecordingWindow(BRect(0, 0, 1023, 767), log);
    view = new MainView(window->Bounds());
    window->AddChild(view);
    window->Show();
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
  }
  ~MainViewTest() override
  {
    // Quit needs the window locked, and it destroys the window together with the attached view, so
    // neither is deleted here.
    window->Lock();
    window->Quit();
  }

  template <typename Fn>
  auto Locked(Fn fn)
  {
    // The :: is needed: an unqualified call would find this one-argument member instead of the
    // free function.
    return ::Locked(window, fn);
  }

  BRect ListFrame()
  {
    return Locked([&] { return view->listView->Frame(); });
  }
  float ListFontSize()
  {
    return Locked([&] {
      BFont font;
      view->listView->GetFont(&font);
      return font.Size();
    });
  }
  std::vector<BMessage> Invocations()
  {
    // Key presses are handled on the window's own thread, so the log is read only once the display
    // is idle.
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
    return log->WithCode(MAIN_MENU_MSG);
  }

  // Members are built in this order before the constructor body runs, so the display and the log
  // exist when the window is made. They outlive it too, since the destructor body quits the window
  // first.
  kit::HeadlessDisplayScope display{1024, 768};
  Watchdog watchdog{30s, "main menu test"};
  std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
  RecordingWindow* window;
  MainView* view;
};

TEST_F(MainViewTest, ListsItsThreeEntriesWithTheirActions)
{
  struct Entry {
    std::string text;
    int8 action;
  };
  // In the order of the rows, which is not that of the action codes: row 0 carries action 2, row 1
  // action 1 and row 2 action 3.
  const std::vector<Entry> expected = {
    {"Verkauf", MAIN_MENU_SELL},
    {"Produkt Uebersicht", MAIN_MENU_PRODUCTS},
    {"Computer ausschalten", MAIN_MENU_EXIT},
  };
  Locked([&] {
    // A failed ASSERT leaves only this lambda; the checks after it in the test still run.
    ASSERT_EQ(view->listView->CountItems(), 3);
    for (int32 i = 0; i < 3; ++i) {
      auto* item = dynamic_cast<MainListItem*>(view->listView->ItemAt(i));
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->Text(), expected[size_t(i)].text);
      EXPECT_EQ(item->action, expected[size_t(i)].action);
      EXPECT_EQ(item->OutlineLevel(), 0u);
      EXPECT_TRUE(item->IsExpanded());
    }
    // Nothing is selected at the start, which the first Enter in the key test relies on.
    EXPECT_EQ(view->listView->CurrentSelection(), -1);
  });
  EXPECT_EQ(MAIN_MENU_PRODUCTS, 1);
  EXPECT_EQ(MAIN_MENU_SELL, 2);
  EXPECT_EQ(MAIN_MENU_EXIT, 3);
}

TEST_F(MainViewTest, ViewAndListAreSetUpAsTheMenuNeeds)
{
  Locked([&] {
    EXPECT_STREQ(view->Name(), "mainview");
    EXPECT_EQ(view->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
    // Masked, so further flags on the view do not fail the test.
    EXPECT_EQ(view->Flags() & (B_WILL_DRAW | B_FRAME_EVENTS), B_WILL_DRAW | B_FRAME_EVENTS);
    EXPECT_TRUE(SameColor(view->ViewColor(), kBorderColor));
    EXPECT_EQ(view->CountChildren(), 1);
    EXPECT_EQ(view->ChildAt(0), view->listView);

    MainListView* list = view->listView;
    EXPECT_STREQ(list->Name(), "tradeview");
    EXPECT_EQ(list->ListType(), B_SINGLE_SELECTION_LIST);
    EXPECT_EQ(list->ResizingMode(), uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP));
    EXPECT_EQ(list->Flags() & (B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
              B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    ASSERT_NE(list->InvocationMessage(), nullptr);
    EXPECT_EQ(list->InvocationMessage()->what, MAIN_MENU_MSG);
  });
}

TEST_F(MainViewTest, OnA1024By768ScreenTheListIsInsetBy20And30WithFont90)
{
  // The first layout uses fixed insets: 1023 - 20 = 1003 and 767 - 30 = 737. FrameResized with the
  // same bounds gives other values, as the next test shows.
  const BRect frame = ListFrame();
  EXPECT_FLOAT_EQ(frame.left, 20);
  EXPECT_FLOAT_EQ(frame.top, 30);
  EXPECT_FLOAT_EQ(frame.right, 1003);
  EXPECT_FLOAT_EQ(frame.bottom, 737);
  EXPECT_FLOAT_EQ(ListFontSize(), 90);
  // The border shows the menu's green.
  EXPECT_TRUE(SameColor(HeadlessDisplay::Pixel(10, 10), kBorderColor));
  // Past the list's right edge 1003 and bottom edge 737, in the corner opposite the first pixel.
  EXPECT_TRUE(SameColor(HeadlessDisplay::Pixel(1013, 757), kBorderColor));
  EXPECT_FALSE(SameColor(HeadlessDisplay::Pixel(512, 400), kBorderColor));
}

TEST_F(MainViewTest, AResizeInsetsByOneEightiethAndScalesTheFont)
{
  struct Case {
    float width;
    float height;
  };
  // The same bounds (the hook called as the kit would), then two real resizes of the window,
  // which the view follows on all sides.
  Locked([&] { view->FrameResized(1023, 767); });
  // The first case must match the direct FrameResized call above, because the loop resizes the
  // window only from the second case on.
  const std::vector<Case> cases = {{1023, 767}, {799, 599}, {1279, 1023}};
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case c = cases[i];
    if (i > 0) {
      Locked([&] { window->ResizeTo(c.width, c.height); });
      ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    }
    const BRect frame = ListFrame();
    // For width 799, dx is 9.9875, so the list ends at 789.0125 and the font is 0.08 × 779.025 =
    // 62.322.
    const float dx = c.width / 80;
    const float dy = c.height / 80;
    EXPECT_FLOAT_EQ(frame.left, dx) << c.width;
    EXPECT_FLOAT_EQ(frame.top, dy) << c.width;
    EXPECT_FLOAT_EQ(frame.right, c.width - dx) << c.width;
    EXPECT_FLOAT_EQ(frame.bottom, c.height - dy) << c.width;
    EXPECT_FLOAT_EQ(ListFontSize(), 0.08f * (c.width - 2 * dx)) << c.width;

    // Every entry has the height an item gets for the new font.
    Locked([&] {
      BFont font;
      view->listView->GetFont(&font);
      // An item outside the list, updated with the list's font, supplies the expected height
      // without fixing a number here.
      BStringItem reference("x");
      reference.Update(view->listView, &font);
      for (int32 index = 0; BListItem* item = view->listView->ItemAt(index); ++index)
        EXPECT_FLOAT_EQ(item->Height(), reference.Height()) << c.width << " item " << index;
    });
  }
}

TEST_F(MainViewTest, MakeFocusHandsTheFocusToTheList)
{
  Locked([&] { view->MakeFocus(true); });
  EXPECT_EQ(Locked([&] { return window->CurrentFocus(); }), view->listView);
}

TEST_F(MainViewTest, ArrowsSelectAndEnterInvokesWithIndexAndSource)
{
  // Keys go to the view with the focus, so without this the list would get none of them.
  Locked([&] { view->MakeFocus(true); });

  // Enter with nothing selected: the list still sends, with index -1, and the window finds no
  // entry in it.
  HeadlessDisplay::PressKey(B_ENTER);
  std::vector<BMessage> sent = Invocations();
  ASSERT_EQ(sent.size(), 1u);
  // The fallback 99 tells a missing index field from a sent -1.
  EXPECT_EQ(sent[0].GetInt32("index", 99), -1);

  struct Step {
    std::vector<uint8> keys;
    int32 index;
  };
  // The selection carries over from step to step, so the order matters: none to 0, 0 to 2, 2 to 1,
  // then 1 to 2 with one press to spare.
  const std::vector<Step> steps = {
    {{B_DOWN_ARROW}, 0},
    {{B_DOWN_ARROW, B_DOWN_ARROW}, 2},
    {{B_UP_ARROW}, 1},
    {{B_DOWN_ARROW, B_DOWN_ARROW, B_DOWN_ARROW}, 2},  // stays on the last
  };
  for (const Step& step : steps) {
    // Drops the previous step's message, so that exactly one must come from this Enter; the arrows
    // themselves must send none.
    log->Clear();
    for (uint8 key : step.keys)
      HeadlessDisplay::PressKey(key);
    HeadlessDisplay::PressKey(B_ENTER);
    sent = Invocations();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].GetInt32("index", 99), step.index);
    EXPECT_EQ(sent[0].GetPointer("source"), static_cast<void*>(view->listView));
    EXPECT_TRUE(sent[0].HasField("when"));
  }
}

}  // namespace
