// Tests of text views: editing whole characters, selection, wrapping, fonts, caret and clicks.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "kit/app/Message.h"
#include "kit/interface/TextView.h"
#include "tests/support/ControlWindow.h"

// Editing works on whole UTF-8 characters; the keys are first given straight to KeyDown (the
// editing rules), then through the headless display (the real way, with Shift, the mouse,
// scrolling and drawing).

namespace {

// Drives BTextView with key bytes, edits, fonts and clicks, and checks the text, selection, line
// count, scroll position and pixels that result. The one-byte strings below and the table of edit
// cases feed a parameterised test that sets text and selection, sends the keys one by one and
// compares both afterwards. The tests that need no window call a view on the stack directly and
// read it back at once. The window tests send input through the headless display, so they wait
// with Idle() before reading and take the window's lock whenever they touch the view.
const std::string kBackspace(1, char(B_BACKSPACE));
const std::string kDelete(1, char(B_DELETE));
const std::string kLeft(1, char(B_LEFT_ARROW));
const std::string kRight(1, char(B_RIGHT_ARROW));
const std::string kHome(1, char(B_HOME));
const std::string kEnd(1, char(B_END));
const std::string kEnter(1, char(B_ENTER));
const std::string kEscape(1, char(B_ESCAPE));
const std::string kTab(1, char(B_TAB));

// One run of the editing test: the starting text and selection, the keys, and the text and
// selection they must leave. The offsets count bytes, not characters, so with umlauts or € in the
// text they run ahead of the visible position.
struct EditCase {
  const char* name;
  const char* text;
  int32 from;
  int32 to;
  // A multi-byte character stays together in one entry, because each entry becomes one KeyDown
  // call with its full byte count.
  std::vector<std::string> keys;  // each one KeyDown
  bool singleLine;
  const char* expected;
  int32 expectedFrom;
  int32 expectedTo;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const EditCase& c, std::ostream* out)
{
  *out << c.name;
}

// "Käse": K 0, ä 1–2, s 3, e 4, length 5. "a€b": a 0, € 1–3, b 4.
const EditCase kEditCases[] = {
  {"backspace removes the last character", "Käse", 5, 5, {kBackspace}, true, "Käs", 4, 4},
  {"backspace removes a two-byte character whole", "Käs", 4, 4, {kBackspace, kBackspace}, true, "K", 1, 1},
  {"backspace removes a three-byte character whole", "a€b", 4, 4, {kBackspace}, true, "ab", 1, 1},
  {"backspace at the start does nothing", "Käse", 0, 0, {kBackspace}, true, "Käse", 0, 0},
  {"delete in the middle removes the next character", "Käse", 1, 1, {kDelete}, true, "Kse", 1, 1},
  {"delete at the end does nothing", "Käse", 5, 5, {kDelete}, true, "Käse", 5, 5},
  {"backspace removes the selection", "Käse", 1, 3, {kBackspace}, true, "Kse", 1, 1},
  {"delete removes the selection", "Käse", 0, 4, {kDelete}, true, "e", 0, 0},
  {"typing replaces the selection", "Käse", 1, 3, {"ö"}, true, "Köse", 3, 3},
  {"a multi-byte character is inserted whole", "ab", 1, 1, {"€"}, true, "a€b", 4, 4},
  {"left moves over a whole character", "Käse", 5, 5, {kLeft, kLeft, kLeft}, true, "Käse", 1, 1},
  {"right moves over a whole character", "Käse", 1, 1, {kRight}, true, "Käse", 3, 3},
  {"left at the start stays", "Käse", 0, 0, {kLeft}, true, "Käse", 0, 0},
  {"right at the end stays", "Käse", 5, 5, {kRight}, true, "Käse", 5, 5},
  {"left collapses a selection to its start", "Käse", 1, 4, {kLeft}, true, "Käse", 1, 1},
  {"right collapses a selection to its end", "Käse", 1, 4, {kRight}, true, "Käse", 4, 4},
  {"home and end", "Käse", 3, 3, {kHome, "X", kEnd, "!"}, true, "XKäse!", 7, 7},
  {"escape and tab are not typed", "ab", 2, 2, {kEscape, kTab}, true, "ab", 2, 2},
  {"enter is not typed in a single line", "ab", 1, 1, {kEnter}, true, "ab", 1, 1},
  {"enter breaks the line in multi-line mode", "ab", 1, 1, {kEnter}, false, "a\nb", 2, 2},
  {"home and end work on the current line", "ab\ncd", 4, 4, {kHome, "X", kEnd, "Y"}, false, "ab\nXcdY", 7, 7},
};

class TextViewEditTest : public ::testing::TestWithParam<EditCase> {};

// Runs once per row of kEditCases. In the row that inserts "€" at offset 1 of "ab", one KeyDown
// carries three bytes, so the caret must end at 1 + 3 = 4.
TEST_P(TextViewEditTest, KeysEditWholeCharacters)
{
  const EditCase& c = GetParam();
  BTextView view(BRect(0, 0, 299, 29), "text", BRect(), B_FOLLOW_NONE, B_WILL_DRAW);
  view.SetSingleLine(c.singleLine);
  // The text has to be set before the selection, since SetText leaves the caret at the end and
  // would undo an earlier Select.
  view.SetText(c.text);
  view.Select(c.from, c.to);
  for (const std::string& key : c.keys)
    view.KeyDown(key.c_str(), int32(key.size()));
  EXPECT_STREQ(view.Text(), c.expected);
  // Starting from -1, which no case expects, makes the checks fail if GetSelection leaves the
  // values unwritten.
  int32 from = -1, to = -1;
  view.GetSelection(&from, &to);
  EXPECT_EQ(from, c.expectedFrom);
  EXPECT_EQ(to, c.expectedTo);
}

// Test names may hold only letters, digits and underscores, so other characters in the case name
// become '_': "home and end" turns into "home_and_end". Two case names must not become equal this
// way, as GoogleTest requires unique names.
INSTANTIATE_TEST_SUITE_P(Cases, TextViewEditTest, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                           std::string name;
                           // The cast matters because std::isalnum is undefined for negative
                           // values, which a plain char can hold for bytes above 127.
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Edits made at an explicit offset must shift a selection that lies behind them, while edits
// without an offset act on the selection itself.
TEST(TextViewTest, ProgrammaticEditsKeepTheSelectionOnItsText)
{
  BTextView view(BRect(0, 0, 299, 29), "text", BRect(), B_FOLLOW_NONE, B_WILL_DRAW);
  view.SetText("Hallo Welt");
  int32 from, to;
  view.GetSelection(&from, &to);
  EXPECT_EQ(from, 10) << "SetText leaves the caret at the end";
  EXPECT_EQ(to, 10);

  view.Select(6, 10);  // "Welt"
  // Three bytes go in ahead of the selection, so 6–10 becomes 9–13 and still covers "Welt".
  // Deleting the same three bytes below moves it back.
  view.Insert(0, ">> ", 3);
  view.GetSelection(&from, &to);
  EXPECT_STREQ(view.Text(), ">> Hallo Welt");
  EXPECT_EQ(from, 9);
  EXPECT_EQ(to, 13);

  view.Delete(0, 3);
  view.GetSelection(&from, &to);
  EXPECT_STREQ(view.Text(), "Hallo Welt");
  EXPECT_EQ(from, 6);
  EXPECT_EQ(to, 10);

  view.Select(5, 5);
  view.Insert(",");
  EXPECT_STREQ(view.Text(), "Hallo, Welt");
  view.GetSelection(&from, &to);
  EXPECT_EQ(from, 6) << "the caret ends up after inserted text";

  // The comma pushed "Welt" from 6–10 to 7–11. Delete without arguments removes that selection and
  // leaves the seven bytes of "Hallo, ".
  view.Select(7, 11);
  view.Delete();
  EXPECT_STREQ(view.Text(), "Hallo, ");
  EXPECT_EQ(view.TextLength(), 7);
}

TEST(TextViewTest, SelectClampsAndOrdersItsOffsets)
{
  BTextView view(BRect(0, 0, 299, 29), "text", BRect(), B_FOLLOW_NONE, B_WILL_DRAW);
  view.SetText("Käse");
  int32 from, to;
  // Offsets given in reverse come back in ascending order, 1 and 4.
  view.Select(4, 1);
  view.GetSelection(&from, &to);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 4);
  view.Select(-3, 99);
  view.GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 5);
  // The end is cut to the text's five bytes, so this removes bytes 3 and 4, "se", and keeps the
  // two-byte "ä" before them.
  view.Delete(3, 99);
  EXPECT_STREQ(view.Text(), "Kä");
}

