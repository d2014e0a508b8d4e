// Tests of list views: selection by keys and clicks, invoking, fonts, scrolling and owning items.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kit/app/Message.h"
#include "kit/interface/ListItem.h"
#include "kit/interface/ListView.h"
#include "kit/kernel/OS.h"
#include "tests/support/ControlWindow.h"
#include "tests/support/ScreenArea.h"

namespace {

// Injects keys, clicks and wheel notches into a list in a shown window and checks its selection,
// its invocation messages, its pixels and its scrolling. The fixtures build the list, attach and
// focus it before showing the window. A test then sends input, waits with Idle() so that the
// window has handled it, and reads the list under the window's lock. Invocations are read back
// from the recorded messages by their kMenu code. The ownership tests need no input and use lists
// without a window.
constexpr uint32 kMenu = FourCC("&MMM");

// Tells when it is deleted.
class TracedItem : public BStringItem {
public:
  // The flag is only stored here and is written by the destructor, so it must outlive the item.
  TracedItem(const char* text, bool* deleted) : BStringItem(text), fDeleted(deleted) {}
  ~TracedItem() override { *fDeleted = true; }

private:
  bool* fDeleted;
};

// Passes every key on to the list, as the main menu's list does, and counts them.
class PassingListView : public BListView {
public:
  explicit PassingListView(BRect frame) : BListView(frame, "tradeview") {}
  void KeyDown(const char* bytes, int32 numBytes) override
  {
    // The count is a plain int without its own lock, so tests read it while holding the window's
    // lock.
    ++keys;
    BListView::KeyDown(bytes, numBytes);
  }
  int keys = 0;
};

class ListViewTest : public ControlWindowTest {
protected:
  void SetUp() override
  {
    // Both edges of a BRect count, so the list is 200 pixels wide and 100 high.
    list = new PassingListView(BRect(10, 10, 209, 109));
    list->SetInvocationMessage(new BMessage(kMenu));
    // The items get the indices 0, 1 and 2 in this order, and the tests rely on those numbers.
    for (const char* text : {"Verkauf", "Produkt Uebersicht", "Computer ausschalten"})
      list->AddItem(new BStringItem(text));
    window->AddChild(list);
    // With the focus set here, injected keys reach the list without a click first.
    list->MakeFocus(true);
    ShowWindow();
  }

  int32 Selection()
  {
    WindowLocker lock(window);
    return list->CurrentSelection();
  }

  PassingListView* list;
};

TEST_F(ListViewTest, ArrowsMoveTheSelection)
{
  // Each step starts from the selection the previous one left, so the order of the table matters.
  // The fourth down arrow stays at 2 and the third up arrow stays at 0: the selection stops at the
  // ends and does not wrap.
  struct Step {
    uint8 key;
    int32 expected;
  };
  const Step steps[] = {
    {B_DOWN_ARROW, 0}, {B_DOWN_ARROW, 1}, {B_DOWN_ARROW, 2}, {B_DOWN_ARROW, 2},
    {B_UP_ARROW, 1},   {B_UP_ARROW, 0},   {B_UP_ARROW, 0},   {B_END, 2},
    {B_HOME, 0},
  };
  EXPECT_EQ(Selection(), -1);
  for (const Step& step : steps) {
    kit::HeadlessDisplay::PressKey(step.key);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Selection(), step.expected) << "after key " << int(step.key);
  }
  WithLock([&] {
    EXPECT_EQ(list->keys, int(std::size(steps))) << "every key went through the subclass's KeyDown";
    // Clears the selection to -1. From there a down arrow selects item 0, as the first step
    // showed, and an up arrow selects the last one.
    list->DeselectAll();
  });
  kit::HeadlessDisplay::PressKey(B_UP_ARROW);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Selection(), 2) << "up from no selection selects the last item";
}

