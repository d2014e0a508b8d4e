// Whole-till tests that every screen fits its texts and pictures at two screen sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/ColumnListView.h"
#include "kit/columnlistview/Field.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Button.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/ListItem.h"
#include "kit/interface/ListView.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/translation/TranslationUtils.h"
#include "tests/support/WholeTill.h"
#include "ui/BitmapView.h"
#include "ui/EditProductWindow.h"
#include "ui/Layout.h"
#include "ui/MainWindow.h"
#include "ui/Theme.h"

// Every screen of the whole till at two screen sizes: each text fits the view that shows it and
// is drawn uncut, every view lies inside its parent, and every picture sits centred in the cell
// its layout gives it, with the picture's own pixels on the screen there.

using kit::HeadlessDisplay;

namespace {

// Drives the whole till by keys through its screens and, in each state, walks the view tree of
// every shown window. ScreenLayoutTest::Check makes one LayoutCheck per state and hands it the
// windows from front to back; its View method recurses through the children and picks a check by
// the view's type. Faults are gathered as strings and reported together, so one bad label doesn't
// hide the next. Geometry is checked in every window, pixels only in the front one, since a window
// behind may be covered. The counts of texts and pictures keep a walk that found nothing from
// passing.
constexpr uint32 kOpening = 1371297600;  // 15.6.2013 14:00 in the test zone
constexpr float kSlack = 0.5f;           // positions are fractional; the kit draws on whole pixels

struct ScreenSize {
  int32 width;
  int32 height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenSize; without it a failing case would print the parameter as raw bytes.
void PrintTo(const ScreenSize& size, std::ostream* out)
{
  *out << size.width << "x" << size.height;
}

// Follows the parents up to the topmost view, so a message gives the whole path, innermost first.
// typeid on the dereferenced pointer gives the view's real class, not BView.
std::string Name(const BView* view)
{
  std::ostringstream out;
  for (const BView* v = view; v; v = v->Parent())
    out << (v == view ? "" : " < ") << typeid(*v).name() << " \"" << v->Name() << "\"";
  return out.str();
}

std::string Rect(BRect r)
{
  std::ostringstream out;
  out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
  return out.str();
}

// Compares channel by channel and ignores alpha. The uint8 channels are promoted to int before the
// subtraction, so a difference may be negative until abs: 250 against 255 is 5 apart, too far for
// a tolerance of 3.
bool Near(rgb_color a, rgb_color b, int tolerance)
{
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

// A picture row's cells as the screens build them: (is a picture, weight), and the files shown.
struct PictureRow {
  // Weights are relative: a cell's width is its weight's share of the sum, so they need not add up
  // to 100.
  std::vector<std::pair<bool, float>> cells;
  // One file for each picture cell, in the same order from left to right; cells that are not
  // pictures have no entry.
  std::vector<std::string> files;
};

// The expected row is chosen by the window's class and the number of pictures found in it. Outside
// the editor, any number but two gets the three-picture row. These weights and file names are the
// test's own copy, so a change to a screen's picture row has to be repeated here.
PictureRow RowFor(const BWindow* window, int32 pictures)
{
  if (dynamic_cast<const EditProductWindow*>(window)) {
    if (pictures == 1)
      return {{{true, 50}}, {"tab.png"}};
    return {{{true, 50}, {true, 50}}, {"tab.png", "productEntf.png"}};
  }
  if (pictures == 2)
    return {{{true, 15}, {false, 70}, {true, 15}}, {"left.png", "right.png"}};
  return {{{true, 15}, {true, 60}, {true, 25}}, {"esc.png", "space.png", "backspace.png"}};
}

class LayoutCheck {
public:
  explicit LayoutCheck(std::string state) : fState(std::move(state)) {}

  // Geometry of every shown view of the window; pixels too when it is the front window.
  void Window(BWindow* window, bool front)
  {
    // The lock is held for the whole walk, so that the window's own thread can't move, hide or
    // remove views while they are measured.
    window->Lock();
    // Both fields hold for the walk that follows: the nested checks read them instead of taking
    // them as arguments, so one object must check its windows one after another.
    fFront = front;
    fWindow = window;
    BRect bounds = window->Bounds();
    for (int32 i = 0; i < window->CountChildren(); ++i)
      View(window->ChildAt(i), bounds);
    window->Unlock();
  }

  const std::vector<std::string>& Problems() const { return fProblems; }
  int32 TextsChecked() const { return fTexts; }
  int32 PicturesChecked() const { return fPictures; }

private:
  void Problem(const BView* view, const std::string& what) { fProblems.push_back(fState + ": " + Name(view) + ": " + what); }

  void View(BView* view, BRect parentBounds)
  {
    // Returning here leaves out the children as well, so nothing below a hidden view is measured
    // or counted.
    if (view->IsHidden())
      return;
    // The frame is in the parent's coordinates, which is why it is compared with the parent's
    // bounds and not with the parent's frame.
    BRect f = view->Frame();
    auto* text = dynamic_cast<BStringView*>(view);
    // A centred label may be wider than its cell (the layout keeps its own width); what counts
    // there is where its text lies, which StringView checks.
    if (text == nullptr && (f.left < parentBounds.left - kSlack || f.top < parentBounds.top - kSlack ||
                            f.right > parentBounds.right + kSlack || f.bottom > parentBounds.bottom + kSlack))
      Problem(view, "frame " + Rect(f) + " outside its parent's bounds " + Rect(parentBounds));

    // The first type that matches decides, and a view matching none has only its frame checked.
    // Whatever the type, the walk goes on into the children below.
    if (text)
      StringView(text, parentBounds);
    else if (auto* control = dynamic_cast<BTextControl*>(view))
      TextControl(control);
    else if (auto* button = dynamic_cast<BButton*>(view))
      Fits(view, button->Label(), view, 2 * 4);
    else if (auto* list = dynamic_cast<BListView*>(view))
      List(list);
    else if (auto* table = dynamic_cast<BColumnListView*>(view))
      Table(table);
    else if (auto* layout = dynamic_cast<Layout*>(view))
      PictureCells(layout);

    // The children's frames are relative to these bounds, which become parentBounds one level
    // down.
    BRect bounds = view->Bounds();
    for (int32 i = 0; i < view->CountChildren(); ++i)
      View(view->ChildAt(i), bounds);
  }

  // The text's width in the view's font, plus margins, within the view's width. Blanks at the
  // ends draw nothing, and the advance width counts the last glyph's side bearing, which may
  // overhang by a little.
  void Fits(const BView* view, const char* text, const BView* fontOf, float margins)
  {
    BFont font;
    fontOf->GetFont(&font);
    // A BRect's width is right minus left, with both edges inside: 0 to 99 has a width of 99 but
    // covers 100 pixels, hence the 1 added here and in the other rooms.
    Fits(view, text, font, margins, view->Bounds().Width() + 1);
  }

  void Fits(const BView* view, const char* text, const BFont& font, float margins, float room)
  {
    // A null text counts as empty. Empty and all-blank texts return before the counter, so
    // TextsChecked counts only texts that were really measured.
    std::string shown = Trimmed(text ? text : "");
    if (shown.empty())
      return;
    ++fTexts;
    float width = font.StringWidth(shown.c_str()) + margins;
    if (width > room + Bearing(font))
      Problem(view, "\"" + shown + "\" is " + std::to_string(width) + " wide in a room of " + std::to_string(room));
  }

  static std::string Trimmed(std::string text)
  {
    // For a text of blanks only, find_last_not_of gives npos and adding 1 wraps to 0, so
    // everything is erased; the next line then works on an empty string and changes nothing.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, text.find_first_not_of(' '));
    return text;
  }

  // The allowance grows with the font: at size 20 it is 0.5 + 1.0 = 1.5 pixels.
  static float Bearing(const BFont& font) { return kSlack + font.Size() * 0.05f; }

  void StringView(BStringView* view, BRect parentBounds)
  {
    if (*view->Text() == '\0')
      return;
    Fits(view, view->Text(), view, 0);
    font_height fh;
    view->GetFontHeight(&fh);
    // The height is checked from ascent and descent alone; the font's leading is left out, as it
    // only separates one line from the next.
    float room = view->Bounds().Height() + 1;
    if (fh.ascent + fh.descent > room + kSlack)
      Problem(view, "text height " + std::to_string(fh.ascent + fh.descent) + " in a room of " + std::to_string(room));

    // Where the text lies, by its alignment, in the parent's coordinates.
    BFont font;
    view->GetFont(&font);
    // This takes the text with its blanks, unlike Fits, because blanks at the ends shift where an
    // aligned text lies.
    float width = view->StringWidth(view->Text());
    float across = view->Bounds().Width() + 1;
    // In a view 100 pixels across, a text 60 wide starts at 40 when right-aligned, at 20 when
    // centred and at 0 otherwise. A centred text of 120 starts at -10, outside its view, and may
    // still lie inside the parent.
    float x = view->Alignment() == B_ALIGN_RIGHT ? across - width
              : view->Alignment() == B_ALIGN_CENTER ? (across - width) / 2
                                                    : 0;
    float left = view->Frame().left + x;
    float right = left + width;
    // The right side gets an extra 1 because left + width is the first position after the text,
    // while parentBounds.right is the last one inside.
    if (left < parentBounds.left - Bearing(font) || right > parentBounds.right + 1 + Bearing(font) ||
        view->Frame().top < parentBounds.top - kSlack || view->Frame().bottom > parentBounds.bottom + kSlack)
      Problem(view, "text from x " + std::to_string(left) + " to " + std::to_string(right) +
                      " outside its parent's bounds " + Rect(parentBounds));
    if (fFront)
      TextPixels(view);
  }

  // The part of the view that is on screen: its frame cut by every parent's.
  static BRect VisibleRect(const BView* view)
  {
    BRect visible = HeadlessDisplay::ViewFrame(view);
    for (const BView* parent = view->Parent(); parent; parent = parent->Parent())
      visible = visible & HeadlessDisplay::ViewFrame(parent);
    return visible;
  }

  // The text is drawn, and drawn whole: its ink spans the text's width but for the glyphs' side
  // bearings. A text cut by its view or a parent shows less.
  void TextPixels(const BStringView* view)
  {
    std::string text = Trimmed(view->Text());
    if (text.empty())
      return;
    rgb_color background = view->ViewColor();
    BRect visible = VisibleRect(view);
    // Rounding inwards keeps to pixels that lie wholly in the visible part: 10.4 to 50.7 is
    // searched from 11 to 50. A neighbour's pixels at the edge would otherwise pass for ink.
    int32 left = int32(std::ceil(visible.left)), top = int32(std::ceil(visible.top));
    int32 right = int32(std::floor(visible.right)), bottom = int32(std::floor(visible.bottom));
    // The start values lie just outside the searched columns, so the first ink pixel sets both.
    // For columns 10 to 20 they are 21 and 9, and if no ink turns up maxX is still below minX.
    int32 minX = right + 1, maxX = left - 1;
    for (int32 y = top; y <= bottom; ++y)
      for (int32 x = left; x <= right; ++x)
        if (!Near(HeadlessDisplay::Pixel(x, y), background, 8)) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        }
    if (maxX < minX) {
      Problem(view, "no text drawn in " + Rect(visible));
      return;
    }
    float ink = float(maxX - minX + 1);
    float width = view->StringWidth(text.c_str());
    BFont font;
    view->GetFont(&font);
    // At font size 20 the ink may fall short by 4 × 1.5 = 6 pixels, so a text 100 wide must span
    // at least 94. Only the outermost ink columns count; a gap in the middle goes unnoticed.
    if (ink < width - 4 * Bearing(font))
      Problem(view, "\"" + text + "\" shows " + std::to_string(int(ink)) + " pixels of its " +
                      std::to_string(int(width)) + " on screen in " + Rect(visible));
  }

  void TextControl(BTextControl* control)
  {
    BFont labelFont;
    control->GetFont(&labelFont);
    // The label has the space up to the divider, where the entry field begins.
    Fits(control, control->Label(), labelFont, 0, control->Divider());
    BTextView* field = control->TextView();
    BFont font;
    // The entry field has a font of its own that may differ from the label's, so it is asked for
    // separately; the null pointer means the colour is not wanted.
    field->GetFontAndColor(&font, nullptr);
    Fits(field, field->Text(), font, 2 * 2, field->Bounds().Width() + 1);
    font_height fh;
    font.GetHeight(&fh);
    if (fh.ascent + fh.descent > field->Bounds().Height() + 1 + kSlack)
      Problem(control, "entry font " + std::to_string(fh.ascent + fh.descent) + " high in a field of " +
                         std::to_string(field->Bounds().Height() + 1));
  }

  void List(BListView* list)
  {
    BRect bounds = list->Bounds();
    for (int32 i = 0; i < list->CountItems(); ++i) {
      auto* item = dynamic_cast<BStringItem*>(list->ItemAt(i));
      if (item == nullptr)
        continue;
      Fits(list, item->Text(), list, 2 * 4);
      BRect frame = list->ItemFrame(i);
      // Compared with the list's visible bounds, so each text entry must be in view without
      // scrolling.
      if (frame.bottom > bounds.bottom + kSlack)
        Problem(list, "entry \"" + std::string(item->Text()) + "\" at " + Rect(frame) + " is below the list's end " +
                        Rect(bounds));
    }
  }

  void Table(BColumnListView* table)
  {
    const BFont& font = table->ListFont();
    float total = 0;
    for (int32 c = 0; c < table->CountColumns(); ++c) {
      auto* column = dynamic_cast<BTitledColumn*>(table->ColumnAt(c));
      if (column == nullptr)
        continue;
      total += column->Width();
      Fits(table, column->Title(), font, 2 * BColumn::kTextMargin, column->Width() + 1);
      for (int32 r = 0; r < table->CountRows(); ++r) {
        // A row keeps its fields by the column's logical number, not by its place on screen, so
        // the loop index c would be wrong once columns are reordered. A missing field or one of
        // another type fails both casts below and is skipped.
        BField* field = table->RowAt(r)->GetField(column->LogicalFieldNum());
        if (auto* text = dynamic_cast<BStringField*>(field))
          Fits(table, text->String(), font, 2 * BColumn::kTextMargin, column->Width() + 1);
        else if (auto* number = dynamic_cast<BIntegerField*>(field))
          Fits(table, std::to_string(number->Value()).c_str(), font, 2 * BColumn::kTextMargin, column->Width() + 1);
      }
    }
    // The single columns may all fit their texts while their sum is too wide for the table, so the
    // sum is checked on its own.
    if (total > table->Bounds().Width() + 1 + kSlack)
      Problem(table, "columns " + std::to_string(total) + " wide in a table of " +
                       std::to_string(table->Bounds().Width() + 1));
    font_height fh = table->ListFontHeight();
    if (table->CountRows() > 0 && fh.ascent + fh.descent > table->RowHeight() + kSlack)
      Problem(table, "rows " + std::to_string(table->RowHeight()) + " high for a font " +
                       std::to_string(fh.ascent + fh.descent) + " high");
  }

  // A row of pictures: each centred in its cell, vertically in the middle, its pixels on screen.
  void PictureCells(Layout* layout)
  {
    // Only direct children count, in child order; that order has to match the order of the files
    // in the expected row.
    std::vector<BitmapView*> pictures;
    for (int32 i = 0; i < layout->CountChildren(); ++i)
      if (auto* picture = dynamic_cast<BitmapView*>(layout->ChildAt(i)))
        pictures.push_back(picture);
    if (pictures.empty())
      return;
    PictureRow row = RowFor(fWindow, int32(pictures.size()));
    float total = 0;
    for (const auto& cell : row.cells)
      total += cell.second;
    BRect bounds = layout->Bounds();
    float width = bounds.Width(), height = bounds.Height();
    float start = 0;
    size_t next = 0;
    for (const auto& [isPicture, weight] : row.cells) {
      // With weights 15, 70, 15 and a width of 1000 the cells are 150, 700 and 150 wide. A picture
      // whose frame width is 95 belongs at 27.5 in the first cell and at 850 + 27.5 = 877.5 in the
      // last.
      float cell = width * weight / total;
      // The second condition covers a row with fewer pictures than cells. Pictures beyond the last
      // cell are never reached, so they are missing from fPictures and the count in Check fails.
      if (isPicture && next < pictures.size()) {
        BitmapView* picture = pictures[next];
        const std::string file = row.files[next++];
        ++fPictures;
        BRect f = picture->Frame();
        float x = start + (cell - f.Width()) / 2;
        float y = (height - f.Height()) / 2;
        // Much tighter than kSlack, because this compares computed fractional positions and not
        // drawn pixels.
        if (std::fabs(f.left - x) > 0.01f || std::fabs(f.top - y) > 0.01f)
          Problem(picture, file + " at " + Rect(f) + ", the middle of its cell puts it at (" + std::to_string(x) +
                             ", " + std::to_string(y) + ")");
        if (!picture->HasPicture())
          Problem(picture, file + " was not loaded");
        else if (fFront)
          PicturePixels(picture, file);
      }
      start += cell;
    }
  }

  void PicturePixels(const BitmapView* view, const std::string& file)
  {
    // The file is read afresh from the source pictures, so the screen is compared with the file
    // itself and not with what the view holds. The unique_ptr frees the bitmap on every return.
    std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmapFile((SourceDataDir() + "/pictures/" + file).c_str()));
    if (!bitmap) {
      Problem(view, "cannot read " + file);
      return;
    }
    if (bitmap->Width() != int32(view->Bounds().Width()) + 1 || bitmap->Height() != int32(view->Bounds().Height()) + 1)
      Problem(view, file + " is " + std::to_string(bitmap->Width()) + " × " + std::to_string(bitmap->Height()) +
                      ", its view " + Rect(view->Bounds()));
    // See-through parts show the row the picture stands in, not a box of another colour.
    const rgb_color row = view->Parent()->ViewColor();
    BRect frame = HeadlessDisplay::ViewFrame(view);
    // The kit puts a fractional frame on whole pixels; the best of the nearby offsets counts.
    double bestOpaque = -1, clearAtBest = 0;
    rgb_color clearSeen = row;
    for (int32 dy = -1; dy <= 1; ++dy) {
      for (int32 dx = -1; dx <= 1; ++dx) {
        int32 ox = int32(std::lround(frame.left)) + dx, oy = int32(std::lround(frame.top)) + dy;
        int32 opaque = 0, opaqueSame = 0, clear = 0, clearSame = 0;
        rgb_color seen = row;
        for (int32 y = 0; y < bitmap->Height(); ++y) {
          const uint32* line = bitmap->Row(y);
          for (int32 x = 0; x < bitmap->Width(); ++x) {
            const uint32 p = line[x];
            // A pixel word holds alpha in the top byte, then red, green and blue. Pixels with an
            // alpha between 0 and 255 are blended with what lies behind them, so they join neither
            // count.
            const uint8 alpha = uint8(p >> 24);
            const rgb_color screen = HeadlessDisplay::Pixel(ox + x, oy + y);
            if (alpha == 255) {
              ++opaque;
              opaqueSame += Near(screen, make_color(uint8(p >> 16), uint8(p >> 8), uint8(p)), 3);
            } else if (alpha == 0) {
              ++clear;
              if (Near(screen, row, 3))
                ++clearSame;
              else
                seen = screen;
            }
          }
        }
        // A picture without opaque pixels gets a full share here, so that it isn't reported as
        // missing; the see-through share below does the same.
        double opaqueShare = opaque ? double(opaqueSame) / opaque : 1;
        // The see-through share is taken from the offset where the opaque pixels fit best, not
        // from its own best offset, so both results describe the same position. On a tie the first
        // offset stays.
        if (opaqueShare > bestOpaque) {
          bestOpaque = opaqueShare;
          clearAtBest = clear ? double(clearSame) / clear : 1;
          clearSeen = seen;
        }
      }
    }
    // With 9750 of 10000 opaque pixels matching, the share is 0.975 and the message says 97%.
    // See-through parts are judged only once the opaque ones match, since at a wrong position they
    // mean nothing.
    if (bestOpaque < 0.98)
      Problem(view, file + ": only " + std::to_string(int(bestOpaque * 100)) + "% of its pixels are on the screen at " +
                      Rect(frame));
    else if (clearAtBest < 0.98)
      Problem(view, file + ": its see-through parts show (" + std::to_string(clearSeen.red) + ", " +
                      std::to_string(clearSeen.green) + ", " + std::to_string(clearSeen.blue) +
                      ") instead of the colour of its row (" + std::to_string(row.red) + ", " +
                      std::to_string(row.green) + ", " + std::to_string(row.blue) + ")");
  }