// Counts TextChanged calls, as the text control does.
class CountingTextView : public BTextView {
public:
  CountingTextView() : BTextView(BRect(0, 0, 299, 29), "text", BRect(), B_FOLLOW_NONE, B_WILL_DRAW) {}
  int changes = 0;

protected:
  // A call made while the BTextView constructor runs would not arrive here, because virtual calls
  // reach this override only once the base part is built.
  void TextChanged() override { ++changes; }
};

// Follows the count through a chain of edits that build on each other. "abc" with "a" selected
// becomes "xbc" by typing, then "bc" by backspace and "c" by delete, which brings the count from 2
// to 5.
TEST(TextViewTest, TextChangedFollowsEveryChangeAndNothingElse)
{
  CountingTextView view;
  view.SetText("ab");
  EXPECT_EQ(view.changes, 1);
  view.SetText("ab");
  EXPECT_EQ(view.changes, 1) << "setting the same text changes nothing";
  view.KeyDown("c", 1);
  EXPECT_EQ(view.changes, 2);
  view.KeyDown(kLeft.c_str(), 1);
  view.Select(0, 1);
  EXPECT_EQ(view.changes, 2) << "moving the caret is no change";
  view.KeyDown("x", 1);  // replaces the selection: one change
  EXPECT_EQ(view.changes, 3);
  view.KeyDown(kBackspace.c_str(), 1);
  view.KeyDown(kDelete.c_str(), 1);
  EXPECT_EQ(view.changes, 5);
  view.Select(0, 0);
  view.KeyDown(kBackspace.c_str(), 1);  // nothing to remove
  EXPECT_EQ(view.changes, 5);
}