TEST_F(ListViewTest, EnterInvokesWithIndexSourceAndWhen)
{
  const bigtime_t before = system_time();
  // Enter is pressed once with nothing selected and once after two down arrows, which go from -1
  // to 0 to 1. Both presses must invoke, with the indices -1 and 1.
  kit::HeadlessDisplay::PressKey(B_ENTER);
  kit::HeadlessDisplay::PressKey(B_DOWN_ARROW);
  kit::HeadlessDisplay::PressKey(B_DOWN_ARROW);
  kit::HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(Idle());
  std::vector<BMessage> invoked = WaitFor(kMenu, 2);
  ASSERT_EQ(invoked.size(), 2u);
  // The default of 99 tells a message without an index from one that holds -1.
  EXPECT_EQ(invoked[0].GetInt32("index", 99), -1) << "nothing selected";
  EXPECT_EQ(invoked[1].GetInt32("index", 99), 1);
  for (const BMessage& m : invoked) {
    EXPECT_EQ(m.GetPointer("source"), list);
    int64 when = 0;
    ASSERT_EQ(m.FindInt64("when", &when), B_OK);
    EXPECT_GE(when, before);
  }
}

TEST_F(ListViewTest, ClickSelectsAndDoubleClickInvokes)
{
  BRect third, first;
  WithLock([&] {
    third = list->ConvertToScreen(list->ItemFrame(2));
    first = list->ConvertToScreen(list->ItemFrame(0));
  });
  auto middle = [](BRect r) { return BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
  kit::HeadlessDisplay::Click(middle(first));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Selection(), 0);
  // There is no message to wait for here, so the log is read after Idle(), when the click has been
  // handled.
  EXPECT_TRUE(log->WithCode(kMenu).empty()) << "a single click only selects";

  // The double click lands on another item than the click before, so both the selection and the
  // index 2 must come from it.
  kit::HeadlessDisplay::DoubleClick(middle(third));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Selection(), 2);
  std::vector<BMessage> invoked = WaitFor(kMenu, 1);
  ASSERT_EQ(invoked.size(), 1u);
  EXPECT_EQ(invoked[0].GetInt32("index", 99), 2);

  // This point is below the items only while the three of them together are shorter than the
  // list's 100 pixels. A much larger default font would put an item under it.
  kit::HeadlessDisplay::Click(BPoint(middle(first).x, ScreenFrame(list).bottom - 2));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Selection(), 2) << "a click below the items changes nothing";
}

TEST_F(ListViewTest, SelectedItemIsHighlighted)
{
  kit::HeadlessDisplay::PressKey(B_DOWN_ARROW);
  kit::HeadlessDisplay::PressKey(B_DOWN_ARROW);
  ASSERT_TRUE(Idle());
  BRect second, first;
  WithLock([&] {
    second = list->ConvertToScreen(list->ItemFrame(1));
    first = list->ConvertToScreen(list->ItemFrame(0));
  });
  rgb_color selected = ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
  // The expected colour is made opaque before it is compared with a pixel of the screen.
  selected.alpha = 255;
  // The right end of the item's top row is sampled because the short text does not reach it.
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(int32(second.right) - 1, int32(second.top)), selected);
  EXPECT_EQ(kit::HeadlessDisplay::Pixel(int32(first.right) - 1, int32(first.top)), make_color(255, 255, 255));
  EXPECT_GT(kit::HeadlessDisplay::CountPixelsNot(second, selected), 10) << "the item's text";
}

TEST_F(ListViewTest, FontChangeResizesTheItemsAndRedraws)
{
  float before = 0;
  WithLock([&] { before = list->ItemAt(0)->Height(); });
  BRect area = ScreenFrame(list);
  area.bottom = area.top + 60;
  std::vector<uint32> small;
  // Keeps the number of non-white pixels of each of the 61 rows as a fingerprint of the list in
  // the old font.
  for (int32 y = int32(area.top); y <= int32(area.bottom); ++y)
    small.push_back(kit::HeadlessDisplay::CountPixelsNot(BRect(area.left, float(y), area.right, float(y)),
                                                        make_color(255, 255, 255)));
  WithLock([&] {
    BFont font;
    font.SetSize(24);
    list->SetFont(&font);
    list->Invalidate();
    font_height fh;
    font.GetHeight(&fh);
    // The new height must hold at once, under the same lock as SetFont and before the redraw. It
    // is the font's line height rounded up, with the padding above and below.
    EXPECT_EQ(list->ItemAt(0)->Height(),
              std::ceil(fh.ascent + fh.descent + fh.leading) + 2 * BStringItem::kVerticalPadding);
    EXPECT_GT(list->ItemAt(0)->Height(), before);
    // Items stand without a gap, so the second one begins exactly where the height of the first
    // one ends.
    EXPECT_EQ(list->ItemFrame(1).top, list->ItemAt(0)->Height());
  });
  ASSERT_TRUE(Idle());
  int32 differing = 0, i = 0;
  // Reads the same rows again in the same order, so that i finds the old count for each.
  for (int32 y = int32(area.top); y <= int32(area.bottom); ++y, ++i)
    if (uint32(kit::HeadlessDisplay::CountPixelsNot(BRect(area.left, float(y), area.right, float(y)),
                                                    make_color(255, 255, 255))) != small[size_t(i)])
      ++differing;
  EXPECT_GT(differing, 10) << "the list was drawn again in the new font";
}

