// Whole-till tests that every amount, count and text the cashier reads is drawn whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Alert.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/TextInk.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WholeTill.h"
#include "ui/BarcodeFilter.h"
#include "ui/EditProductWindow.h"
#include "ui/MainWindow.h"
#include "ui/ProductView.h"
#include "ui/SellListView.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

// What the cashier reads is all there: every amount, count and text of the screens drawn whole
// in its cell (by its pixels), the alerts' texts on the screen, and no key or scan that leaves
// the till in a state the keyboard cannot get out of.

using kit::HeadlessDisplay;
using Rows = std::vector<std::vector<std::string>>;

namespace {

constexpr uint32 kOpening = 1200000000;
const std::string kLongName = "Bio-Vollkornbrot mit Sonnenblumenkernen und Leinsamen, 750 g, vom Baecker am Markt";
const std::string kWelcome1 = "Herzlich willkommen im Dorfladen am Marktplatz von Oberhausen-Rheinhausen";
const std::string kWelcome2 = "Frische Brötchen, Eier vom Hof und die Zeitung von heute gibt es gleich hier vorne";

struct ScreenSize {
  int32 width;
  int32 height;
};

void PrintTo(const ScreenSize& size, std::ostream* out)
{
  *out << size.width << "x" << size.height;
}

// The part of a view that is on the screen: its frame cut by every parent's.
BRect VisibleFrame(const BView* view)
{
  BRect visible = HeadlessDisplay::ViewFrame(view);
  for (const BView* parent = view->Parent(); parent; parent = parent->Parent())
    visible = visible & HeadlessDisplay::ViewFrame(parent);
  return visible;
}

void CollectTexts(BView* view, std::vector<BStringView*>& out)
{
  if (view->IsHidden())
    return;
  if (auto* text = dynamic_cast<BStringView*>(view))
    out.push_back(text);
  for (int32 i = 0; i < view->CountChildren(); ++i)
    CollectTexts(view->ChildAt(i), out);
}

// Every glyph of the view's text on the screen, in the size it is drawn in, within the part of
// the view that is shown. Call with the window locked.
void ExpectWhole(const BStringView* view)
{
  const std::string text = view->Text();
  SCOPED_TRACE("\"" + text + "\"");
  if (text.find_first_not_of(' ') == std::string::npos)
    return;
  const BFont font = view->DrawnFont();
  const BRect visible = VisibleFrame(view);
  EXPECT_LE(font.StringWidth(text.c_str()), visible.Width() + 1) << "it fits the part of the view that is seen";
  const GlyphCount glyphs = GlyphPixels(font, text);
  const int32 ink = InkPixels(visible, view->ViewColor());
  EXPECT_GE(ink, glyphs.strong) << "every glyph is on the screen";
  EXPECT_LE(ink, glyphs.any);
}

std::string FieldText(BField* field)
{
  if (auto* text = dynamic_cast<BStringField*>(field))
    return text->String();
  if (auto* number = dynamic_cast<BIntegerField*>(field))
    return std::to_string(number->Value());
  return "";
}

// Every cell of every row shown: its text whole inside the cell, and nothing of it outside.
// Call with the window locked. Returns how many cells were checked.
int32 ExpectCellsWhole(BColumnListView* table)
{
  int32 checked = 0;
  const BRect data = table->DataRect();
  for (int32 r = 0; BRow* row = table->RowAt(r); ++r) {
    const BRect rowRect = table->RowRect(r);
    if (rowRect.top < data.top || rowRect.bottom > data.bottom)
      continue;
    const rgb_color background = table->Color(row->IsSelected() ? B_COLOR_SELECTION : B_COLOR_BACKGROUND);
    // One pixel in from every edge: the focus row's frame and the row divider lie there.
    const auto onScreen = [&](BRect r) { return table->ConvertToScreen(r).InsetByCopy(1, 1); };
    float left = rowRect.left - table->ScrollOffsetX();
    int32 total = 0;
    for (int32 c = 0; c < table->CountColumns(); ++c) {
      auto* column = dynamic_cast<BTitledColumn*>(table->ColumnAt(c));
      if (!column)
        continue;
      const BRect cell(left, rowRect.top, left + column->Width() - 1, rowRect.bottom - 1);
      left += column->Width();
      const std::string text = FieldText(row->GetField(column->LogicalFieldNum()));
      SCOPED_TRACE("row " + std::to_string(r) + " \"" + text + "\"");
      const BFont font = column->CellFont(text.c_str(), cell);
      EXPECT_LE(font.StringWidth(text.c_str()), cell.Width() + 1 - 2 * BColumn::kTextMargin);
      const GlyphCount glyphs = GlyphPixels(font, text);
      const int32 ink = InkPixels(onScreen(cell), background);
      EXPECT_GE(ink, glyphs.strong) << "every glyph is in the cell";
      EXPECT_LE(ink, glyphs.any);
      total += ink;
      ++checked;
    }
    EXPECT_EQ(InkPixels(onScreen(BRect(rowRect.left, rowRect.top, rowRect.right, rowRect.bottom - 1)), background),
              total)
      << "no glyph of row " << r << " outside its cell";
  }
  return checked;
}

// An entry field keeps its font's size whatever it holds. A text that fits is drawn whole; a
// longer one is scrolled so that the caret is in view, and its glyphs are as tall as the field's
// font makes them. Call with the window locked; the field has no selection.
void ExpectFieldReadable(const BTextView* field)
{
  const std::string text = field->Text();
  SCOPED_TRACE("field \"" + text + "\"");
  BFont own;
  field->GetFontAndColor(&own, nullptr);
  const BFont font = field->TextFont();
  EXPECT_EQ(font.Size(), own.Size()) << "typed text is never set smaller";
  const BRect bounds = field->Bounds();
  const rgb_color background = field->ViewColor();
  if (font.StringWidth(text.c_str()) <= bounds.Width() + 1) {
    EXPECT_EQ(bounds.left, 0) << "not scrolled sideways";
    const GlyphCount glyphs = GlyphPixels(font, text);
    const int32 ink = InkPixels(VisibleFrame(field), background);
    EXPECT_GE(ink, glyphs.strong);
    EXPECT_LE(ink, glyphs.any);
    return;
  }
  int32 from = 0, to = 0;
  field->GetSelection(&from, &to);
  const BPoint caret = field->PointAt(to);
  EXPECT_GE(caret.x, bounds.left) << "the caret is in view";
  EXPECT_LE(caret.x, bounds.right) << "the caret is in view";
  font_height fh;
  font.GetHeight(&fh);
  const BRect ink = InkBounds(VisibleFrame(field), background);
  ASSERT_TRUE(ink.IsValid()) << "the text is drawn";
  EXPECT_GE(ink.Height() + 1, std::floor(fh.ascent * 0.7f)) << "in glyphs of the field's size";
  EXPECT_GE(ink.Width() + 1, (bounds.Width() + 1) * 0.7f) << "filling the field";
}

// The text of the alert in front, all of it on the screen.
void ExpectAlertTextWhole(BAlert* alert, const char* expected)
{
  alert->Lock();
  BTextView* text = alert->TextView();
  EXPECT_STREQ(text->Text(), expected);
  BFont font;
  text->GetFontAndColor(&font, nullptr);
  EXPECT_EQ(font.Size(), FONT_SIZE) << "in the editor's font";
  EXPECT_EQ(text->Bounds().top, 0);
  const BRect frame = HeadlessDisplay::ViewFrame(text);
  EXPECT_TRUE(HeadlessDisplay::WindowFrame(alert).Contains(frame));
  const GlyphCount glyphs = TextViewGlyphs(text);
  const int32 ink = InkPixels(frame, text->ViewColor());
  EXPECT_GT(glyphs.strong, 500);
  EXPECT_GE(ink, glyphs.strong) << "every line of the text is drawn";
  EXPECT_LE(ink, glyphs.any);
  alert->Unlock();
}

BAlert* FrontAlert()
{
  BAlert* alert = nullptr;
  WaitUntil([&] {
    alert = dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow());
    return alert != nullptr;
  });
  return alert;
}