// MakeEditable(false) stops typed and erasing keys alike. The caret stays at the end meanwhile, so
// the "x" typed after editing is allowed again is appended.
TEST(TextViewTest, ReadOnlyViewTakesNoTyping)
{
  BTextView view(BRect(0, 0, 299, 29), "text", BRect(), B_FOLLOW_NONE, B_WILL_DRAW);
  view.SetText("fest");
  view.MakeEditable(false);
  view.KeyDown("x", 1);
  view.KeyDown(kBackspace.c_str(), 1);
  EXPECT_STREQ(view.Text(), "fest");
  view.MakeEditable(true);
  view.KeyDown("x", 1);
  EXPECT_STREQ(view.Text(), "festx");
}

TEST(TextViewTest, WrapsAtBlanksAndNewlinesToTheWidth)
{
  BFont font;
  font.SetSize(12);
  // Just wide enough for "aaa bbb " with its trailing blank, so "ccc" must wrap and start at
  // offset 8. The view gets the same font below, or the measured width would say nothing about its
  // breaks.
  const float width = std::ceil(font.StringWidth("aaa bbb ")) + 1;
  BTextView view(BRect(0, 0, width - 1, 99), "text", BRect(), &font, nullptr, B_FOLLOW_NONE, B_WILL_DRAW);
  view.SetText("aaa bbb ccc");
  EXPECT_EQ(view.CountLines(), 2);
  EXPECT_EQ(view.PointAt(8).x, 0) << "ccc starts the second line";
  EXPECT_GT(view.PointAt(8).y, view.PointAt(0).y);

  view.SetText("aaa\n\nbbb");
  EXPECT_EQ(view.CountLines(), 3);

  view.SetText("abcdefghijklmnopqrstuvwxyz");  // one word wider than the view
  EXPECT_GE(view.CountLines(), 3);
  // Stepping by single bytes is fine here because the text is pure ASCII, so each offset is a
  // character boundary.
  for (int32 offset = 0; offset <= view.TextLength(); ++offset)
    EXPECT_LE(view.PointAt(offset).x, width) << "offset " << offset;

  // Without word wrap only newlines break lines, so the overlong word goes back to a single line.
  view.SetWordWrap(false);
  EXPECT_EQ(view.CountLines(), 1);
  view.SetText("aaa bbb ccc");
  view.SetSingleLine(true);
  view.SetText("aaa\nbbb");
  EXPECT_EQ(view.CountLines(), 1) << "a single line never breaks";
}