TEST_F(ListViewTest, ScrollsToKeepTheSelectionInView)
{
  WithLock([&] {
    // With the three items of SetUp the list now holds 33, far more than fit into 100 pixels.
    for (int i = 0; i < 30; ++i)
      list->AddItem(new BStringItem(("Eintrag " + std::to_string(i)).c_str()));
  });
  kit::HeadlessDisplay::PressKey(B_END);
  ASSERT_TRUE(Idle());
  WithLock([&] {
    BRect bounds = list->Bounds();
    BRect last = list->ItemFrame(list->CountItems() - 1);
    EXPECT_GT(bounds.top, 0);
    EXPECT_TRUE(bounds.Contains(last)) << "the last item is in view";
  });
  kit::HeadlessDisplay::PressKey(B_HOME);
  ASSERT_TRUE(Idle());
  WithLock([&] { EXPECT_EQ(list->Bounds().top, 0); });
  kit::HeadlessDisplay::PressKey(B_PAGE_DOWN);
  ASSERT_TRUE(Idle());
  // Page down starts from item 0, so it must move by more than the single item an arrow key would.
  EXPECT_GT(Selection(), 1);
}

TEST(ListViewOwnershipTest, TheListDeletesItsItemsButNotRemovedOnes)
{
  bool keptDeleted = false, removedDeleted = false;
  auto* removed = new TracedItem("weg", &removedDeleted);
  {
    BListView list(BRect(0, 0, 99, 99), "list");
    list.AddItem(new TracedItem("bleibt", &keptDeleted));
    // Inserting at index 0 moves the other item to index 1. After the removal that item is alone
    // at index 0, so both 1 and -1 are outside the list.
    list.AddItem(removed, 0);
    EXPECT_EQ(list.ItemAt(0), removed);
    EXPECT_EQ(list.CountItems(), 2);
    EXPECT_FALSE(list.AddItem(removed)) << "an item is in a list once";
    EXPECT_TRUE(list.RemoveItem(removed));
    EXPECT_EQ(list.ItemAt(1), nullptr);
    EXPECT_EQ(list.ItemAt(-1), nullptr);
  }
  EXPECT_TRUE(keptDeleted);
  EXPECT_FALSE(removedDeleted);
  // Removing an item hands it back to the caller, who has to delete it.
  delete removed;
}

TEST(ListViewOwnershipTest, SingleSelectionKeepsOneItem)
{
  BListView list(BRect(0, 0, 99, 99), "list");
  for (const char* text : {"a", "b", "c"})
    list.AddItem(new BStringItem(text));
  list.Select(0);
  // The second argument asks to extend the selection, but a list in its default mode replaces it:
  // item 0 is deselected and there is no second selected item.
  list.Select(2, true);
  EXPECT_EQ(list.CurrentSelection(), 2);
  EXPECT_EQ(list.CurrentSelection(1), -1);
  EXPECT_FALSE(list.ItemAt(0)->IsSelected());
  list.SetListType(B_MULTIPLE_SELECTION_LIST);
  // In a multiple selection list the same call keeps item 2. The selected items are counted by
  // their position, so 0 comes before 2 although it was selected later.
  list.Select(0, true);
  EXPECT_EQ(list.CurrentSelection(0), 0);
  EXPECT_EQ(list.CurrentSelection(1), 2);
  list.DeselectAll();
  EXPECT_EQ(list.CurrentSelection(), -1);
  list.Select(7);
  EXPECT_EQ(list.CurrentSelection(), -1) << "an index outside the list selects nothing";
}

