// Tests of the layout: cells by weight, rows and columns, nesting, labels and form dividers.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "ui/Layout.h"

namespace {

// A view with a size of its own, as a picture or a label has.
class SizedView : public BView {
public:
  // The one height serves twice: as the height of the starting frame and as the height reported
  // later. The frame may be resized afterwards, the reported height may not.
  SizedView(float width, float preferredHeight, uint32 mode = B_FOLLOW_NONE)
    : BView(BRect(0, 0, width, preferredHeight), "sized", mode, 0), fPreferredHeight(preferredHeight)
  {
  }

  // The width is read from the current bounds, not from the constructor's argument. A view that
  // was 40 wide and has been stretched to 300 therefore reports 300, while its height still comes
  // back as the constructor gave it.
  void GetPreferredSize(float* width, float* height) override
  {
    *width = Bounds().Width();
    *height = fPreferredHeight;
  }

private:
  // Kept apart from the frame so that resizing the view does not change what it asks for.
  float fPreferredHeight;
};

// Records what the view saw while the layout placed it and when it joined the window.
class ProbeView : public BView {
public:
  // The 3 by 3 frame at the origin matches none of the cells expected in the test, so an unplaced
  // probe cannot pass for a placed one.
  ProbeView() : BView(BRect(0, 0, 3, 3), "probe", B_FOLLOW_NONE, 0) {}

  // Works only if the layout sizes its views through this virtual call. The parent is looked up
  // before the base class resizes anything, so the flag describes the moment placing began.
  void ResizeToPreferred() override
  {
    hadParentWhenPlaced = Parent() != nullptr;
    BView::ResizeToPreferred();
  }
  // Copies the frame at the moment of joining; reading Frame() later would not tell whether the
  // view was placed before or after it was attached.
  void AttachedToWindow() override { frameWhenAttached = Frame(); }