TEST(TextViewTest, FontAndColourTakeOnlyTheGivenProperties)
{
  BTextView view(BRect(0, 0, 299, 29), "text", BRect(), B_FOLLOW_NONE, B_WILL_DRAW);
  const float small = view.LineHeight();
  // Differs from the view's font in both size and weight, so the mask passed below decides which
  // of the two arrives: B_FONT_SIZE takes just the 30, B_FONT_ALL also the bold.
  BFont big(be_bold_font);
  big.SetSize(30);
  view.SetFontAndColor(&big, B_FONT_SIZE);
  BFont font;
  rgb_color color;
  view.GetFontAndColor(&font, &color);
  EXPECT_EQ(font.Size(), 30);
  EXPECT_FALSE(font.IsBold()) << "only the size was taken";
  EXPECT_GT(view.LineHeight(), small * 2);
  EXPECT_EQ(color, make_color(0, 0, 0)) << "no colour given: the colour stays";

  const rgb_color red = make_color(220, 0, 0);
  view.SetFontAndColor(&big, B_FONT_ALL, &red);
  view.GetFontAndColor(&font, &color);
  EXPECT_TRUE(font.IsBold());
  EXPECT_EQ(color, red);
}

// --- Through the display ---

class TextViewWindowTest : public ControlWindowTest {
protected:
  // The window must already exist when this runs, and the view has to be added before it can take
  // the focus in it. The text area starts 2 pixels in from the view's left edge, which the caret
  // test relies on.
  void SetUp() override
  {
    view = new BTextView(BRect(10, 10, 209, 39), "text", BRect(2, 0, 197, 29), B_FOLLOW_NONE, B_WILL_DRAW);
    view->SetSingleLine(true);
    window->AddChild(view);
    view->MakeFocus(true);
    ShowWindow();
  }

  // Returns a copy that is made before the lock is released, so the test never reads the view's
  // own buffer while the window's thread may change it.
  std::string Text()
  {
    WindowLocker lock(window);
    return view->Text();
  }

  std::pair<int32, int32> Selection()
  {
    WindowLocker lock(window);
    int32 from, to;
    view->GetSelection(&from, &to);
    return {from, to};
  }

  BTextView* view;
};

TEST_F(TextViewWindowTest, TypingKaeseThenBackspaceLeavesKaes)
{
  kit::HeadlessDisplay::TypeText("Käse");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Text(), "Käse");
  kit::HeadlessDisplay::PressKey(B_BACKSPACE);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Text(), "Käs");
  EXPECT_TRUE(log->WithCode(B_KEY_DOWN).empty()) << "the keys the view used do not travel on";
}

// The anchor stays at 5 while the moving end steps over whole characters: 5, 4, 3, then 1 across
// the two-byte "ä". Shift with the right arrow takes it back to 3, and "ß" then replaces the
// selected "se".
TEST_F(TextViewWindowTest, ShiftExtendsTheSelectionByCharacters)
{
  kit::HeadlessDisplay::TypeText("Käse");
  kit::HeadlessDisplay::PressKey(B_LEFT_ARROW, B_SHIFT_KEY);
  kit::HeadlessDisplay::PressKey(B_LEFT_ARROW, B_SHIFT_KEY);
  kit::HeadlessDisplay::PressKey(B_LEFT_ARROW, B_SHIFT_KEY);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Selection(), std::make_pair(int32(1), int32(5)));
  kit::HeadlessDisplay::PressKey(B_RIGHT_ARROW, B_SHIFT_KEY);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Selection(), std::make_pair(int32(3), int32(5))) << "the anchor stays where the selection began";
  kit::HeadlessDisplay::TypeText("ß");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Text(), "Käß");
  kit::HeadlessDisplay::PressKey(B_HOME, B_SHIFT_KEY);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Selection(), std::make_pair(int32(0), int32(5)));
}

// A single-line view has no use for these keys, so they must reach the log in the order they were
// pressed. The default of 0 differs from all three expected bytes, so a message lacking the field
// fails.
TEST_F(TextViewWindowTest, UnusedKeysTravelOnToTheWindow)
{
  kit::HeadlessDisplay::PressKey(B_ESCAPE);
  kit::HeadlessDisplay::PressKey(B_ENTER);
  kit::HeadlessDisplay::FunctionKey(2);
  ASSERT_TRUE(Idle());
  std::vector<BMessage> keys = log->WithCode(B_KEY_DOWN);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].GetInt8("byte", 0), B_ESCAPE);
  EXPECT_EQ(keys[1].GetInt8("byte", 0), B_ENTER);
  EXPECT_EQ(keys[2].GetInt8("byte", 0), B_FUNCTION_KEY);
  EXPECT_EQ(Text(), "");
}