size_t CountShown(const std::function<bool(BWindow*)>& is)
{
  const std::vector<BWindow*> windows = HeadlessDisplay::WindowsFrontToBack();
  return size_t(std::count_if(windows.begin(), windows.end(), is));
}

size_t Editors()
{
  return CountShown([](BWindow* w) { return dynamic_cast<EditProductWindow*>(w) != nullptr; });
}

size_t Alerts()
{
  return CountShown([](BWindow* w) { return dynamic_cast<BAlert*>(w) != nullptr; });
}

// The alert that open brings up in front, once the till is idle with it; null when none came.
BAlert* AlertFrom(WholeTill& till, const std::function<void()>& open)
{
  open();
  BAlert* alert = FrontAlert();
  if (alert != nullptr)
    till.Idle();
  return alert;
}

// The whole till of an empty shop, and the product editor that the unknown barcode 7788 opened
// (null when none did).
struct TillWithNewProductEditor {
  TillWithNewProductEditor()
  {
    till.Scan("7788");
    editor = till.ShownEditor();
  }

  WholeTillDirectory dir;
  WholeTill till{dir.Path()};
  EditProductWindow* editor = nullptr;
};

class WholeTextTest : public ::testing::Test {
protected:
  kit::HeadlessDisplayScope display{1024, 768};
  TestClock clock{kOpening};
};