  // Empty means ResizeToPreferred() has not run at all, which is different from false, where it
  // ran while the view had no parent.
  std::optional<bool> hadParentWhenPlaced;
  BRect frameWhenAttached;
};

// Edges are compared with a small tolerance because shares such as 100 / 3 have no exact float
// value. The checks do not abort, so one failure reports all the edges that are off, tagged with
// the given text.
void ExpectFrame(const BRect& actual, const BRect& expected, const char* what)
{
  constexpr float kTolerance = 1e-3f;
  EXPECT_NEAR(actual.left, expected.left, kTolerance) << what;
  EXPECT_NEAR(actual.top, expected.top, kTolerance) << what;
  EXPECT_NEAR(actual.right, expected.right, kTolerance) << what;
  EXPECT_NEAR(actual.bottom, expected.bottom, kTolerance) << what;
}

// Gives a test a locked window on a headless display. Layouts go into it with AddChild(), which is
// what triggers their first computation.
class LayoutTest : public ::testing::Test {
protected:
  LayoutTest()
  {
    // Both edges of a BRect belong to it, so 0 to 1199 and 0 to 799 cover the 1200 by 800 display.
    // The lock taken here is held through the test body, which lets tests change views directly.
    window = new BWindow(BRect(0, 0, 1199, 799), "layout", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    window->Lock();
  }
  // Quit() must be called with the looper locked, and the constructor's lock is still held here.
  // It also disposes of the window, so there is no delete.
  ~LayoutTest() override { window->Quit(); }

  // As a member it exists before the constructor body creates the window, and it goes away only
  // after the destructor body has quit it. The window thus has a display for its whole life.
  kit::HeadlessDisplayScope display{1200, 800};
  BWindow* window;
};

// --- The arithmetic of the cells -----------------------------------------------------------

struct Cell {
  // Plain and Label are both added without centring and differ in the view class used. Picture is
  // the kind added as centred, and Spacer creates no view.
  enum Kind { Plain, Picture, Label, Spacer };
  Kind kind;
  // Relative to the sum of the weights in the layout: 15, 70 and 15 in a row of 1000 give cells
  // 150, 700 and 150 wide.
  float weight;
  BRect expected = BRect();  // in the layout's coordinates; unused for a spacer
  float ownWidth = 0;        // Picture and Label: the view's width before it is placed
  float preferredHeight = 0; // Picture and Label
};

struct LayoutCase {
  const char* name;
  signed char orientation;
  float width;
  float height;
  std::vector<Cell> cells;
};

// GoogleTest finds this overload through the argument's namespace and prints the readable name
// instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
  *out << c.name;
}

enum class Attach { BeforeItems, AfterItems };

void PrintTo(Attach attach, std::ostream* out)
{
  *out << (attach == Attach::BeforeItems ? "attached first" : "attached last");
}

// Pairs a layout case with a moment of attaching, so the ten cases run twice and both ways must
// end in the same frames.
class LayoutArithmeticTest : public LayoutTest,
                             public ::testing::WithParamInterface<std::tuple<LayoutCase, Attach>> {};

TEST_P(LayoutArithmeticTest, PlacesEveryChildInItsCell)
{
  const auto& [layoutCase, attach] = GetParam();
  // Away from the window's origin: children are placed in the layout's own coordinates.
  auto* layout = new Layout(BRect(10, 20, 10 + layoutCase.width, 20 + layoutCase.height), "layout", B_FOLLOW_ALL_SIDES);
  // Has to come before the layout can compute anything, since changing the orientation does not by
  // itself move views that are already placed.
  layout->SetAlignment(layoutCase.orientation);
  // With the layout in the window from the start, the cells are recomputed as items arrive.
  // Attached last, they are computed from the complete list.
  if (attach == Attach::BeforeItems)
    window->AddChild(layout);

  std::vector<std::pair<BView*, BRect>> placed;
  for (const Cell& cell : layoutCase.cells) {
    BView* view = nullptr;
    switch (cell.kind) {
    // The continue applies to the loop, not the switch: a spacer takes up weight but has no view
    // to add or to check.
    case Cell::Spacer:
      layout->AddSpacer(cell.weight);
      continue;
    case Cell::Plain:
      view = new BView(BRect(0, 0, 5, 5), "plain", B_FOLLOW_NONE, 0);
      break;
    case Cell::Picture:
    case Cell::Label:
      view = new SizedView(cell.ownWidth, cell.preferredHeight);
      break;
    }
    // The last argument asks for centring with the view's own width kept. Without it the view gets
    // the full width of its cell.
    layout->AddView(view, cell.weight, cell.kind == Cell::Picture);
    placed.emplace_back(view, cell.expected);
  }
  if (attach == Attach::AfterItems)
    window->AddChild(layout);

  // Spacers do not count as children: the picture row has three cells but two children. A wrong
  // count stops the test here, before the loop asks for children by index.
  ASSERT_EQ(layout->CountChildren(), int32(placed.size()));
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(layout->ChildAt(int32(i)), placed[i].first) << "children in the order added";
    ExpectFrame(placed[i].first->Frame(), placed[i].second, layoutCase.name);
  }
  ExpectFrame(layout->Frame(), BRect(10, 20, 10 + layoutCase.width, 20 + layoutCase.height), "the layout itself stays");
}

const float kThird = 100.0f / 3.0f;

