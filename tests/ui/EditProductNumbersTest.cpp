// Tests of the product editor's numbers: the stock rule on saving, the price field, numbers the store
// cannot keep, and cleaning typed text with its caret and diagnostics.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/MessageCodes.h"
#include "app/Records.h"
#include "kit/app/Message.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Alert.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "tests/support/EditProductFixture.h"
#include "tests/support/Price.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/TypeOver.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowLocker.h"
#include "ui/EditProductWindow.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;

namespace {

// Follows the product editor's number fields from typed text to the stored record or the refusal,
// mostly through tables of cases. A stored case opens a new editor, types, clicks save, waits for
// the window to close and then reads what the store was sent. A refused case waits for an alert,
// dismisses it and leaves by Escape, because the editor stays open. Recorded messages are cleared
// before each of these cases, so a count speaks for that case alone. The last tests watch the
// cleaning of typed text itself, by its caret position and its lines on standard output.
struct StockCase {
  const char* what;
  int32 supplies;          // at opening
  const char* typedStock;  // null: left untouched
  const char* incoming;
  int32 saved;
};

// The typed stock is compared with the opening one as a number, not as text. Equal means the goods
// received are added, so "05" on 5 with 10 received gives 15; different means the typed value
// wins, so 8 stays 8 whatever was received.
const StockCase kStockCases[] = {
  {"untouched stock takes the goods received", 5, nullptr, "10", 15},
  {"a changed stock ignores the goods received", 5, "8", "10", 8},
  {"05 reads as the same stock", 5, "05", "10", 15},
  {"negative goods received", 5, nullptr, "-2", 3},
  {"a negative stock is stored as typed", 5, "-4", "10", -4},
  {"a new product: 0 plus the goods received", 0, nullptr, "7", 7},
};

TEST_F(EditProductWindowTest, SavingAppliesTheStockRule)
{
  for (const StockCase& c : kStockCases) {
    SCOPED_TRACE(c.what);
    sent->Clear();
    EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, c.supplies, "frisch"));
    if (c.typedStock)
      TypeOver(editor, editor->SuppliesControl(), c.typedStock);
    TypeOver(editor, editor->IncomingControl(), c.incoming);
    // The name is edited as well, to show that a changed text is saved while barcode, comment and
    // price pass through untouched.
    TypeOver(editor, editor->NameControl(), "Brot hell");
    ClickSave(editor);
    ASSERT_TRUE(Closes(editor));

    // Read only after the editor has closed: it waits for the store, so by then the message has
    // arrived.
    const product_f saved = Stored(SAVE_PRODUCT);
    EXPECT_EQ(saved.supplies, c.saved);
    EXPECT_EQ(saved.name, "Brot hell");
    EXPECT_EQ(saved.barcode, "4002");
    EXPECT_EQ(saved.comment, "frisch");
    EXPECT_EQ(saved.prize, Price(1.25));
    EXPECT_TRUE(saved.valid);
    EXPECT_TRUE(app.senderOpenWhileStoring.load()) << "the editor waits for the store";
    EXPECT_EQ(sent->Count(), 1u) << "nothing else is sent outside sale mode";
  }
}

// Cleaning and refusing are separate steps, hence two results: "1.2.3" comes through the cleaning
// unchanged and is refused only on saving.
struct NumberCase {
  const char* typed;
  const char* shown;
  std::optional<int64> savedCents;  // none: refused
};

// Cleaning keeps "-" and "e" but drops other letters, spaces and each byte of a multi-byte
// character. An empty field is stored as 0 cents. The literal for "ü7" is split because the hex
// escape would otherwise read the 7 as one more digit.
const NumberCase kNumberCases[] = {
  {"2,5", "2.5", 250},  {"1a2", "12", 1200},      {"ab1", "1", 100},
  {"", "", 0},          {"4 \xE2\x82\xAC", "4", 400},  // "4 €"
  {"\xC3\xBC" "7", "7", 700},                       // "ü7"
  {"1.2.3", "1.2.3", std::nullopt},  {"-3", "-3", std::nullopt}, {"1e5", "1e5", std::nullopt},
};