TEST_F(WholeTextTest, WidestAmountsAndLongTextsAreDrawnWholeAt1024x768)
{
  WholeTillDirectory dir({
    {1, "Kaffeevollautomat", "4001", 9999.99f, 3, true, ""},
    {2, kLongName, "4002", 999999.99f, -2147483647, true, "750 g"},
  });
  dir.SetSetting("welcomeString1", kWelcome1);
  dir.SetSetting("welcomeString2", kWelcome2);
  WholeTill till(dir.Path());

  auto expectTextsWhole = [&](int32 atLeast) {
    till.WithWindow([&](MainWindow& window) {
      std::vector<BStringView*> texts;
      CollectTexts(window.ChildAt(0), texts);
      EXPECT_GE(int32(texts.size()), atLeast);
      for (BStringView* text : texts)
        ExpectWhole(text);
    });
  };
  expectTextsWhole(3);  // the two welcome lines and the scan prompt

  till.Scan("4001");
  till.Type("99");
  ASSERT_EQ(till.SaleRows(), (Rows{{"99", "Kaffeevollautomat", "9999.99", "989999.01"}}));
  ASSERT_EQ(till.SumText(), "989999.01");
  expectTextsWhole(4);  // title, date, "Summe = " and the total
  till.WithWindow([&](MainWindow& window) { EXPECT_EQ(ExpectCellsWhole(window.SalesScreen().SaleList()), 4); });

  till.Press(B_ESCAPE);
  till.Press(B_ESCAPE);
  till.Press(B_DOWN_ARROW);
  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);
  ASSERT_EQ(till.Page(), STACK_PRODUCT_VIEW);
  ASSERT_EQ(till.ProductRows()[0], (std::vector<std::string>{kLongName, "1000000.00", "-2147483647"}));
  till.WithWindow([&](MainWindow& window) { EXPECT_EQ(ExpectCellsWhole(window.Products()->Table()), 6); });

  // The editor for the long name, the widest price and stock: every field readable at its
  // size. The name field has the focus (its text selected); End puts the caret at the end of
  // the name, the focus then moves on.
  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);
  ASSERT_NE(till.ShownEditor(), nullptr);
  till.Press(B_END);
  till.WithEditor([&](EditProductWindow& editor) { ExpectFieldReadable(editor.NameControl()->TextView()); });
  till.Press(B_HOME);
  till.WithEditor([&](EditProductWindow& editor) {
    ExpectFieldReadable(editor.NameControl()->TextView());
    EXPECT_EQ(editor.NameControl()->TextView()->Bounds().left, 0) << "back at the start with the caret";
  });
  till.Press(B_TAB);
  till.WithEditor([&](EditProductWindow& editor) {
    EXPECT_EQ(editor.CurrentFocus(), editor.PrizeControl()->TextView());
    for (BTextControl* control : {editor.NameControl(), editor.BarcodeControl(), editor.SuppliesControl(),
                                  editor.CommentControl()})
      ExpectFieldReadable(control->TextView());
  });
  till.Press(B_ESCAPE);
}