  std::string fState;
  std::vector<std::string> fProblems;
  BWindow* fWindow = nullptr;
  bool fFront = false;
  int32 fTexts = 0;
  int32 fPictures = 0;
};

class ScreenLayoutTest : public ::testing::TestWithParam<ScreenSize> {
protected:
  // Checks every shown window; pixels of the front one.
  void Check(WholeTill& till, const std::string& state, int32 pictures)
  {
    till.Idle();
    LayoutCheck check(state + " at " + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height));
    std::vector<BWindow*> windows = HeadlessDisplay::WindowsFrontToBack();
    // A failed ASSERT leaves only this method; the test body goes on to its next screen.
    ASSERT_FALSE(windows.empty());
    for (size_t i = 0; i < windows.size(); ++i)
      check.Window(windows[i], i == 0);
    for (const std::string& problem : check.Problems())
      ADD_FAILURE() << problem;
    EXPECT_GT(check.TextsChecked(), 0) << state;
    // The count runs over all shown windows, not just the front one, so callers pass the sum for
    // everything on display.
    EXPECT_EQ(check.PicturesChecked(), pictures) << state;
  }

  // As a fixture member the display exists before the test body builds the till, and it outlives
  // the till; the clock likewise.
  kit::HeadlessDisplayScope display{GetParam().width, GetParam().height};
  TestClock clock{kOpening};
};