// What the field shows once cleaned, and what is stored or refused. A refused price keeps the
// editor open with nothing sent (the refusals themselves are the next test's).
TEST_F(EditProductWindowTest, ThePriceFieldKeepsToANumber)
{
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.typed);
    sent->Clear();
    EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5));
    // An empty entry has no key that could replace the old text, so the text selected on focus is
    // deleted with Backspace instead.
    if (c.typed[0] == '\0') {
      Locked(editor, [&] { editor->PrizeControl()->MakeFocus(true); });
      HeadlessDisplay::PressKey(B_BACKSPACE);  // the selected text goes
      ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    } else {
      TypeOver(editor, editor->PrizeControl(), c.typed);
    }
    EXPECT_EQ(TextOf(editor, editor->PrizeControl()), c.shown);
    ClickSave(editor);
    // Leaving a refusal takes two keys: Enter for the alert, then Escape for the editor, which
    // must still be open. Without the Escape the next case would start with this editor on the
    // screen.
    if (!c.savedCents) {
      BAlert* alert = WaitForAlert();
      ASSERT_NE(alert, nullptr);
      HeadlessDisplay::PressKey(B_ENTER);
      ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(alert); }));
      ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
      EXPECT_TRUE(IsOnScreen(editor));
      EXPECT_EQ(sent->Count(), 0u);
      HeadlessDisplay::PressKey(B_ESCAPE);
      ASSERT_TRUE(Closes(editor));
      continue;
    }
    ASSERT_TRUE(Closes(editor));
    EXPECT_EQ(Stored(SAVE_PRODUCT).prize, Money::FromCents(*c.savedCents));
  }
}

// Numbers the store cannot keep as typed: nothing is sent, the editor stays open, an alert says
// in German what the field takes, and that field has the keys again with its text selected, so
// that the next keys type it anew. Numbers at the very limits are stored as typed.
TEST_F(EditProductWindowTest, NumbersTheStoreCannotKeepAreRefusedAtTheirField)
{
  // The values index kWhy and controls below, so all three must keep the same order.
  enum Field { kPrice, kStock, kIncoming };
  struct Case {
    Field field;
    const char* typed;
    std::optional<int64> stored;  // the price in cents or the stock count; none: refused
  };
  // Prices may have two decimals at most. Stock must fit an int32, so 2147483647 is kept and
  // 2147483648 refused. Goods received are judged by their sum with the stock of 10: 2147483637 +
  // 10 just reaches the upper limit, 2147483647 + 10 passes it, and -2147483659 + 10 = -2147483649
  // is one below the lower limit.
  const Case cases[] = {
    {kPrice, "99999999,99", Money::kMaxPriceCents},
    {kPrice, "0,01", 1},
    {kPrice, "100000000", std::nullopt},
    {kPrice, "99999999,991", std::nullopt},
    {kPrice, "1,234", std::nullopt},
    {kPrice, "-0,01", std::nullopt},
    {kPrice, "1e20", std::nullopt},
    {kPrice, "1E5", std::nullopt},
    {kPrice, "+5", std::nullopt},
    {kStock, "2147483647", 2147483647},
    {kStock, "-2147483648", -2147483648LL},
    {kStock, "99999999999", std::nullopt},
    {kStock, "2147483648", std::nullopt},
    {kStock, "-2147483649", std::nullopt},
    {kStock, "1e5", std::nullopt},
    {kStock, "1.5", std::nullopt},
    {kStock, "-", std::nullopt},
    {kIncoming, "2147483637", 2147483647},  // on the stock of 10
    {kIncoming, "-2147483648", -2147483638LL},
    {kIncoming, "2147483647", std::nullopt},
    {kIncoming, "-2147483659", std::nullopt},
    {kIncoming, "99999999999", std::nullopt},
    {kIncoming, "1e3", std::nullopt},
    {kIncoming, "2.5", std::nullopt},
  };
  // Each alert must open with the label of the field it refuses; the trace line uses the same
  // prefix.
  const char* const kWhy[] = {"Preis: ", "Bestand: ", "Wareneingang: "};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kWhy[c.field]) + c.typed);
    sent->Clear();
    EditProductWindow* editor = Open(Product("Brot", "4002", 1.25, 10));
    BTextControl* controls[] = {editor->PrizeControl(), editor->SuppliesControl(), editor->IncomingControl()};
    BTextControl* control = controls[c.field];
    Set(editor, control, c.typed);
    std::string shown = c.typed;
    // The cases hold only characters that cleaning keeps, so the comma is the one thing that
    // changes: "1,234" shows as "1.234", while "1e20" stays as it is.
    std::replace(shown.begin(), shown.end(), ',', '.');
    ASSERT_EQ(TextOf(editor, control), shown) << "the field keeps what was typed, a comma as a point";
    ClickSave(editor);
    if (c.stored) {
      ASSERT_TRUE(Closes(editor));
      const product_f saved = Stored(SAVE_PRODUCT);
      // Compared as int64 because the highest price, 9999999999 cents, does not fit the int32 of a
      // stock count.
      EXPECT_EQ(c.field == kPrice ? saved.prize.Cents() : int64(saved.supplies), *c.stored);
      continue;
    }
    BAlert* alert = WaitForAlert();
    ASSERT_NE(alert, nullptr);
    const std::string text = Locked(alert, [&] { return std::string(alert->TextView()->Text()); });
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind(kWhy[c.field], 0), 0u) << text;
    EXPECT_NE(text.find("ohne Exponent"), std::string::npos) << text;
    HeadlessDisplay::PressKey(B_ENTER);
    ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(alert); }));
    // The editor becomes active again only some time after the alert has gone. Focus and selection
    // are checked after that, and the Escape below needs the editor to be the window that gets the
    // keys.
    ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == editor; }));
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    EXPECT_EQ(sent->Count(), 0u) << "nothing is stored";
    Locked(editor, [&] {
      EXPECT_TRUE(control->TextView()->IsFocus()) << "the refused field has the keys";
      // Starting at -1 makes the check fail if GetSelection fills in nothing. A range from 0 to
      // the text length means the whole text is selected.
      int32 from = -1, to = -1;
      control->TextView()->GetSelection(&from, &to);
      EXPECT_EQ(from, 0);
      EXPECT_EQ(to, control->TextLength());
      EXPECT_EQ(control->Text(), shown);
    });
    HeadlessDisplay::PressKey(B_ESCAPE);
    ASSERT_TRUE(Closes(editor));
  }
}