// Prices around what a float cannot hold, sold with keys and typed counts: every price, line
// sum and total is shown to the cent (the cells and the total drawn whole, by their pixels),
// stored to the cent, and the overview and the editor show the prices as they are.
TEST_F(WholeTextTest, AmountsAroundTheLimitsOfAFloatAreShownAndStoredToTheCent)
{
  WholeTillDirectory dir({
    {1, "Cent", "4001", 0.01, 10, true, ""},
    {2, "Zehn", "4002", 0.10, 10, true, ""},
    {3, "Zwanzig", "4003", 0.20, 10, true, ""},
    {4, "Zwei hoch siebzehn", "4004", 131072.01, 10, true, ""},
    {5, "Fast eine Million", "4005", 999999.99, 200, true, ""},
    {6, "Zweihunderttausend", "4006", 200000.01, 10, true, ""},
    {7, "Das Teuerste", "4007", 99999999.99, 200, true, ""},
  });
  WholeTill till(dir.Path());
  for (const char* barcode : {"4001", "4002", "4003", "4004", "4005"})
    till.Scan(barcode);
  till.Type("99");  // the count of the focused line, the last one scanned
  till.Scan("4006");
  const Rows first{
    {"1", "Cent", "0.01", "0.01"},
    {"1", "Zehn", "0.10", "0.10"},
    {"1", "Zwanzig", "0.20", "0.20"},
    {"1", "Zwei hoch siebzehn", "131072.01", "131072.01"},
    {"99", "Fast eine Million", "999999.99", "98999999.01"},
    {"1", "Zweihunderttausend", "200000.01", "200000.01"},
  };
  ASSERT_EQ(till.SaleRows(), first);
  EXPECT_EQ(till.SumText(), "99331071.34");
  const auto expectShownWhole = [&](int32 cells) {
    till.WithWindow([&](MainWindow& window) {
      EXPECT_EQ(ExpectCellsWhole(window.SalesScreen().SaleList()), cells);
      std::vector<BStringView*> texts;
      CollectTexts(window.ChildAt(0), texts);
      for (BStringView* text : texts)
        ExpectWhole(text);
    });
  };
  expectShownWhole(24);
  till.Press(B_SPACE);

  till.Scan("4007");
  till.Type("99");
  ASSERT_EQ(till.SaleRows(), (Rows{{"99", "Das Teuerste", "99999999.99", "9899999999.01"}}));
  EXPECT_EQ(till.SumText(), "9899999999.01");
  expectShownWhole(4);
  till.Type("1");
  EXPECT_EQ(till.SumText(), "99999999.99");
  till.Press(B_SPACE);

  EXPECT_EQ(QueryRows(dir.DatabaseFile(), "SELECT printf('%.2f', prize), number FROM trades ORDER BY id"),
            (Rows{{"0.01", "1"}, {"0.10", "1"}, {"0.20", "1"}, {"131072.01", "1"}, {"999999.99", "99"},
                  {"200000.01", "1"}, {"99999999.99", "1"}}));
  EXPECT_EQ(QueryRows(dir.DatabaseFile(), "SELECT printf('%.2f', sum(prize * number)) FROM trades GROUP BY date "
                                          "ORDER BY date"),
            (Rows{{"99331071.34"}, {"99999999.99"}}));

  // Paged back to, the first sale is the same to the cent.
  till.Press(B_LEFT_ARROW);
  till.Press(B_LEFT_ARROW);
  EXPECT_EQ(till.SaleRows(), first);
  EXPECT_EQ(till.SumText(), "99331071.34");

  till.Press(B_ESCAPE);
  till.Press(B_ESCAPE);
  till.Press(B_DOWN_ARROW);
  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);
  ASSERT_EQ(till.Page(), STACK_PRODUCT_VIEW);
  std::vector<std::string> prices;
  for (const auto& row : till.ProductRows())
    prices.push_back(row[1]);
  std::sort(prices.begin(), prices.end());
  EXPECT_EQ(prices, (std::vector<std::string>{"0.01", "0.10", "0.20", "131072.01", "200000.01", "999999.99",
                                              "99999999.99"}));
  till.WithWindow([&](MainWindow& window) { EXPECT_EQ(ExpectCellsWhole(window.Products()->productList), 21); });
}

// Tab takes the focus off no list of the main window: digits still set the count, the arrows
// still move the menu's selection.
TEST_F(WholeTextTest, TabOnTheSalePageLeavesTheCountKeysWorking)
{
  WholeTillDirectory dir({{1, "Apfel", "4001", 0.5f, 10, true, ""}});
  WholeTill till(dir.Path());
  till.Press(B_TAB);  // on the welcome page
  till.Scan("4001");
  till.Press(B_TAB);
  till.Press(B_TAB);
  till.Type("4");
  EXPECT_EQ(till.SaleRows(), (Rows{{"4", "Apfel", "0.50", "2.00"}}));
  till.Press(B_TAB);
  till.Press(B_BACKSPACE);
  EXPECT_EQ(till.SaleRows(), Rows{});

  // Nor on the main menu, whose list is navigable: the arrows still move its selection.
  till.Press(B_ESCAPE);
  till.Press(B_ESCAPE);
  ASSERT_EQ(till.Page(), STACK_MAIN_VIEW);
  till.Press(B_DOWN_ARROW);
  ASSERT_EQ(till.MenuSelection(), 0);
  till.Press(B_TAB);
  till.Press(B_DOWN_ARROW);
  EXPECT_EQ(till.MenuSelection(), 1);
}