// Expected frames follow from share = size * weight / sum. In the row of 1000 a picture's cell is
// 150 wide, so a 100 wide picture starts at (150 - 100) / 2 = 25, and the second at 850 + 25 =
// 875. In the row of 100 the last cell has 33.33 left and is rounded up to 34, so its right edge
// lies at 100.67, slightly past the layout. Centring uses the unrounded share.
const LayoutCase kLayoutCases[] = {
  {"column 7/70/13/10 of height 100", VERTIKAL, 50, 100,
   {{Cell::Plain, 7, BRect(0, 0, 50, 7)},
    {Cell::Plain, 70, BRect(0, 7, 50, 77)},
    {Cell::Plain, 13, BRect(0, 77, 50, 90)},
    {Cell::Plain, 10, BRect(0, 90, 50, 100)}}},
  {"row of 1000 with two centred pictures around a spacer", HORIZONTAL, 1000, 80,
   {{Cell::Picture, 15, BRect(25, 20, 125, 60), 100, 40},
    {Cell::Spacer, 70},
    {Cell::Picture, 15, BRect(875, 20, 975, 60), 100, 40}}},
  {"row of 99 in thirds", HORIZONTAL, 99, 30,
   {{Cell::Plain, 1, BRect(0, 0, 33, 30)},
    {Cell::Plain, 1, BRect(33, 0, 66, 30)},
    {Cell::Plain, 1, BRect(66, 0, 99, 30)}}},
  {"row of 100 in thirds: the last cell is rounded up", HORIZONTAL, 100, 30,
   {{Cell::Plain, 1, BRect(0, 0, kThird, 30)},
    {Cell::Plain, 1, BRect(kThird, 0, 2 * kThird, 30)},
    {Cell::Plain, 1, BRect(2 * kThird, 0, 2 * kThird + 34, 30)}}},
  {"labels take the cell's width and sit in its middle", VERTIKAL, 300, 100,
   {{Cell::Label, 1, BRect(0, 15, 300, 35), 40, 20},
    // Last cell: 50 high, centred by its share.
    {Cell::Label, 1, BRect(0, 65, 300, 85), 40, 20}}},
  {"a label in a row is centred in the row's height", HORIZONTAL, 300, 100,
   {{Cell::Label, 1, BRect(0, 40, 150, 60), 40, 20}, {Cell::Plain, 1, BRect(150, 0, 300, 100)}}},
  {"a centred picture in a column", VERTIKAL, 300, 100,
   {{Cell::Picture, 3, BRect(100, 27.5f, 200, 47.5f), 100, 20}, {Cell::Spacer, 1}}},
  {"a centred picture in the last cell of a column", VERTIKAL, 300, 101,
   // Share 50.5, last cell ceil(101 - 50.5) = 51 high; centred by the share: 50.5 + (50.5 - 10) / 2.
   {{Cell::Spacer, 1}, {Cell::Picture, 1, BRect(120, 70.75f, 180, 80.75f), 60, 10}}},
  {"a centred picture in a last cell that was rounded up", HORIZONTAL, 100, 30,
   // Centred by the share 33.33..., not by the rounded-up 34.
   {{Cell::Spacer, 2}, {Cell::Picture, 1, BRect(2 * kThird + (kThird - 10) / 2, 10, 2 * kThird + (kThird + 10) / 2, 20), 10, 10}}},
  {"a spacer first shifts the rest", HORIZONTAL, 200, 10,
   {{Cell::Spacer, 1}, {Cell::Plain, 3, BRect(50, 0, 200, 10)}}},
};