TEST(ListViewOwnershipTest, ItemHeightsComeFromTheListsFontWhenAdded)
{
  BListView list(BRect(0, 0, 99, 99), "list");
  BFont font;
  font.SetSize(90);
  list.SetFont(&font);
  auto* item = new BStringItem("Verkauf");
  list.AddItem(item);
  font_height fh;
  font.GetHeight(&fh);
  EXPECT_EQ(item->Height(), std::ceil(fh.ascent + fh.descent + fh.leading) + 2 * BStringItem::kVerticalPadding);
  // With a height of h the item covers the rows 0 to h - 1, so row h is already below it.
  EXPECT_EQ(list.IndexOf(BPoint(5, item->Height() - 1)), 0);
  EXPECT_EQ(list.IndexOf(BPoint(5, item->Height())), -1);
  font.SetSize(12);
  // Update takes its measure from the font passed in, not from the list, whose font was set at
  // size 90.
  item->Update(&list, &font);
  EXPECT_LT(item->Height(), 20);
}

}  // namespace

namespace {

class ListViewWheelTest : public ControlWindowTest {
protected:
  void SetUp() override
  {
    list = new BListView(BRect(10, 10, 209, 109), "menu");
    for (int32 i = 0; i < 30; ++i)
      list->AddItem(new BStringItem(("Eintrag " + std::to_string(i)).c_str()));
    window->AddChild(list);
    list->MakeFocus(true);
    ShowWindow();
    // Selecting item 1 gives the wheel test a value that differs from both no selection and the
    // first item.
    WithLock([&] { list->Select(1); });
    ASSERT_TRUE(Idle());
  }

  float Top()
  {
    WindowLocker lock(window);
    return list->Bounds().top;
  }

  // An item's place on the screen as the list is scrolled now.
  BRect ItemOnScreen(int32 index)
  {
    WindowLocker lock(window);
    // Item frames are in the list's own coordinates, so the scroll offset is taken off. With the
    // list at screen row 10 and scrolled to 60, an item at 60 appears at row 10.
    const BPoint origin = kit::HeadlessDisplay::ViewFrame(list).LeftTop() - list->Bounds().LeftTop();
    return list->ItemFrame(index).OffsetByCopy(origin);
  }

  int32 Selection()
  {
    WindowLocker lock(window);
    return list->CurrentSelection();
  }

  BListView* list;
};

TEST_F(ListViewWheelTest, TheWheelScrollsByWholeItemsAndLeavesTheSelection)
{
  float itemHeight = 0, lastTop = 0;
  WithLock([&] {
    // Height() is bottom minus top, one less than the number of rows, hence the 1 added here and
    // below.
    itemHeight = list->ItemFrame(0).Height() + 1;
    // The smallest offset that shows the last item whole. With items 18 high, 30 of them take 540
    // rows; less the 100 visible ones that leaves 440, which rounds up to 25 items or 450.
    lastTop = list->ItemFrame(29).bottom + 1 - (list->Bounds().Height() + 1);
  });
  const BRect fourth = ItemOnScreen(3);
  const std::vector<uint32> fourthBefore = ScreenArea(fourth);
  const BPoint inside = Middle(list);

  struct Step {
    float notches;
    float top;  // in items, −1: as far as the list goes
  };
  // One notch moves three items, and each step goes on from the last: 0, 3, 6, 3, then stopped at
  // 0 by five notches back. At the end of the list a further 0.2 notches change nothing.
  const Step steps[] = {{1, 3}, {1, 6}, {-1, 3}, {-5, 0}, {100, -1}, {0.2f, -1}, {-100, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.notches);
    kit::HeadlessDisplay::Wheel(inside, step.notches);
    ASSERT_TRUE(Idle());
    const float top = Top();
    EXPECT_EQ(std::fmod(top, itemHeight), 0) << "the top item is shown whole";
    if (step.top >= 0)
      EXPECT_EQ(top, step.top * itemHeight);
    else
      EXPECT_EQ(top, std::ceil(lastTop / itemHeight) * itemHeight) << "the last item comes into view";
    EXPECT_EQ(Selection(), 1) << "the wheel selects nothing";
  }
  // The last step left the list at the top, so one notch brings the item with index 3 there.
  kit::HeadlessDisplay::Wheel(inside, 1);
  ASSERT_TRUE(Idle());
  // The fourth item is now the list's top one, drawn as it was before.
  const BRect listTop = ScreenFrame(list);
  EXPECT_EQ(ScreenArea(BRect(listTop.left, listTop.top, listTop.right, listTop.top + fourth.Height())), fourthBefore);
}

}  // namespace