// Two framing keys in a row (a doubled key, a scanner glitch) are no barcode: no sound, no
// editor, no sale, on the welcome page as on the sale page.
TEST_F(WholeTextTest, TwoFramingKeysInARowDoNothing)
{
  WholeTillDirectory dir({{1, "Apfel", "4001", 0.5f, 10, true, ""}});
  WholeTill till(dir.Path());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "welcome page" : "sale page");
    const bool selling = round == 1;
    if (selling)
      till.Scan("4001");
    thread_id sound = -1;
    till.WithWindow([&](MainWindow& window) { sound = window.LastScanSound(); });
    // Each time a whole start gap away from any other framing key the filter has handled (the
    // scanner's before, the next scan's after), so the first of the two starts a barcode.
    const auto gapFromNow = [] {
      const bigtime_t now = system_time();
      return WaitUntil([&] { return system_time() > now + 2 * BarcodeFilter::kStartGap; });
    };
    ASSERT_TRUE(gapFromNow());
    HeadlessDisplay::UnmappedKeyDown(PRE_POST_FIX);
    HeadlessDisplay::UnmappedKeyDown(PRE_POST_FIX);
    till.Idle();
    ASSERT_TRUE(gapFromNow());
    EXPECT_TRUE(till.OtherWindows().empty()) << "no editor";
    EXPECT_EQ(till.SellPage(), selling ? SELL_VIEW : WELCOME_VIEW);
    EXPECT_EQ(till.SaleRows(), selling ? (Rows{{"1", "Apfel", "0.50", "0.50"}}) : Rows{});
    till.WithWindow([&](MainWindow& window) { EXPECT_EQ(window.LastScanSound(), sound) << "no click"; });
  }
}

// One editor at a time: a barcode that reaches the main window while an editor is open opens
// no second one and sells nothing; F9 while the removal question is open asks nothing more.
TEST_F(WholeTextTest, AScanWhileAnEditorIsOpenOpensNoSecondOne)
{
  WholeTillDirectory dir({{1, "Apfel", "4001", 0.5f, 10, true, ""}});
  WholeTill till(dir.Path());
  till.Scan("7788");
  ASSERT_EQ(Editors(), 1u);
  EditProductWindow* editor = till.ShownEditor();
  ASSERT_EQ(HeadlessDisplay::ActiveWindow(), editor);

  // The main window gets the keys back (a click on it would do the same) and a scan comes.
  till.Window()->Activate();
  ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == till.Window(); }));
  till.Scan("7799");
  EXPECT_EQ(Editors(), 1u);
  EXPECT_EQ(till.ShownEditor(), editor);
  till.Scan("4001");
  EXPECT_EQ(Editors(), 1u);
  EXPECT_EQ(till.SaleRows(), Rows{}) << "the scan is left to the open editor";

  editor->Activate();
  ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == editor; }));
  HeadlessDisplay::FunctionKey(9);
  BAlert* question = FrontAlert();
  ASSERT_NE(question, nullptr);
  editor->Activate();  // the question keeps the keys all the same
  till.Idle();
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), question);
  EXPECT_EQ(HeadlessDisplay::WindowsFrontToBack().front(), question);
  editor->PostMessage(INVALID_REQUEST);  // F9 once more, as the editor would get it
  till.Idle();
  EXPECT_EQ(Alerts(), 1u);
  HeadlessDisplay::PressKey(B_ESCAPE);  // Abbrechen
  till.Idle();
  EXPECT_EQ(Alerts(), 0u);
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), editor);
  till.Press(B_ESCAPE);
  EXPECT_EQ(Editors(), 0u);

  // With the editor gone, a scan opens one again.
  till.Scan("7799");
  EXPECT_EQ(Editors(), 1u);
}

// The incomplete-form alert no longer holds the editor's thread: quitting while it is open
// closes it, the editor and the till. A quit held up by the alert would wait until someone
// answered it, which here nobody does.
TEST_F(WholeTextTest, QuittingWithTheIncompleteFormAlertOpenClosesItTheEditorAndTheTill)
{
  TillWithNewProductEditor shop;
  WholeTill& till = shop.till;
  EditProductWindow* editor = shop.editor;
  ASSERT_NE(editor, nullptr);
  // "Produkt speichern" with an empty name.
  BAlert* alert = AlertFrom(till, [editor] { editor->PostMessage(EDIT_PRODUCT); });
  ASSERT_NE(alert, nullptr);
  editor->PostMessage(EDIT_PRODUCT);  // pressed again: still one alert
  till.Idle();
  EXPECT_EQ(Alerts(), 1u);
  const BMessenger editorAlive(editor);
  const BMessenger alertAlive(alert);

  till.App().PostMessage(B_QUIT_REQUESTED);
  EXPECT_TRUE(till.WaitForEnd(std::chrono::seconds(20))) << "the quit waits for the alert";
  EXPECT_FALSE(alertAlive.IsValid());
  EXPECT_FALSE(editorAlive.IsValid());
}

