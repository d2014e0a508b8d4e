// Tests of the page stack: one page shown at a time, pages never moved, the screen showing it.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "tests/support/Watchdog.h"
#include "ui/QuorStackView.h"

using namespace std::chrono_literals;

namespace {

// A page that counts how often the stack hides and shows it.
class CountingPage : public BView {
public:
  // Following all sides is what lets a page grow with the stack in the resize test.
  explicit CountingPage(BRect frame) : BView(frame, "page", B_FOLLOW_ALL_SIDES, B_WILL_DRAW) {}

  void Hide() override
  {
    // Counts calls, not state, so a redundant Hide shows up even if a later Show balances it.
    ++hides;
    BView::Hide();
  }
  void Show() override
  {
    ++shows;
    BView::Show();
  }

  int hides = 0;
  int shows = 0;
};

class QuorStackViewTest : public ::testing::Test {
protected:
  QuorStackViewTest()
  {
    // Coordinates are inclusive, so 0 to 399 by 0 to 299 covers the 400 by 300 display. The
    // display member is initialised before this body runs, so it exists before the window.
    window = new BWindow(BRect(0, 0, 399, 299), "stack", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    window->Lock();
    stack = new QuorStackView(kFrame, "view stack", 3, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS);
    // Pages are built with the stack's own size, as every caller does.
    for (auto& page : pages)
      page = new CountingPage(stack->Bounds());
    // An array of CountingPage pointers does not convert to an array of BView pointers, hence the
    // copy.
    BView* array[3] = {pages[0], pages[1], pages[2]};
    stack->AddViews(array);
    window->AddChild(stack);
  }
  ~QuorStackViewTest() override
  {
    // The pixel test ends with the window unlocked, the others with it locked. Quit needs the lock
    // and deletes the window with its attached views, while the display member still exists.
    if (!window->IsLocked())
      window->Lock();
    window->Quit();
  }

  void ExpectShown(int32 shown)
  {
    EXPECT_EQ(stack->CurrentView(), shown);
    for (int32 i = 0; i < 3; ++i) {
      // Hiding nests: a page at level 2 would stay hidden after one Show, which IsHidden alone
      // would not reveal beforehand.
      EXPECT_EQ(pages[size_t(i)]->IsHidden(), i != shown) << "page " << i;
      // Counted hiding: a page that is not current is hidden exactly once.
      EXPECT_EQ(pages[size_t(i)]->HideLevel(), i == shown ? 0 : 1) << "page " << i;
    }
  }

  static constexpr BRect kFrame = BRect(20, 10, 219, 109);
  kit::HeadlessDisplayScope display{400, 300};
  Watchdog watchdog{30s, "stack view test"};
  BWindow* window;
  QuorStackView* stack;
  std::array<CountingPage*, 3> pages{};
};

TEST_F(QuorStackViewTest, AddViewsShowsOnlyTheFirstPageAndAddsAllInOrder)
{
  ExpectShown(0);
  ASSERT_EQ(stack->CountChildren(), 3);
  for (int32 i = 0; i < 3; ++i)
    EXPECT_EQ(stack->ChildAt(i), pages[size_t(i)]);
  EXPECT_EQ(pages[0]->hides, 0);
  EXPECT_EQ(pages[1]->hides, 1);
  EXPECT_EQ(pages[2]->hides, 1);
  EXPECT_STREQ(stack->Name(), "view stack");
  EXPECT_EQ(stack->Flags(), uint32(B_WILL_DRAW | B_FRAME_EVENTS));
}

TEST_F(QuorStackViewTest, SelectViewSwapsTheShownPage)
{
  stack->SelectView(1);
  ExpectShown(1);
  EXPECT_EQ(pages[0]->hides, 1);
  EXPECT_EQ(pages[1]->shows, 1);
  EXPECT_EQ(pages[2]->shows, 0);

  stack->SelectView(2);
  ExpectShown(2);
  stack->SelectView(0);
  ExpectShown(0);
}

struct IgnoredCase {
  const char* what;
  int32 index;
};

void PrintTo(const IgnoredCase& c, std::ostream* out)
{
  *out << c.what;
}

class QuorStackViewIgnoreTest : public QuorStackViewTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(QuorStackViewIgnoreTest, LeavesEverythingAsItWas)
{
  // Starting from page 2 makes a wrong fallback to page 0 visible.
  stack->SelectView(2);
  const std::array<int, 3> hides = {pages[0]->hides, pages[1]->hides, pages[2]->hides};
  const std::array<int, 3> shows = {pages[0]->shows, pages[1]->shows, pages[2]->shows};
  // Flushes the update left by the switch above, so a later pending update can only come from the
  // ignored call.
  window->UpdateIfNeeded();
  ASSERT_FALSE(window->NeedsUpdate());

  stack->SelectView(GetParam().index);

  ExpectShown(2);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i]->hides, hides[i]) << GetParam().what;
    EXPECT_EQ(pages[i]->shows, shows[i]) << GetParam().what;
  }
  EXPECT_FALSE(window->NeedsUpdate()) << "nothing is redrawn for " << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Indices, QuorStackViewIgnoreTest,
                         ::testing::Values(IgnoredCase{"the current page", 2}, IgnoredCase{"one past the end", 3},
                                           IgnoredCase{"far past the end", 1000}, IgnoredCase{"minus one", -1},
                                           IgnoredCase{"the lowest int32", INT32_MIN}));

TEST_F(QuorStackViewTest, NeverMovesOrResizesItsPages)
{
  stack->SelectView(2);
  stack->SelectView(1);
  for (CountingPage* page : pages)
    EXPECT_EQ(page->Frame(), BRect(0, 0, 199, 99));
  // Resized from outside, the pages follow by their own resizing mode only.
  stack->ResizeBy(50, 20);
  // The width edge goes from 199 to 249 and the height edge from 99 to 119, on hidden pages too.
  for (CountingPage* page : pages)
    EXPECT_EQ(page->Frame(), BRect(0, 0, 249, 119));
}

TEST_F(QuorStackViewTest, TheScreenShowsTheSelectedPage)
{
  const std::array<rgb_color, 3> colours = {make_color(200, 0, 0), make_color(0, 0, 200), make_color(0, 160, 0)};
  for (size_t i = 0; i < 3; ++i)
    pages[i]->SetViewColor(colours[i]);
  // The window's own thread needs the lock to draw; waiting while holding it would stall.
  window->Unlock();
  window->Show();
  ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
  // The borderless window sits at the screen origin, so the point (70, 60) is the same in both
  // coordinate systems.
  const BPoint inside(kFrame.left + 50, kFrame.top + 50);
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(inside), colours[0]);

  for (int32 index : {2, 1, 0, 1}) {
    window->Lock();
    stack->SelectView(index);
    window->Unlock();
    ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
    EXPECT_EQ(kit::HeadlessDisplay::Pixel(inside), colours[size_t(index)]) << "page " << index;
    // The corner (219, 109) is the last pixel inside the inclusive frame, so the page must fill it
    // completely.
    EXPECT_EQ(kit::HeadlessDisplay::Pixel(BPoint(kFrame.right, kFrame.bottom)), colours[size_t(index)]);
  }
}

}  // namespace