TEST_F(TextViewWindowTest, CaretIsDrawnOnlyWhileFocused)
{
  // The view is empty and white, so any other colour inside its frame can only come from the
  // caret.
  const BRect frame = ScreenFrame(view);
  const rgb_color white = make_color(255, 255, 255);
  EXPECT_GT(kit::HeadlessDisplay::CountPixelsNot(frame, white), 0) << "the caret of the empty, focused view";
  // The caret stands at the text's left edge, over the height of a line.
  const BRect caretColumn(frame.left + 2, frame.top, frame.left + 2, frame.bottom);
  EXPECT_GT(kit::HeadlessDisplay::CountPixelsNot(caretColumn, white), 5);

  WithLock([&] { view->MakeFocus(false); });
  ASSERT_TRUE(Idle());
  EXPECT_EQ(kit::HeadlessDisplay::CountPixelsNot(frame, white), 0);
}

TEST_F(TextViewWindowTest, ScrollsSidewaysToKeepTheCaretInView)
{
  kit::HeadlessDisplay::TypeText("0123456789012345678901234567890123456789012345678901234567890123456789");
  ASSERT_TRUE(Idle());
  WithLock([&] {
    BRect bounds = view->Bounds();
    EXPECT_GT(bounds.left, 0);
    // PointAt answers in the view's own coordinates, which scroll along with the bounds, so the
    // two can be compared directly.
    BPoint caret = view->PointAt(view->TextLength());
    EXPECT_GE(caret.x, bounds.left);
    EXPECT_LE(caret.x, bounds.right);
  });
  kit::HeadlessDisplay::PressKey(B_HOME);
  ASSERT_TRUE(Idle());
  WithLock([&] { EXPECT_EQ(view->Bounds().left, 0); });
  // Scrolls to the far end again, so that the short text set next has an offset to undo.
  kit::HeadlessDisplay::PressKey(B_END);
  kit::HeadlessDisplay::PressKey(B_BACKSPACE);
  ASSERT_TRUE(Idle());
  WithLock([&] { view->SetText("kurz"); });
  ASSERT_TRUE(Idle());
  WithLock([&] { EXPECT_EQ(view->Bounds().left, 0) << "a text that fits is shown from its start"; });
}

TEST_F(TextViewWindowTest, ClickPlacesTheCaretBetweenCharacters)
{
  WithLock([&] { view->SetText("abcdef"); });
  ASSERT_TRUE(Idle());
  BRect frame = ScreenFrame(view);
  float x3 = 0;
  WithLock([&] { x3 = view->PointAt(3).x; });
  // One pixel right of the boundary before "d" is still nearer to offset 3 than to 4. The view is
  // not scrolled, so adding the frame's left edge is enough to get a screen position.
  kit::HeadlessDisplay::Click(BPoint(frame.left + x3 + 1, (frame.top + frame.bottom) / 2));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Selection(), std::make_pair(int32(3), int32(3)));
  // A click to the right of the last character goes to the end of the text.
  kit::HeadlessDisplay::Click(BPoint(frame.right - 2, (frame.top + frame.bottom) / 2));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Selection(), std::make_pair(int32(6), int32(6)));
}

TEST_F(TextViewWindowTest, TextIsDrawnInItsColour)
{
  const rgb_color red = make_color(230, 0, 0);
  WithLock([&] {
    BFont font;
    font.SetSize(20);
    view->SetFontAndColor(&font, B_FONT_ALL, &red);
    view->SetText("MMMM");
    // Without focus no caret is drawn, so the pixels counted below come from the letters.
    view->MakeFocus(false);
  });
  ASSERT_TRUE(Idle());
  BRect frame = ScreenFrame(view);
  int32 reddish = 0;
  for (float y = frame.top; y <= frame.bottom; ++y)
    for (float x = frame.left; x <= frame.right; ++x) {
      rgb_color p = kit::HeadlessDisplay::Pixel(int32(x), int32(y));
      // The limits leave room for smoothed letter edges while excluding the white background,
      // whose green and blue are high, and black, whose red is low.
      if (p.red > 200 && p.green < 60 && p.blue < 60)
        ++reddish;
    }
  EXPECT_GT(reddish, 20);
}

}  // namespace