class EditorAlertTextTest : public ::testing::TestWithParam<ScreenSize> {
protected:
  kit::HeadlessDisplayScope display{GetParam().width, GetParam().height};
  TestClock clock{kOpening};
};

// Both alerts of the product editor show their whole text, in the editor's font.
TEST_P(EditorAlertTextTest, BothEditorAlertsShowTheirWholeText)
{
  TillWithNewProductEditor shop;
  WholeTill& till = shop.till;
  EditProductWindow* editor = shop.editor;
  ASSERT_NE(editor, nullptr);

  BAlert* question = AlertFrom(till, [] { HeadlessDisplay::FunctionKey(9); });
  ASSERT_NE(question, nullptr);
  ExpectAlertTextWhole(question, "Soll das Produkt bis auf weiters aus der Liste entfernt werden?.");
  HeadlessDisplay::PressKey(B_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return Alerts() == 0; }));

  BAlert* incomplete = AlertFrom(till, [editor] { editor->PostMessage(EDIT_PRODUCT); });
  ASSERT_NE(incomplete, nullptr);
  ExpectAlertTextWhole(incomplete, "Einige Felder sind nicht korrekt gefüllt.");
  HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(WaitUntil([&] { return Alerts() == 0; }));
  till.Idle();
  EXPECT_EQ(HeadlessDisplay::ActiveWindow(), editor);
  till.Press(B_ESCAPE);
}

INSTANTIATE_TEST_SUITE_P(Screens, EditorAlertTextTest,
                         ::testing::Values(ScreenSize{1024, 768}, ScreenSize{1920, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace

namespace {

// A welcome line a little narrower than the screen but wider than the welcome page's cell: it is
// measured in the cell it stands in, so it is drawn whole (smaller where it must be), with no
// glyph cut at the cell's edges. At both screen sizes the shop's own screens have.
class WelcomeLineTest : public ::testing::TestWithParam<ScreenSize> {
protected:
  kit::HeadlessDisplayScope display{GetParam().width, GetParam().height};
  TestClock clock{kOpening};
};

TEST_P(WelcomeLineTest, ALongWelcomeLineIsDrawnWholeInItsCell)
{
  const std::string welcome = "Herzlich Willkommen im Dorfladen am Marktplatz";
  WholeTillDirectory dir;
  dir.SetSetting("welcomeString1", welcome);
  WholeTill till(dir.Path());
  till.WithWindow([&](MainWindow& window) {
    std::vector<BStringView*> texts;
    CollectTexts(window.ChildAt(0), texts);
    auto line = std::find_if(texts.begin(), texts.end(), [&](BStringView* v) { return v->Text() == welcome; });
    ASSERT_NE(line, texts.end());
    ExpectWhole(*line);
    const BRect visible = VisibleFrame(*line);
    const BRect ink = InkBounds(visible, (*line)->ViewColor());
    ASSERT_TRUE(ink.IsValid());
    EXPECT_GT(ink.left, visible.left) << "the first letter is not cut";
    EXPECT_LT(ink.right, visible.right) << "nor the last one";
    EXPECT_GE((*line)->DrawnFont().Size(), kSmallestFittingSize);
  });
  // The first frame the screen showed was the welcome page, with nothing of the bare desktop.
  const std::vector<uint32> first = HeadlessDisplay::FirstShownFrame();
  ASSERT_EQ(first.size(), size_t(GetParam().width) * size_t(GetParam().height));
  const auto rgb = [](rgb_color c) { return (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue; };
  EXPECT_EQ(std::count(first.begin(), first.end(), 0x336698u), 0) << "no pixel in the desktop's blue";
  EXPECT_GT(std::count(first.begin(), first.end(), rgb(kViewColor)), int64(first.size() / 2));
  EXPECT_EQ(first[0], rgb(kBorderColor)) << "the welcome page's frame";
}

INSTANTIATE_TEST_SUITE_P(Screens, WelcomeLineTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{1920, 1080}));

}  // namespace
