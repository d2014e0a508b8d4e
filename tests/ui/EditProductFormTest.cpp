// Tests of the product editor's form: its fields, texts and pictures in both modes, and the keys it
// leaves alone or closes on.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "app/MessageCodes.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/Font.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "tests/support/EditProductFixture.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/TypeOver.h"
#include "tests/support/WindowLocker.h"
#include "ui/BitmapView.h"
#include "ui/EditProductWindow.h"
#include "ui/Layout.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;

namespace {

// Opens the product editor through the shared fixture and checks its window, field texts, layout
// geometry and key pictures, then how it behaves with missing pictures, on Escape and on keys it
// has no use for. Widgets are read with the editor's window locked, while clicks and keys go
// through the headless display with the lock released. Where nothing may be sent, the recorded
// messages are counted only after the editor has closed or the display is idle.
TEST_F(EditProductWindowTest, BuildsTheFormForTheProduct)
{
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5, "vom Baecker"));
  Locked(editor, [&] {
    EXPECT_STREQ(editor->Title(), "edit product");
    EXPECT_EQ(int(editor->Look()), 20);
    EXPECT_EQ(int(editor->Feel()), 4);
    EXPECT_EQ(editor->Flags(), 1u);
    EXPECT_EQ(editor->Workspaces(), 0u);
    // Centred on the screen: (1023 − 550) ÷ 2 and (767 − 500) ÷ 2.
    EXPECT_FLOAT_EQ(editor->Frame().left, 236.5f);
    EXPECT_FLOAT_EQ(editor->Frame().top, 133.5f);
    EXPECT_FLOAT_EQ(editor->Bounds().Width(), 550);
    EXPECT_FLOAT_EQ(editor->Bounds().Height(), 500);

    // The numeric flag marks the fields that must report edits with NUMBER_MODIFIED; the others
    // must carry no modification message at all.
    struct ControlCase {
      BTextControl* control;
      const char* label;
      const char* text;
      bool numeric;
    };
    // Five texts come from the product passed to Open. Goods received is not part of it and starts
    // at 0.
    const ControlCase controls[] = {
      {editor->BarcodeControl(), "Barcode", "4002", false},
      {editor->SuppliesControl(), "Bestand", "5", true},
      {editor->NameControl(), "Produkt Name", "Brot", false},
      {editor->PrizeControl(), "Preis", "1.25", true},
      {editor->CommentControl(), "Beschreibung", "vom Baecker", false},
      {editor->IncomingControl(), "Wareneingang", "0", true},
    };
    for (const ControlCase& c : controls) {
      SCOPED_TRACE(c.label);
      EXPECT_STREQ(c.control->Label(), c.label);
      EXPECT_STREQ(c.control->Text(), c.text);
      // All six controls bear the same view name, so FindView cannot tell them apart; use the
      // editor's accessors.
      EXPECT_STREQ(c.control->Name(), "name");
      // The barcode is the one field that cannot be edited.
      EXPECT_EQ(c.control->IsEnabled(), c.control != editor->BarcodeControl());
      EXPECT_EQ(FontSizeOf(c.control), FONT_SIZE);
      EXPECT_EQ(FieldFontSizeOf(c.control), FONT_SIZE);
      if (c.numeric) {
        // Fatal, so that a missing message leaves the lambda here instead of being dereferenced on
        // the next line.
        ASSERT_NE(c.control->ModificationMessage(), nullptr);
        EXPECT_EQ(c.control->ModificationMessage()->what, NUMBER_MODIFIED);
      } else {
        EXPECT_EQ(c.control->ModificationMessage(), nullptr);
      }
    }
    // The barcode comes first in the form but is disabled, so the keys start in the name field.
    EXPECT_TRUE(editor->NameControl()->TextView()->IsFocus());

    BButton* save = editor->SaveButton();
    EXPECT_STREQ(save->Label(), "Produkt speichern");
    ASSERT_NE(save->Message(), nullptr);
    EXPECT_EQ(save->Message()->what, EDIT_PRODUCT);
    EXPECT_EQ(FontSizeOf(save), FONT_SIZE);

    // One column of seven equal cells; barcode and stock share the first at 65 : 35.
    ASSERT_EQ(editor->CountChildren(), 1);
    // The cast gives null for a view of another type, so the check after it also proves that the
    // child is a Layout.
    auto* column = dynamic_cast<Layout*>(editor->ChildAt(0));
    ASSERT_NE(column, nullptr);
    EXPECT_STREQ(column->Name(), "LayoutV");
    auto* row = dynamic_cast<Layout*>(editor->FindView("LayoutH"));
    auto* pictures = dynamic_cast<Layout*>(editor->FindView("pictureH"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(pictures, nullptr);
    const std::vector<BView*> cells = {row,
                                       editor->NameControl(),
                                       editor->PrizeControl(),
                                       editor->CommentControl(),
                                       editor->IncomingControl(),
                                       save,
                                       pictures};
    ASSERT_EQ(column->CountChildren(), 7);
    const float cell = 500.0f / 7;
    for (int32 i = 0; i < 7; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(column->ChildAt(i), cells[size_t(i)]);
      const BRect frame = cells[size_t(i)]->Frame();
      // A control may be lower or higher than its cell, so its frame only has to touch the share
      // from i × 71.43 to (i + 1) × 71.43. Order and full width are checked exactly.
      EXPECT_LE(frame.top, cell * float(i + 1));
      EXPECT_GE(frame.bottom, cell * float(i));
      EXPECT_FLOAT_EQ(frame.Width(), 550);
    }
    // The shared row fills its cell of 71.43. The picture row is 72 high instead, so centring
    // moves its top up by about 0.29, from 428.57 to 428.29.
    EXPECT_NEAR(row->Frame().Height(), cell, 0.01);
    // The last cell takes the rest rounded up and is centred on its share.
    EXPECT_NEAR(pictures->Frame().top, 6 * cell + (cell - std::ceil(500 - 6 * cell)) / 2, 0.01);
    ASSERT_EQ(row->CountChildren(), 2);
    EXPECT_EQ(row->ChildAt(0), editor->BarcodeControl());
    EXPECT_EQ(row->ChildAt(1), editor->SuppliesControl());
    // The split lies at 550 × 0.65 = 357.5, which is both the barcode's width and the left edge of
    // the stock field.
    EXPECT_NEAR(editor->BarcodeControl()->Frame().Width(), 550 * 0.65, 0.01);
    EXPECT_NEAR(editor->SuppliesControl()->Frame().left, 550 * 0.65, 0.01);
    for (Layout* layout : {column, row, pictures})
      EXPECT_TRUE(SameColor(layout->ViewColor(), kViewColor)) << layout->Name();

    // Both key pictures, centred in halves of the row.
    ASSERT_EQ(pictures->CountChildren(), 2);
    for (int32 i = 0; i < 2; ++i) {
      auto* picture = dynamic_cast<BitmapView*>(pictures->ChildAt(i));
      ASSERT_NE(picture, nullptr);
      EXPECT_TRUE(picture->HasPicture());
      const BRect frame = picture->Frame();
      // Each half is 275 wide, so the centres lie at 137.5 and 412.5; one pixel of deviation is
      // allowed.
      EXPECT_NEAR((frame.left + frame.right) / 2, 275.0f * float(i) + 137.5f, 1);
    }

    // The four single fields share the widest divider; the shared row keeps its own.
    const float divider = editor->NameControl()->Divider();
    // Equal dividers make the text areas of the stacked fields start at the same x.
    for (BTextControl* control :
         {editor->PrizeControl(), editor->CommentControl(), editor->IncomingControl()})
      EXPECT_EQ(control->Divider(), divider);
    // The common divider must exceed the drawn width of each of the four labels, or a label would
    // run into its text.
    for (const char* label : {"Produkt Name", "Preis", "Beschreibung", "Wareneingang"})
      EXPECT_GT(divider, editor->NameControl()->StringWidth(label));
    EXPECT_LT(editor->SuppliesControl()->Divider(), divider);
  });
}

TEST_F(EditProductWindowTest, SaleModeLeavesOutTheRemovalPicture)
{
  EditProductWindow* editor = Open(Product("", "4012", 0, 0), Mode::kSale);
  Locked(editor, [&] {
    BView* pictures = editor->FindView("pictureH");
    ASSERT_NE(pictures, nullptr);
    // One child, not two with one of them empty: in sale mode the second picture view is not added
    // at all.
    ASSERT_EQ(pictures->CountChildren(), 1);
    auto* tab = dynamic_cast<BitmapView*>(pictures->ChildAt(0));
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->HasPicture());
  });
}