TEST_P(ScreenLayoutTest, EveryScreenFitsItsTextsAndPictures)
{
  WholeTillDirectory dir({
    {1, "Vollkornbrot", "4001", 3.20f, 14, true, "500 g"},
    {2, "Milch 1 Liter", "4002", 1.19f, 4, true, "frisch"},
    {3, "Bergkaese", "4003", 12.79f, -3, true, "100 g"},
  });
  WholeTill till(dir.Path());
  Check(till, "welcome page", 2);

  till.Scan("4001");
  till.Scan("4003");
  till.Scan("4003");
  till.Scan("4002");
  till.Type("7");
  Check(till, "sale page", 3);

  till.Press(B_SPACE);
  ASSERT_EQ(till.StatusPage(), TRADE_SUCCESS_VIEW);
  Check(till, "thank-you message", 2);

  till.Scan("4002");
  till.Press(B_ESCAPE);
  ASSERT_EQ(till.StatusPage(), TRADE_ABORT_VIEW);
  Check(till, "aborted message", 2);

  till.Function(2);
  till.Type("4001");
  Check(till, "manual entry window", 2);
  till.Press(B_ESCAPE);

  // This barcode is not among the three products above, and the scan brings up the editor.
  till.Scan("7788");
  ASSERT_NE(till.ShownEditor(), nullptr);
  till.Type("Neues Produkt");
  // Three pictures belong to the sale page still shown behind, one to the editor, which matches
  // RowFor's case of a single picture.
  Check(till, "editor while selling", 3 + 1);
  till.Press(B_ESCAPE);
  till.Press(B_ESCAPE);

  till.Press(B_ESCAPE);
  ASSERT_EQ(till.Page(), STACK_MAIN_VIEW);
  till.Press(B_UP_ARROW);
  Check(till, "main menu", 0);

  till.Press(B_UP_ARROW);
  till.Press(B_ENTER);
  ASSERT_EQ(till.Page(), STACK_PRODUCT_VIEW);
  Check(till, "product overview", 0);

  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);
  ASSERT_NE(till.ShownEditor(), nullptr);
  // Both pictures are the editor's own: the product overview behind it has just been checked to
  // have none.
  Check(till, "product editor", 2);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{1920, 1080}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the sizes are joined by the letter x, as in 1024x768.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
