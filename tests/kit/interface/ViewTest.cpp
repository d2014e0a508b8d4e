// Tests of views: hiding, frames and bounds, resizing modes, attaching, children and drawing.

#include "kit/interface/View.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Window.h"
#include "tests/support/Watchdog.h"

namespace {

using kit::HeadlessDisplay;

// Records its hooks into a shared list.
class Hooked : public BView {
public:
  // The list is kept by reference and must outlive the view, which is why the tests declare it
  // first. Frame events are requested by default; passing 0 as flags turns the resize and move
  // entries off.
  Hooked(BRect frame, const char* name, std::vector<std::string>& log, uint32 mode = B_FOLLOW_NONE,
         uint32 flags = B_FRAME_EVENTS)
    : BView(frame, name, mode, flags), fLog(log)
  {
  }
  void AttachedToWindow() override { fLog.push_back(std::string("attached:") + Name()); }
  void AllAttached() override { fLog.push_back(std::string("all:") + Name()); }
  void DetachedFromWindow() override { fLog.push_back(std::string("detached:") + Name()); }
  // Sizes are cut to whole numbers, giving entries such as "resized:top:199x149".
  void FrameResized(float w, float h) override
  {
    fLog.push_back(std::string("resized:") + Name() + ":" + std::to_string(int(w)) + "x" + std::to_string(int(h)));
  }
  void FrameMoved(BPoint p) override
  {
    fLog.push_back(std::string("moved:") + Name() + ":" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
  }

private:
  std::vector<std::string>& fLog;
};

// A view counts its Hide and Show calls, and it is visible when its own count and those of its
// parents are all back at zero. The child is allocated with new because its parent deletes it.
TEST(View, HidingIsCountedAndInheritedFromParents)
{
  BView parent(BRect(0, 0, 100, 100), "parent", B_FOLLOW_NONE, 0);
  auto* child = new BView(BRect(0, 0, 10, 10), "child", B_FOLLOW_NONE, 0);
  child->Hide();
  EXPECT_TRUE(child->IsHidden()) << "before attaching, by its own count";
  // The child's own count survives being added, so it takes its own Show to make it visible.
  parent.AddChild(child);
  child->Show();
  EXPECT_FALSE(child->IsHidden());

  parent.Hide();
  parent.Hide();
  EXPECT_TRUE(child->IsHidden()) << "hidden through the parent";
  EXPECT_FALSE(child->IsHidden(child)) << "looking from itself, only its own count";
  parent.Show();
  EXPECT_TRUE(parent.IsHidden()) << "hidden twice needs showing twice";
  EXPECT_TRUE(child->IsHidden());
  parent.Show();
  EXPECT_FALSE(parent.IsHidden());
  EXPECT_FALSE(child->IsHidden());
}

// A rectangle from 10 to 73 has a Width() of 63 although it covers 64 pixels. Scrolling moves the
// bounds and leaves the frame alone, so converting to the parent subtracts the bounds' corner and
// adds the frame's: 5 - 5 + 10 = 10.
TEST(View, FramesAndBoundsIncludeTheirEdges)
{
  BView view(BRect(10, 20, 73, 51), "view", B_FOLLOW_NONE, 0);
  EXPECT_EQ(view.Bounds(), BRect(0, 0, 63, 31));
  EXPECT_EQ(view.Frame().Width(), 63);
  view.ScrollTo(5, 7);
  EXPECT_EQ(view.Bounds(), BRect(5, 7, 68, 38));
  EXPECT_EQ(view.ConvertToParent(BPoint(5, 7)), BPoint(10, 20)) << "the bounds' corner sits at the frame's";
  EXPECT_EQ(view.ConvertFromParent(BPoint(10, 20)), BPoint(5, 7));
  view.ResizeBy(1, 1);
  EXPECT_EQ(view.Frame(), BRect(10, 20, 74, 52));
}

TEST(View, PlainViewPrefersItsCurrentSize)
{
  BView view(BRect(0, 0, 120, 40), "view", B_FOLLOW_NONE, 0);
  // Negative starting values show that both results were really written.
  float w = -1, h = -1;
  view.GetPreferredSize(&w, &h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 40);
  view.ResizeToPreferred();
  EXPECT_EQ(view.Frame(), BRect(0, 0, 120, 40));
}

// One resizing mode with the child's expected frame, given in the parent's coordinates.
struct FollowCase {
  const char* name;
  uint32 mode;
  BRect expected;  // child (10, 10, 40, 40) after its parent (0, 0, 100, 100) grows by 50 × 20
};

void PrintTo(const FollowCase& c, std::ostream* out)
{
  *out << c.name;
}

// An edge tied to the right or bottom moves by the full growth, a centred child by half of it. For
// "h_center" the left edge goes from 10 to 10 + 50 / 2 = 35; for "left_right" only the right edge
// moves, from 40 to 90.
const FollowCase kFollow[] = {
  {"none", B_FOLLOW_NONE, BRect(10, 10, 40, 40)},
  {"left_top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 40, 40)},
  {"right", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(60, 10, 90, 40)},
  {"left_right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 90, 40)},
  {"h_center", B_FOLLOW_H_CENTER | B_FOLLOW_TOP, BRect(35, 10, 65, 40)},
  {"bottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 30, 40, 60)},
  {"top_bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 40, 60)},
  {"v_center", B_FOLLOW_LEFT | B_FOLLOW_V_CENTER, BRect(10, 20, 40, 50)},
  {"all_sides", B_FOLLOW_ALL_SIDES, BRect(10, 10, 90, 60)},
};

class Follow : public ::testing::TestWithParam<FollowCase> {};

// The child is added before the parent is resized, since following works on the change in size and
// not on the parent's final size.
TEST_P(Follow, ChildFollowsItsParentByItsResizingMode)
{
  BView parent(BRect(0, 0, 100, 100), "parent", B_FOLLOW_NONE, 0);
  auto* child = new BView(BRect(10, 10, 40, 40), "child", GetParam().mode, 0);
  parent.AddChild(child);
  parent.ResizeBy(50, 20);
  EXPECT_EQ(child->Frame(), GetParam().expected);
}

// The names go into the test names unchanged, so a new row in kFollow needs a unique one made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, Follow, ::testing::ValuesIn(kFollow),
                         [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

// The top view grows by 100 × 50, and each level passes the change on to its children. "fixed"
// keeps its size and is tied to the right and bottom, so it reports a move but no resize. "quiet"
// follows as well, yet is missing from the list because it asked for no frame events.
TEST(View, FollowAllSidesGrowsThroughLevelsAndReportsFrameResized)
{
  std::vector<std::string> log;
  Hooked top(BRect(0, 0, 99, 99), "top", log);
  auto* middle = new Hooked(BRect(0, 0, 99, 99), "middle", log, B_FOLLOW_ALL_SIDES);
  auto* quiet = new Hooked(BRect(0, 0, 99, 99), "quiet", log, B_FOLLOW_ALL_SIDES, 0);  // no frame events
  auto* fixed = new Hooked(BRect(0, 0, 9, 9), "fixed", log, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
  top.AddChild(middle);
  middle->AddChild(quiet);
  middle->AddChild(fixed);
  top.ResizeTo(199, 149);
  EXPECT_EQ(middle->Frame(), BRect(0, 0, 199, 149));
  EXPECT_EQ(quiet->Frame(), BRect(0, 0, 199, 149));
  EXPECT_EQ(fixed->Frame(), BRect(100, 50, 109, 59));
  // Children have followed by the time their parent hears of its new size.
  EXPECT_EQ(log, (std::vector<std::string>{"moved:fixed:100,50", "resized:middle:199x149", "resized:top:199x149"}));
}

// The "attached" entries come parent first, so a view can count on its parent being in the window.
// The "all" entries come children first, so a view hears of it once everything below it is
// attached. Detaching again runs parent first.
TEST(View, AttachingCallsParentsBeforeChildrenAndAllAttachedAfter)
{
  std::vector<std::string> log;
  auto* window = new BWindow(BRect(0, 0, 99, 99), "attach", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  auto* outer = new Hooked(BRect(0, 0, 50, 50), "outer", log);
  auto* inner = new Hooked(BRect(0, 0, 20, 20), "inner", log);
  auto* leaf = new Hooked(BRect(0, 0, 5, 5), "leaf", log);
  auto* sibling = new Hooked(BRect(30, 30, 40, 40), "sibling", log);
  inner->AddChild(leaf);
  outer->AddChild(inner);
  outer->AddChild(sibling);
  EXPECT_TRUE(log.empty()) << "nothing is attached before the tree joins a window";
  window->AddChild(outer);
  EXPECT_EQ(log, (std::vector<std::string>{"attached:outer", "attached:inner", "attached:leaf", "attached:sibling",
                                           "all:leaf", "all:inner", "all:sibling", "all:outer"}));
  EXPECT_EQ(leaf->Window(), window);
  EXPECT_EQ(outer->Parent(), nullptr) << "a view added to the window has no parent view";
  EXPECT_EQ(inner->Parent(), outer);
  EXPECT_EQ(window->FindView("leaf"), leaf);
  EXPECT_EQ(window->ChildAt(0), outer);

  // Drops the attach entries so that the next comparison sees just the removal.
  log.clear();
  EXPECT_TRUE(outer->RemoveChild(inner));
  EXPECT_EQ(log, (std::vector<std::string>{"detached:inner", "detached:leaf"}));
  EXPECT_EQ(leaf->Window(), nullptr);
  EXPECT_EQ(window->FindView("leaf"), nullptr);
  // A removed view belongs to the caller again, so the window would no longer delete it. This must
  // come after the checks on "leaf", which goes away together with its parent.
  delete inner;
  window->Quit();  // never shown: deleted at once, with its views
}

TEST(View, ChildrenKeepTheirOrderAndCanBeInsertedBeforeASibling)
{
  BView parent(BRect(0, 0, 100, 100), "parent", B_FOLLOW_NONE, 0);
  auto* a = new BView(BRect(), "a", B_FOLLOW_NONE, 0);
  auto* c = new BView(BRect(), "c", B_FOLLOW_NONE, 0);
  auto* b = new BView(BRect(), "b", B_FOLLOW_NONE, 0);
  parent.AddChild(a);
  parent.AddChild(c);
  // The second argument names the sibling to insert in front of, which puts "b" between the two
  // views already there.
  parent.AddChild(b, c);
  ASSERT_EQ(parent.CountChildren(), 3);
  EXPECT_EQ(parent.ChildAt(0), a);
  EXPECT_EQ(parent.ChildAt(1), b);
  EXPECT_EQ(parent.ChildAt(2), c);
  // An index past the last child gives a null pointer.
  EXPECT_EQ(parent.ChildAt(3), nullptr);
  EXPECT_EQ(b->NextSibling(), c);
  EXPECT_EQ(b->PreviousSibling(), a);
  EXPECT_EQ(parent.FindView("c"), c);
}

class Picture : public BView {
public:
  // The bitmap is borrowed, not owned, and must stay alive as long as the view may draw.
  Picture(BRect frame, const BBitmap* bitmap) : BView(frame, "picture", B_FOLLOW_NONE, B_WILL_DRAW), fBitmap(bitmap)
  {
    // A blue background has no red in it, so unpainted, opaque and blended pixels can be told
    // apart.
    SetViewColor(0, 0, 255);
  }
  void Draw(BRect) override { DrawBitmap(fBitmap, BPoint(4, 2)); }

private:
  const BBitmap* fBitmap;
};

TEST(ViewDrawing, BitmapsLandAtTheirPlaceAndBlendByAlpha)
{
  // The display has to be there before the window is created and must outlast it, so it is
  // declared first.
  kit::HeadlessDisplayScope display(320, 240);
  Watchdog watchdog(std::chrono::seconds(30), "bitmap drawing");
  // Left half opaque red, right half red at half alpha.
  BBitmap bitmap(20, 10);
  EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, 19, 9));
  // The pixel values are laid out as alpha, red, green, blue. 0xff is opaque and 0x80 is 128 of
  // 255, about half.
  for (int32 y = 0; y < 10; ++y)
    for (int32 x = 0; x < 20; ++x)
      bitmap.SetPixel(x, y, x < 10 ? 0xffff0000u : 0x80ff0000u);
  auto* window = new BWindow(BRect(0, 0, 99, 99), "bitmap", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  window->AddChild(new Picture(BRect(10, 10, 59, 39), &bitmap));
  window->Show();
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());

  // The picture's (0, 0) is at view (4, 2), window and screen (14, 12).
  EXPECT_EQ(HeadlessDisplay::Pixel(13, 12), make_color(0, 0, 255));
  EXPECT_EQ(HeadlessDisplay::Pixel(14, 11), make_color(0, 0, 255));
  EXPECT_EQ(HeadlessDisplay::Pixel(14, 12), make_color(255, 0, 0));
  // The last opaque pixel: column 9 and row 9 of the bitmap, at 14 + 9 and 12 + 9.
  EXPECT_EQ(HeadlessDisplay::Pixel(23, 21), make_color(255, 0, 0));
  // Column 10 is the first half-transparent one. Red becomes 255 × 128 / 255 = 128 and the blue
  // behind it keeps 127; the tolerance of 2 allows for rounding.
  const rgb_color blended = HeadlessDisplay::Pixel(24, 12);
  EXPECT_NEAR(blended.red, 128, 2);
  EXPECT_EQ(blended.green, 0);
  EXPECT_NEAR(blended.blue, 127, 2);
  EXPECT_EQ(HeadlessDisplay::Pixel(34, 12), make_color(0, 0, 255)) << "one past the picture's right edge";
  EXPECT_EQ(HeadlessDisplay::Pixel(14, 22), make_color(0, 0, 255)) << "one past its bottom edge";
  // A shown window runs in its own thread, and Quit has to be called with the window locked.
  window->Lock();
  window->Quit();
}

class Shapes : public BView {
public:
  explicit Shapes(BRect frame) : BView(frame, "shapes", B_FOLLOW_NONE, B_WILL_DRAW) { SetViewColor(255, 255, 255); }
  // Colours stay in force until they are set again: the outline is black, while the ellipse, the
  // line and the last rectangle are red. B_SOLID_LOW makes one rectangle use the low colour
  // instead.
  void Draw(BRect) override
  {
    SetHighColor(0, 0, 0);
    StrokeRect(BRect(0, 0, 19, 19));
    SetLowColor(0, 200, 0);
    FillRect(BRect(30, 0, 39, 9), B_SOLID_LOW);
    SetHighColor(200, 0, 0);
    FillEllipse(BRect(50, 0, 69, 19));
    StrokeLine(BPoint(0, 30), BPoint(49, 30));
    // Drawing outside the view is clipped away.
    FillRect(BRect(-50, -50, 200, -1));
  }
};

// The view sits at (10, 10), so 10 is added to each of its coordinates to get the screen position.
// The surrounding colour differs from all the colours drawn, so paint that escaped the view would
// show.
TEST(ViewDrawing, ShapesUseHighAndLowColoursAndStayInTheView)
{
  kit::HeadlessDisplayScope display(320, 240);
  Watchdog watchdog(std::chrono::seconds(30), "shape drawing");
  auto* window = new BWindow(BRect(0, 0, 199, 99), "shapes", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
  auto* outside = new BView(BRect(0, 0, 199, 99), "outside", B_FOLLOW_NONE, 0);
  outside->SetViewColor(20, 200, 0);
  outside->AddChild(new Shapes(BRect(10, 10, 99, 49)));
  window->AddChild(outside);
  window->Show();
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());

  const rgb_color black = make_color(0, 0, 0), white = make_color(255, 255, 255), red = make_color(200, 0, 0);
  EXPECT_EQ(HeadlessDisplay::Pixel(10, 10), black);
  EXPECT_EQ(HeadlessDisplay::Pixel(29, 29), black);
  EXPECT_EQ(HeadlessDisplay::Pixel(20, 20), white) << "a stroked rectangle is hollow";
  // View position (35, 5), inside the rectangle filled with the low colour.
  EXPECT_EQ(HeadlessDisplay::Pixel(45, 15), make_color(0, 200, 0));
  EXPECT_EQ(HeadlessDisplay::Pixel(70, 20), red) << "the ellipse's middle";
  EXPECT_EQ(HeadlessDisplay::Pixel(60, 10), white) << "the ellipse's corner stays empty";
  // View position (25, 30), on the line, which still uses the ellipse's red.
  EXPECT_EQ(HeadlessDisplay::Pixel(35, 40), red);
  // The last rectangle reaches up to row -1 of the view, screen row 9. Unclipped it would turn
  // this strip red.
  EXPECT_EQ(HeadlessDisplay::CountPixelsNot(BRect(0, 0, 199, 9), make_color(20, 200, 0)), 0);
  window->Lock();
  window->Quit();
}

}  // namespace