TEST_F(EditProductWindowTest, MissingPicturesLeaveGapsAndTheEditorWorks)
{
  // Must come before Open, since a picture view already knows after construction whether it has a
  // picture; removing the files later would not test the gap.
  fs::remove_all("pictures");
  EditProductWindow* editor = Open(Product("Brot", "4002", 1, 5));
  Locked(editor, [&] {
    BView* pictures = editor->FindView("pictureH");
    // A missing picture still keeps its view, so the row has two children as usual.
    ASSERT_EQ(pictures->CountChildren(), 2);
    EXPECT_FALSE(dynamic_cast<BitmapView*>(pictures->ChildAt(0))->HasPicture());
  });
  // Saving has to work to the end without the pictures, up to the stored record.
  ClickSave(editor);
  ASSERT_TRUE(Closes(editor));
  EXPECT_EQ(Stored(SAVE_PRODUCT).name, "Brot");
}

TEST_F(EditProductWindowTest, EscapeClosesWithoutSending)
{
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5));
  // A free text and a number are both changed first, so there are unsaved edits that Escape has to
  // drop.
  TypeOver(editor, editor->NameControl(), "Anders");
  TypeOver(editor, editor->IncomingControl(), "9");
  HeadlessDisplay::PressKey(B_ESCAPE);
  ASSERT_TRUE(Closes(editor));
  // Counted after the editor has closed, so that a save sent on the way out would be noticed.
  EXPECT_EQ(sent->Count(), 0u);
}

TEST_F(EditProductWindowTest, KeysTheEditorDoesNotUseChangeNothing)
{
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5));
  Locked(editor, [&] { editor->NameControl()->MakeFocus(true); });
  HeadlessDisplay::PressKey(B_LEFT_ARROW);   // PREV_BASKET for the editor, then the field's caret
  HeadlessDisplay::PressKey(B_RIGHT_ARROW);  // NEXT_BASKET, caret to the end
  HeadlessDisplay::FunctionKey(2);  // MANUAL_ENTER_REQUEST
  HeadlessDisplay::TypeText(" x");   // space posts SAVE_BASKET and is typed
  // Without this wait the count of 0 below could hold merely because the keys had not been handled
  // yet.
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_TRUE(IsOnScreen(editor));
  EXPECT_EQ(sent->Count(), 0u);
  // The text proves two things: the caret was back behind "Brot" after both arrows, and the space
  // reached the field; a swallowed space would give "Brotx".
  EXPECT_EQ(TextOf(editor, editor->NameControl()), "Brot x");
}

}  // namespace