// Test names may hold only letters, digits and underscores, so "row of 99 in thirds" becomes
// "row_of_99_in_thirds_attachedFirst". Names must also be unique, so two cases must not differ in
// punctuation alone.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<LayoutCase, Attach>>& info)
{
  std::string name;
  // The cast matters because isalnum() is undefined for negative values, which a plain char can
  // have.
  for (const char* c = std::get<0>(info.param).name; *c != '\0'; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  // Without this suffix the two runs of a case would share one name, which GoogleTest rejects.
  name += std::get<1>(info.param) == Attach::BeforeItems ? "_attachedFirst" : "_attachedLast";
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutArithmeticTest,
                         ::testing::Combine(::testing::ValuesIn(kLayoutCases),
                                            ::testing::Values(Attach::BeforeItems, Attach::AfterItems)),
                         CaseName);

// --- When the layout is computed -----------------------------------------------------------

TEST_F(LayoutTest, IsAColumnThatDrawsNothingUntilToldOtherwise)
{
  // SetAlignment() is deliberately left out in this test, so the frames below show the default
  // orientation.
  auto* layout = new Layout(BRect(0, 0, 100, 100), "column", B_FOLLOW_ALL_SIDES);
  // An exact comparison: a B_WILL_DRAW flag added to the layout would fail here.
  EXPECT_EQ(layout->Flags(), uint32(B_FRAME_EVENTS));
  EXPECT_EQ(layout->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
  EXPECT_STREQ(layout->Name(), "column");
  auto* first = new BView(BRect(0, 0, 5, 5), "first", B_FOLLOW_NONE, 0);
  auto* second = new BView(BRect(0, 0, 5, 5), "second", B_FOLLOW_NONE, 0);
  layout->AddView(first, 1, false);
  layout->AddView(second, 1, false);
  window->AddChild(layout);
  ExpectFrame(first->Frame(), BRect(0, 0, 100, 50), "top half");
  ExpectFrame(second->Frame(), BRect(0, 50, 100, 100), "bottom half");
}

struct AlignmentCase {
  signed char orientation;
  bool row;
};

// The cast to int prints a number; streamed as it is, a signed char would come out as a character.
void PrintTo(const AlignmentCase& c, std::ostream* out)
{
  *out << "orientation " << int(c.orientation);
}

class LayoutAlignmentTest : public LayoutTest, public ::testing::WithParamInterface<AlignmentCase> {};

// The 100 by 60 layout makes the two outcomes easy to tell apart: a row halves the width to 50, a
// column halves the height to 30.
TEST_P(LayoutAlignmentTest, OnlyHorizontalMakesARow)
{
  auto* layout = new Layout(BRect(0, 0, 100, 60), "layout", B_FOLLOW_ALL_SIDES);
  layout->SetAlignment(GetParam().orientation);
  auto* first = new BView(BRect(0, 0, 5, 5), "first", B_FOLLOW_NONE, 0);
  auto* second = new BView(BRect(0, 0, 5, 5), "second", B_FOLLOW_NONE, 0);
  layout->AddView(first, 1, false);
  layout->AddView(second, 1, false);
  window->AddChild(layout);
  if (GetParam().row) {
    ExpectFrame(first->Frame(), BRect(0, 0, 50, 60), "left half");
    ExpectFrame(second->Frame(), BRect(50, 0, 100, 60), "right half");
  } else {
    ExpectFrame(first->Frame(), BRect(0, 0, 100, 30), "top half");
    ExpectFrame(second->Frame(), BRect(0, 30, 100, 60), "bottom half");
  }
}

// Values other than HORIZONTAL fall back to a column, up to both ends of the signed char range,
// 127 and -128.
INSTANTIATE_TEST_SUITE_P(Values, LayoutAlignmentTest,
                         ::testing::Values(AlignmentCase{HORIZONTAL, true}, AlignmentCase{VERTIKAL, false},
                                           AlignmentCase{0, false}, AlignmentCase{3, false},
                                           AlignmentCase{-1, false}, AlignmentCase{127, false},
                                           AlignmentCase{-128, false}));

TEST_F(LayoutTest, SetAlignmentDoesNotRecompute)
{
  auto* layout = new Layout(BRect(0, 0, 100, 60), "layout", B_FOLLOW_ALL_SIDES);
  auto* first = new BView(BRect(0, 0, 5, 5), "first", B_FOLLOW_NONE, 0);
  layout->AddView(first, 1, false);
  window->AddChild(layout);
  layout->SetAlignment(HORIZONTAL);
  ExpectFrame(first->Frame(), BRect(0, 0, 100, 60), "as computed before");
  layout->CalculateViews();
  ExpectFrame(first->Frame(), BRect(0, 0, 100, 60), "one cell fills a row too");
}

TEST_F(LayoutTest, NothingIsMeasuredOutsideAWindow)
{
  auto* layout = new Layout(BRect(0, 0, 100, 100), "loose", B_FOLLOW_ALL_SIDES);
  auto* view = new BView(BRect(1, 2, 6, 7), "view", B_FOLLOW_NONE, 0);
  layout->AddView(view, 1, false);
  layout->AddSpacer(1);
  // Even a direct call leaves the view alone while the layout has no window. The odd starting
  // frame (1, 2, 6, 7) would reveal a move.
  layout->CalculateViews();
  ExpectFrame(view->Frame(), BRect(1, 2, 6, 7), "untouched while loose");
  // Attaching makes up for the skipped computation and counts the spacer added earlier: 100 * 1 /
  // 2 = 50.
  window->AddChild(layout);
  ExpectFrame(view->Frame(), BRect(0, 0, 100, 50), "placed once attached");
}

// With no cells there is no weight to share the space by. Both attaching and a direct call have to
// cope with that.
TEST_F(LayoutTest, WithoutItemsNothingHappens)
{
  auto* layout = new Layout(BRect(0, 0, 100, 100), "empty", B_FOLLOW_ALL_SIDES);
  window->AddChild(layout);
  layout->CalculateViews();
  EXPECT_EQ(layout->CountChildren(), 0);
  ExpectFrame(layout->Frame(), BRect(0, 0, 100, 100), "the empty layout keeps its frame");
}

TEST_F(LayoutTest, AddingWhileAttachedPlacesBeforeTheViewBecomesAChild)
{
  auto* layout = new Layout(BRect(0, 0, 200, 100), "layout", B_FOLLOW_ALL_SIDES);
  window->AddChild(layout);
  auto* first = new BView(BRect(0, 0, 5, 5), "first", B_FOLLOW_NONE, 0);
  layout->AddView(first, 1, false);
  ExpectFrame(first->Frame(), BRect(0, 0, 200, 100), "one cell");

  auto* probe = new ProbeView;
  // The new view's weight already counts in this computation although it is not yet a child, so
  // the first view drops from 100 to 50 high.
  layout->AddView(probe, 1, false);
  ExpectFrame(first->Frame(), BRect(0, 0, 200, 50), "the first view shrinks to its new cell");
  // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
  // empty.
  ASSERT_TRUE(probe->hadParentWhenPlaced.has_value()) << "the new view is placed, too";
  EXPECT_FALSE(*probe->hadParentWhenPlaced) << "placed before it becomes a child";
  ExpectFrame(probe->frameWhenAttached, BRect(0, 50, 200, 100), "already in its cell when it joins");
  EXPECT_EQ(probe->Parent(), layout);
  EXPECT_EQ(layout->ChildAt(1), probe);

  // The weights now sum to 4, so each view with weight 1 gets 100 / 4 = 25.
  layout->AddSpacer(2);
  ExpectFrame(first->Frame(), BRect(0, 0, 200, 25), "a spacer recomputes as well");
  ExpectFrame(probe->Frame(), BRect(0, 25, 200, 50), "second quarter");
}

TEST_F(LayoutTest, ResizingLaterLeavesTheChildrenToTheirResizingModes)
{
  auto* layout = new Layout(BRect(0, 0, 100, 100), "layout", B_FOLLOW_NONE);
  auto* stretching = new BView(BRect(0, 0, 5, 5), "stretching", B_FOLLOW_ALL_SIDES, 0);
  auto* fixed = new BView(BRect(0, 0, 5, 5), "fixed", B_FOLLOW_NONE, 0);
  layout->AddView(stretching, 1, false);
  layout->AddView(fixed, 3, false);
  window->AddChild(layout);
  ExpectFrame(stretching->Frame(), BRect(0, 0, 100, 25), "first quarter");
  ExpectFrame(fixed->Frame(), BRect(0, 25, 100, 100), "the rest");

  // The layout grows by 200 in width and 100 in height. The stretching view takes over both
  // differences, 100 + 200 = 300 and 25 + 100 = 125, and so comes to overlap the fixed one, which
  // begins at 25.
  layout->ResizeTo(300, 200);
  // A recomputed column would give (0, 0, 300, 50) and (0, 50, 300, 200).
  ExpectFrame(stretching->Frame(), BRect(0, 0, 300, 125), "grows with the parent by its mode");
  ExpectFrame(fixed->Frame(), BRect(0, 25, 100, 100), "stays where it was");
}

TEST_F(LayoutTest, NestedLayoutsComputeParentFirst)
{
  auto* outer = new Layout(BRect(0, 0, 200, 100), "outer", B_FOLLOW_ALL_SIDES);
  // The 7 by 7 frame is a placeholder. Its views are added while it is loose, so nothing is
  // computed from this size.
  auto* inner = new Layout(BRect(0, 0, 7, 7), "inner", B_FOLLOW_ALL_SIDES);
  inner->SetAlignment(HORIZONTAL);
  auto* left = new BView(BRect(0, 0, 5, 5), "left", B_FOLLOW_NONE, 0);
  auto* right = new BView(BRect(0, 0, 5, 5), "right", B_FOLLOW_NONE, 0);
  inner->AddView(left, 1, false);
  inner->AddView(right, 3, false);
  outer->AddView(inner, 1, false);
  outer->AddSpacer(1);
  // Attaches the whole tree at once. If the inner layout computed before the outer one had sized
  // it, left would be 7 / 4 = 1.75 wide, and B_FOLLOW_NONE would keep it that way.
  window->AddChild(outer);

  ExpectFrame(inner->Frame(), BRect(0, 0, 200, 50), "a nested layout fills its cell");
  ExpectFrame(left->Frame(), BRect(0, 0, 50, 50), "computed with the cell's size");
  ExpectFrame(right->Frame(), BRect(50, 0, 200, 50), "the rest of the row");
}

TEST_F(LayoutTest, ALabelIsAsWideAsItsCellAndCentredAtItsTextHeight)
{
  auto* layout = new Layout(BRect(0, 0, 400, 300), "layout", B_FOLLOW_ALL_SIDES);
  auto* label = new BStringView(BRect(0, 0, 10, 10), "label", "Bitte Produkt einscannen.");
  BFont font;
  font.SetSize(30);
  label->SetFont(&font);
  layout->AddSpacer(1);
  layout->AddView(label, 2, false);
  window->AddChild(layout);

  float textWidth = 0;
  float textHeight = 0;
  // Only the height is used afterwards; the width is fetched because the call fills in both.
  label->GetPreferredSize(&textWidth, &textHeight);
  // Guards the expected frame below: the height must reflect the 30 point font and fit the 200
  // high cell. A height of 40, for example, would put the label from 180 to 220.
  ASSERT_GT(textHeight, 20.0f);
  ASSERT_LT(textHeight, 100.0f) << "a line of 30 points is much lower than its 200 high cell";
  // Second cell: from 100, 200 high; the label's text height is centred in it.
  ExpectFrame(label->Frame(), BRect(0, 100 + (200 - textHeight) / 2, 400, 100 + (200 + textHeight) / 2),
              "cell-wide, vertically centred");
}

// --- DivideSame ------------------------------------------------------------------------------

struct DivideCase {
  std::vector<float> dividers;
  float expected;
};

// Prints the number of dividers only, so cases of equal size look alike in the output.
void PrintTo(const DivideCase& c, std::ostream* out)
{
  *out << c.dividers.size() << " dividers";
}

class DivideSameTest : public ::testing::TestWithParam<DivideCase> {};

TEST_P(DivideSameTest, GivesEveryControlTheWidestDivider)
{
  // Owns the controls, while the BList holds bare pointers to them. Being declared first, the
  // controls outlive the list.
  std::vector<std::unique_ptr<BTextControl>> controls;
  BList list;
  for (float divider : GetParam().dividers) {
    controls.push_back(std::make_unique<BTextControl>(BRect(0, 0, 300, 30), "field", "Name", "", nullptr));
    // Replaces the divider the constructor derived from the label, so the result depends on the
    // case's numbers alone.
    controls.back()->SetDivider(divider);
    list.AddItem(controls.back().get());
  }
  DivideSame(&list);
  for (const auto& control : controls)
    EXPECT_EQ(control->Divider(), GetParam().expected);
  EXPECT_EQ(list.CountItems(), int32(controls.size())) << "the list is left as it was";
}

// The widest divider is tried in the middle, first and last place, so a result taken from a fixed
// position would fail.
INSTANTIATE_TEST_SUITE_P(Dividers, DivideSameTest,
                         ::testing::Values(DivideCase{{40, 95, 60}, 95}, DivideCase{{95, 40, 60}, 95},
                                           DivideCase{{40, 60, 95}, 95}, DivideCase{{12.5f}, 12.5f},
                                           DivideCase{{0, 0}, 0},
                                           // The widest starts from 0, so no divider ends up left of it.
                                           DivideCase{{-5, -3}, 0}));

TEST(DivideSameLabels, FieldsOfAFormStartWhereTheLongestLabelEnds)
{
  BTextControl name(BRect(0, 0, 400, 30), "name", "Name", "", nullptr);
  BTextControl description(BRect(0, 0, 400, 30), "description", "Beschreibung", "", nullptr);
  BTextControl price(BRect(0, 0, 400, 30), "price", "Preis", "", nullptr);
  // Read before DivideSame() runs, because afterwards the dividers are equal and the original
  // widest can no longer be told.
  const float widest = description.Divider();
  // Makes sure the dividers differ to begin with; otherwise the checks below would hold without
  // DivideSame() doing anything.
  ASSERT_GT(widest, name.Divider()) << "a longer label ends further right";
  BList list;
  list.AddItem(&name);
  list.AddItem(&description);
  list.AddItem(&price);
  DivideSame(&list);
  EXPECT_EQ(name.Divider(), widest);
  EXPECT_EQ(description.Divider(), widest);
  EXPECT_EQ(price.Divider(), widest);
}

TEST(DivideSameEmpty, AnEmptyListDoesNothing)
{
  BList list;
  DivideSame(&list);
  EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