// The caret is a byte offset into the cleaned text and belongs to the last change. In "1,2x" the
// comma changes at 1, but the x is removed later at 3, so the caret ends at 3.
struct CaretCase {
  const char* text;
  const char* cleaned;
  int32 caret;
};

TEST_F(EditProductWindowTest, CleaningPlacesTheCaretAtTheLastChange)
{
  const CaretCase cases[] = {
    {"2,5", "2.5", 2},    // after the new point
    {"1a2", "12", 1},     // where the removed byte stood
    {"ab1", "1", 0},
    {"1,2x", "1.2", 3},
  };
  // One editor serves all twelve combinations, since nothing is saved and each case sets the whole
  // text anew.
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5));
  // Stock and goods received are cleaned just like the price, comma to point included, although a
  // value such as "1.5" is refused there on saving.
  for (BTextControl* control : {editor->PrizeControl(), editor->SuppliesControl(), editor->IncomingControl()}) {
    for (const CaretCase& c : cases) {
      SCOPED_TRACE(std::string(control->Label()) + ": " + c.text);
      Set(editor, control, c.text);
      Locked(editor, [&] {
        EXPECT_STREQ(control->Text(), c.cleaned);
        int32 from = -1, to = -1;
        control->TextView()->GetSelection(&from, &to);
        // Equal ends mean a plain caret with nothing selected.
        EXPECT_EQ(from, c.caret);
        EXPECT_EQ(to, c.caret);
      });
    }
  }
  // Name and description are free text.
  Set(editor, editor->NameControl(), "Brot, hell 2a");
  Set(editor, editor->CommentControl(), "x,y");
  EXPECT_EQ(TextOf(editor, editor->NameControl()), "Brot, hell 2a");
  EXPECT_EQ(TextOf(editor, editor->CommentControl()), "x,y");
}

TEST_F(EditProductWindowTest, CleaningWritesOneDiagnosticLinePerByte)
{
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5));
  // Lets the opening finish first, so that its own output stays out of the capture.
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  testing::internal::CaptureStdout();
  // Bytes are printed as signed char: "ü" is 0xC3 0xBC, which gives 195 − 256 = -61 and 188 − 256
  // = -68, each reported as a bad char of its own.
  Set(editor, editor->PrizeControl(), "1\xC3\xBC,a");  // "1ü,a"
  const std::string output = testing::internal::GetCapturedStdout();

  // The pass over the typed text, then the pass that the program's own change caused.
  const std::string expected =
    "char 49 \n"
    "char -61 \nbad char -61 \n"
    "char -68 \nbad char -68 \n"
    "char 44 \ncomma char 44 \n"
    "char 97 \nbad char 97 \n";
  // The second search starts behind the first match. The repeated pass sees only the cleaned "1.",
  // bytes 49 and 46, and has no bad char or comma to report.
  const size_t first = output.find(expected);
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_NE(output.find("char 49 \nchar 46 \n", first + expected.size()), std::string::npos) << output;
  EXPECT_EQ(TextOf(editor, editor->PrizeControl()), "1.");
}

}  // namespace
