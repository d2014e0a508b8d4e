// Tests of the product editor: its form, number checks, saving, the removal question and sale mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageCodes.h"
#include "app/Records.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/Font.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "tests/support/TimeField.h"
#include "tests/support/Price.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SameColor.h"
#include "tests/support/SourceDataDir.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeOver.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/BitmapView.h"
#include "ui/EditProductWindow.h"
#include "ui/Layout.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;

namespace {

// Runs the product editor against a headless display and an application object that logs what it
// receives, and checks layout, number cleaning, refusals and the messages sent. The fixture gives
// each test its own display, temporary working directory, log and running application; Open shows
// an editor and waits until it has the keys. Input then goes through the display or straight into
// a control under the window's lock, and the results are read from the form, the alert or the log.
// Waiting comes before checking throughout, because the windows and the application run in their
// own threads.
constexpr int32 kScreenWidth = 1024;
constexpr int32 kScreenHeight = 768;
// 550 wide and 500 high. The position is deliberately not the centre of the screen, so a left edge
// of 236.5 instead of 150 shows that the editor moved itself.
const BRect kFrame(150, 200, 700, 700);
// Differs from the 0 passed outside sale mode, so a sale that carries it must have got it from the
// constructor.
constexpr int32 kTradeTime = 1200000000;
// Compared with the alert's text byte for byte, so a change of wording in the editor has to be
// made here too.
constexpr const char* kIncompleteText = "Einige Felder sind nicht korrekt gefüllt.";
constexpr const char* kRemovalText = "Soll das Produkt bis auf weiters aus der Liste entfernt werden?.";

fs::path PicturesDir()
{
  return fs::path(SourceDataDir()) / "pictures";
}

// The application object as far as the editor sees it. It records every request in the order
// handled; while it handles a product it notes whether the editor that sent it is still open
// (a synchronous sender waits, so it must be).
class RecordingApp : public RecordingApplication {
public:
  // The log is shared with the fixture, so what was recorded can still be read after the
  // application has stopped.
  explicit RecordingApp(std::shared_ptr<MessageLog> log)
    : RecordingApplication("application/x-vnd.ladora-editor-test", std::move(log))
  {
  }
  // Stops the loop while this class's members still exist. Left to the base destructor, a message
  // handled late could use a messenger and a flag that are already destroyed.
  ~RecordingApp() override { Stop(); }

  // The flag is updated before the base class records the message, so a test that finds the
  // product in the log also sees the flag that belongs to it.
  void MessageReceived(BMessage* message) override
  {
    if (message->what == SAVE_PRODUCT || message->what == UNVALID_PRODUCT) {
      // Long enough that a sender that did not wait would have closed meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      // Once false it stays false, so a single sender that closed too early is still visible at
      // the end of a test with several cases. Only this handler writes it, which is why the
      // separate read and write do no harm.
      senderOpenWhileStoring = senderOpenWhileStoring && editor.IsValid();
    }
    RecordingApplication::MessageReceived(message);
  }

  // Must be set before the editor can send anything: a messenger without a target is not valid and
  // would turn the flag false.
  BMessenger editor;
  // Written in the application's loop and read by the test, hence atomic. It starts true and stays
  // so if no product arrives, so it says something only together with a check that one was stored.
  std::atomic<bool> senderOpenWhileStoring{true};
};

product_f Product(const char* name, const char* barcode, double prize, int32 supplies, const char* comment = "")
{
  product_f product;
  product.name = name;
  product.barcode = barcode;
  product.prize = Price(prize);
  product.supplies = supplies;
  product.comment = comment;
  return product;
}

// Only compares addresses, so a window that has been deleted may be asked about. The price is that
// a new window at the same address is taken for the old one.
bool IsOnScreen(const BWindow* window)
{
  auto windows = HeadlessDisplay::WindowsFrontToBack();
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The alert that currently gets the keys, once there is one.
BAlert* WaitForAlert()
{
  // Null when the wait ends without an alert, so callers assert on the result. The cast also gives
  // null while the editor is the active window, which keeps the wait going.
  BAlert* alert = nullptr;
  WaitUntil([&] {
    alert = dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow());
    return alert != nullptr;
  });
  return alert;
}

// The font of the view itself, which for a text control is the one of its label.
float FontSizeOf(BView* view)
{
  BFont font;
  view->GetFont(&font);
  return font.Size();
}

// The text in the field is drawn by an inner text view with its own font, so it can differ from
// the label's size and is asked for separately.
float FieldFontSizeOf(BTextControl* control)
{
  BFont font;
  control->TextView()->GetFontAndColor(&font, nullptr);
  return font.Size();
}

enum class Mode { kEdit, kSale };

class EditProductWindowTest : public ::testing::Test {
protected:
  // The tests work on a copy, so one of them can delete the pictures without touching the source
  // tree. Copying without options takes the files directly in the directory and no subdirectories.
  // The application starts only when the pictures are in place.
  void SetUp() override
  {
    fs::copy(PicturesDir(), fs::path(dir.MakeDir("pictures")));
    app.Start();
  }

  // Closes whatever is still open, for example after an ASSERT ended a test halfway. The windows
  // go before the application stops, and each is locked first because Quit requires it.
  void TearDown() override
  {
    for (BWindow* window : HeadlessDisplay::WindowsFrontToBack()) {
      window->Lock();
      window->Quit();
    }
    app.Stop();
  }

  // Opens an editor as its callers do and waits until it has the keys.
  EditProductWindow* Open(const product_f& product, Mode mode = Mode::kEdit)
  {
    // The product is often a temporary that ends with the caller's statement, while the editor
    // lives on; it must not keep this pointer. The trade time is passed only for a sale, otherwise
    // 0.
    auto* editor = new EditProductWindow(kFrame, "edit product", &product, mode == Mode::kSale,
                                         mode == Mode::kSale ? kTradeTime : 0);
    // Set before Show, so the application knows the sender before any click can make it send.
    app.editor = BMessenger(editor);
    editor->Show();
    // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal form.
    EXPECT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == editor; }));
    EXPECT_TRUE(HeadlessDisplay::WaitForIdle());
    return editor;
  }

  // Sets the text as the program does; the field reports the change like a typed one.
  static void Set(EditProductWindow* editor, BTextControl* control, const char* text)
  {
    // The lock is released before the wait below. The editor's loop needs it to handle the
    // modification message, so waiting with the lock held would keep the cleaning from ever
    // running.
    Locked(editor, [&] { control->SetText(text); });
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  }

  static std::string TextOf(EditProductWindow* editor, BTextControl* control)
  {
    // Copies the text under the lock; the pointer from Text() belongs to the control and may
    // change as soon as the lock is gone.
    return Locked(editor, [&] { return std::string(control->Text()); });
  }

  static void ClickSave(EditProductWindow* editor)
  {
    // Only the frame is read under the lock. The click comes afterwards, when the window's loop is
    // free to handle it.
    const BRect frame = Locked(editor, [&] { return HeadlessDisplay::ViewFrame(editor->SaveButton()); });
    HeadlessDisplay::Click(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
  }

  static void ClickButton(BAlert* alert, int32 index)
  {
    // Same order as in ClickSave: the frame under the alert's lock, the click without it. An
    // answer closes the alert, so it must not be locked by the test then.
    const BRect frame = Locked(alert, [&] { return HeadlessDisplay::ViewFrame(alert->ButtonAt(index)); });
    HeadlessDisplay::Click(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
  }

  // The one product archive the application object got with this code.
  product_f Stored(uint32 what)
  {
    std::vector<BMessage> messages = sent->WithCode(what);
    // Not fatal, since the function returns a value; the check for an empty list below therefore
    // has to protect the access to the first message.
    EXPECT_EQ(messages.size(), 1u);
    product_f product;
    // Starts as not valid, so a test that expects a valid product cannot pass on the default value
    // when nothing was received.
    product.valid = false;
    if (!messages.empty())
      product.Instantiate(&messages[0]);
    return product;
  }

  bool Closes(EditProductWindow* editor)
  {
    // The pointer is not followed, so it does not matter that the editor is deleted meanwhile.
    // Waiting for idle afterwards lets late messages arrive before the log is counted.
    return WaitUntil([&] { return !IsOnScreen(editor); }) && HeadlessDisplay::WaitForIdle();
  }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse. The display exists before the application and outlasts it.
  kit::HeadlessDisplayScope display{kScreenWidth, kScreenHeight};
  // Being a member, it spans set-up, body and tear-down of a test, so a test with a table has this
  // time for all its cases together.
  Watchdog watchdog{std::chrono::seconds(90), "product editor test"};
  TempDir dir;
  // Built after the directory it enters and left before that directory is removed. Relative paths
  // such as "pictures" lead there.
  WorkingDirectory workingDirectory{dir.Path()};
  std::shared_ptr<MessageLog> sent = std::make_shared<MessageLog>();
  // Last, so it is destroyed first, while log, directory and display are still there.
  RecordingApp app{sent};
};

TEST_F(EditProductWindowTest, BuildsTheFormForTheProduct)
{
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5, "vom Baecker"));
  // Everything is read under one lock, so the layout cannot change between two checks.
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

    // The flag says whether the field reports changes, which is what lets the editor clean numbers
    // while free text stays untouched.
    struct ControlCase {
      BTextControl* control;
      const char* label;
      const char* text;
      bool numeric;
    };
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
      // All six controls carry the same name, so they cannot be told apart with FindView; the
      // editor's accessors are used instead.
      EXPECT_STREQ(c.control->Name(), "name");
      // Only the barcode is locked against editing.
      EXPECT_EQ(c.control->IsEnabled(), c.control != editor->BarcodeControl());
      EXPECT_EQ(FontSizeOf(c.control), FONT_SIZE);
      EXPECT_EQ(FieldFontSizeOf(c.control), FONT_SIZE);
      if (c.numeric) {
        ASSERT_NE(c.control->ModificationMessage(), nullptr);
        EXPECT_EQ(c.control->ModificationMessage()->what, NUMBER_MODIFIED);
      } else {
        EXPECT_EQ(c.control->ModificationMessage(), nullptr);
      }
    }
    EXPECT_TRUE(editor->NameControl()->TextView()->IsFocus());

    BButton* save = editor->SaveButton();
    EXPECT_STREQ(save->Label(), "Produkt speichern");
    ASSERT_NE(save->Message(), nullptr);
    EXPECT_EQ(save->Message()->what, EDIT_PRODUCT);
    EXPECT_EQ(FontSizeOf(save), FONT_SIZE);

    // One column of seven equal cells; barcode and stock share the first at 65 : 35.
    ASSERT_EQ(editor->CountChildren(), 1);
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
    // 500 ÷ 7 is about 71.43, so the last share begins at 428.57. The picture row is 71.43 rounded
    // up to 72 high, and centring it moves its top to 428.57 + (71.43 − 72) ÷ 2, about 428.29.
    const float cell = 500.0f / 7;
    for (int32 i = 0; i < 7; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(column->ChildAt(i), cells[size_t(i)]);
      const BRect frame = cells[size_t(i)]->Frame();
      // The two checks only ask that a control overlaps its share, since a control may be lower
      // than its cell and sit somewhere inside it. For i = 1 the share runs from 71.43 to 142.86.
      EXPECT_LE(frame.top, cell * float(i + 1));
      EXPECT_GE(frame.bottom, cell * float(i));
      EXPECT_FLOAT_EQ(frame.Width(), 550);
    }
    EXPECT_NEAR(row->Frame().Height(), cell, 0.01);
    // The last cell takes the rest rounded up and is centred on its share.
    EXPECT_NEAR(pictures->Frame().top, 6 * cell + (cell - std::ceil(500 - 6 * cell)) / 2, 0.01);
    ASSERT_EQ(row->CountChildren(), 2);
    EXPECT_EQ(row->ChildAt(0), editor->BarcodeControl());
    EXPECT_EQ(row->ChildAt(1), editor->SuppliesControl());
    // 65 % of 550 is 357.5: the barcode ends and the stock begins there, with no gap between them.
    EXPECT_NEAR(editor->BarcodeControl()->Frame().Width(), 550 * 0.65, 0.01);
    EXPECT_NEAR(editor->SuppliesControl()->Frame().left, 550 * 0.65, 0.01);
    for (Layout* layout : {column, row, pictures})
      EXPECT_TRUE(SameColor(layout->ViewColor(), kViewColor)) << layout->Name();

    // Both key pictures, centred in halves of the row.
    ASSERT_EQ(pictures->CountChildren(), 2);
    // Each half is 275 wide, so the centres are expected at 137.5 and 412.5. The tolerance of 1
    // leaves room for rounding to whole pixels.
    for (int32 i = 0; i < 2; ++i) {
      auto* picture = dynamic_cast<BitmapView*>(pictures->ChildAt(i));
      ASSERT_NE(picture, nullptr);
      EXPECT_TRUE(picture->HasPicture());
      const BRect frame = picture->Frame();
      EXPECT_NEAR((frame.left + frame.right) / 2, 275.0f * float(i) + 137.5f, 1);
    }

    // The four single fields share the widest divider; the shared row keeps its own.
    const float divider = editor->NameControl()->Divider();
    // Equal dividers make the input areas of the fields start at the same x.
    for (BTextControl* control :
         {editor->PrizeControl(), editor->CommentControl(), editor->IncomingControl()})
      EXPECT_EQ(control->Divider(), divider);
    // The divider must lie beyond even the longest label, or the text field would cover its end.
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
    // The view is left out altogether, not merely shown empty, so the remaining picture has the
    // row to itself.
    ASSERT_EQ(pictures->CountChildren(), 1);
    auto* tab = dynamic_cast<BitmapView*>(pictures->ChildAt(0));
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->HasPicture());
  });
}

TEST_F(EditProductWindowTest, MissingPicturesLeaveGapsAndTheEditorWorks)
{
  // Removes the copy in the temporary directory, and does so before the editor is built and looks
  // for its pictures.
  fs::remove_all("pictures");
  EditProductWindow* editor = Open(Product("Brot", "4002", 1, 5));
  Locked(editor, [&] {
    BView* pictures = editor->FindView("pictureH");
    // The views are created even without a picture, so the row keeps its two halves.
    ASSERT_EQ(pictures->CountChildren(), 2);
    EXPECT_FALSE(dynamic_cast<BitmapView*>(pictures->ChildAt(0))->HasPicture());
  });
  ClickSave(editor);
  ASSERT_TRUE(Closes(editor));
  EXPECT_EQ(Stored(SAVE_PRODUCT).name, "Brot");
}

// One edit of the stock and goods fields and the count that should be stored.
struct StockCase {
  const char* what;
  int32 supplies;          // at opening
  const char* typedStock;  // null: left untouched
  const char* incoming;
  int32 saved;
};

// Goods received count only while the stock field still reads as the number it was opened with.
// "05" is compared as a number: it equals 5, so 5 + 10 = 15 is stored. "8" differs from 5, is
// taken as a stock count of its own, and the 10 is ignored.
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
    // Each case counts its own messages, and Stored expects exactly one product.
    sent->Clear();
    EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, c.supplies, "frisch"));
    // Leaving the field alone and typing the same number are different cases, so null really means
    // that no key goes to it.
    if (c.typedStock)
      TypeOver(editor, editor->SuppliesControl(), c.typedStock);
    TypeOver(editor, editor->IncomingControl(), c.incoming);
    TypeOver(editor, editor->NameControl(), "Brot hell");
    ClickSave(editor);
    ASSERT_TRUE(Closes(editor));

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

// Two separate steps are described: cleaning while typing gives the shown text, and saving then
// accepts or refuses that text.
struct NumberCase {
  const char* typed;
  const char* shown;
  std::optional<int64> savedCents;  // none: refused
};

// Cleaning works on characters, not on the number: "1a2" becomes 12, stored as 1200 cents, while
// "1.2.3", "-3" and "1e5" contain only permitted characters and are refused when saving. An empty
// price counts as 0. In the "ü7" case the literal is split because a hex escape would otherwise
// take the 7 as a further digit.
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
    // Typing an empty text would press no key and leave 1.25 standing, so the field is emptied
    // with a key of its own.
    if (c.typed[0] == '\0') {
      Locked(editor, [&] { editor->PrizeControl()->MakeFocus(true); });
      HeadlessDisplay::PressKey(B_BACKSPACE);  // the selected text goes
      ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    } else {
      TypeOver(editor, editor->PrizeControl(), c.typed);
    }
    EXPECT_EQ(TextOf(editor, editor->PrizeControl()), c.shown);
    ClickSave(editor);
    // A refusal leaves an alert and then the editor open; both have to be closed before the next
    // case, and Escape closes the editor without sending.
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
  // Also the index into kWhy and controls below, so all three must keep the same order.
  enum Field { kPrice, kStock, kIncoming };
  struct Case {
    Field field;
    const char* typed;
    std::optional<int64> stored;  // the price in cents or the stock count; none: refused
  };
  // Each limit appears with a value just beyond it. Stock counts end at the 32-bit range, and
  // goods received are judged by the sum with the stock of 10: 2147483637 + 10 is exactly the
  // maximum and is stored, while 2147483647 + 10 is too large. In the same way -2147483659 + 10
  // falls one below the minimum. Prices are refused for a third decimal place, a sign or an
  // exponent as well as for size.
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
  const char* const kWhy[] = {"Preis: ", "Bestand: ", "Wareneingang: "};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kWhy[c.field]) + c.typed);
    sent->Clear();
    // The stock of 10 is part of the expected sums in the goods received cases.
    EditProductWindow* editor = Open(Product("Brot", "4002", 1.25, 10));
    BTextControl* controls[] = {editor->PrizeControl(), editor->SuppliesControl(), editor->IncomingControl()};
    BTextControl* control = controls[c.field];
    // Puts the whole text in at once, so the editor cleans it in one pass and not key by key.
    Set(editor, control, c.typed);
    std::string shown = c.typed;
    std::replace(shown.begin(), shown.end(), ',', '.');
    // None of these texts may lose a character to cleaning, otherwise the case would test a
    // different number than the one in the table.
    ASSERT_EQ(TextOf(editor, control), shown) << "the field keeps what was typed, a comma as a point";
    ClickSave(editor);
    if (c.stored) {
      ASSERT_TRUE(Closes(editor));
      const product_f saved = Stored(SAVE_PRODUCT);
      // Stock and goods received both end up in the stock count; only the price is compared in
      // cents. The count is widened to int64 to match the table.
      EXPECT_EQ(c.field == kPrice ? saved.prize.Cents() : int64(saved.supplies), *c.stored);
      continue;
    }
    BAlert* alert = WaitForAlert();
    ASSERT_NE(alert, nullptr);
    const std::string text = Locked(alert, [&] { return std::string(alert->TextView()->Text()); });
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the field's label.
    EXPECT_EQ(text.rfind(kWhy[c.field], 0), 0u) << text;
    EXPECT_NE(text.find("ohne Exponent"), std::string::npos) << text;
    HeadlessDisplay::PressKey(B_ENTER);
    ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(alert); }));
    // The focus and selection are checked only when the editor is active again, since the alert
    // gave it back the keys just before.
    ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == editor; }));
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    EXPECT_EQ(sent->Count(), 0u) << "nothing is stored";
    Locked(editor, [&] {
      EXPECT_TRUE(control->TextView()->IsFocus()) << "the refused field has the keys";
      int32 from = -1, to = -1;
      control->TextView()->GetSelection(&from, &to);
      // From 0 to the text's length means that everything is selected, so the next key replaces
      // the refused number.
      EXPECT_EQ(from, 0);
      EXPECT_EQ(to, control->TextLength());
      EXPECT_EQ(control->Text(), shown);
    });
    HeadlessDisplay::PressKey(B_ESCAPE);
    ASSERT_TRUE(Closes(editor));
  }
}

// The caret is a byte offset into the cleaned text.
struct CaretCase {
  const char* text;
  const char* cleaned;
  int32 caret;
};

TEST_F(EditProductWindowTest, CleaningPlacesTheCaretAtTheLastChange)
{
  // The last change decides, not the first: in "1,2x" the comma at 1 is replaced, but the removed
  // x stood at 3, so the caret ends there. In "ab1" both letters were removed in front of the
  // digit, which leaves it at 0.
  const CaretCase cases[] = {
    {"2,5", "2.5", 2},    // after the new point
    {"1a2", "12", 1},     // where the removed byte stood
    {"ab1", "1", 0},
    {"1,2x", "1.2", 3},
  };
  // One editor serves every case, because each Set replaces the whole text and nothing is saved.
  // The stock fields accept "2.5" here: whole numbers are demanded only when saving.
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5));
  for (BTextControl* control : {editor->PrizeControl(), editor->SuppliesControl(), editor->IncomingControl()}) {
    for (const CaretCase& c : cases) {
      SCOPED_TRACE(std::string(control->Label()) + ": " + c.text);
      Set(editor, control, c.text);
      Locked(editor, [&] {
        EXPECT_STREQ(control->Text(), c.cleaned);
        int32 from = -1, to = -1;
        control->TextView()->GetSelection(&from, &to);
        EXPECT_EQ(from, c.caret);
        EXPECT_EQ(to, c.caret);
      });
    }
  }
  // Name and description are free text.
  Set(editor, editor->NameControl(), "Brot, hell 2a");
  // The comma must survive here, which shows that the replacement is tied to the number fields.
  Set(editor, editor->CommentControl(), "x,y");
  EXPECT_EQ(TextOf(editor, editor->NameControl()), "Brot, hell 2a");
  EXPECT_EQ(TextOf(editor, editor->CommentControl()), "x,y");
}

TEST_F(EditProductWindowTest, CleaningWritesOneDiagnosticLinePerByte)
{
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5));
  // Lets the output of opening the editor finish, so that the capture begins with the change made
  // below.
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  // Set returns only when the display is idle, so both cleaning passes have written their lines
  // before the capture ends.
  testing::internal::CaptureStdout();
  Set(editor, editor->PrizeControl(), "1\xC3\xBC,a");  // "1ü,a"
  const std::string output = testing::internal::GetCapturedStdout();

  // The pass over the typed text, then the pass that the program's own change caused.
  const std::string expected =
    "char 49 \n"
    "char -61 \nbad char -61 \n"
    "char -68 \nbad char -68 \n"
    "char 44 \ncomma char 44 \n"
    "char 97 \nbad char 97 \n";
  // The bytes are printed as signed characters: 0xC3 is 195 − 256 = -61 and 0xBC is 188 − 256 =
  // -68, so the one letter ü gives two rejected bytes.
  const size_t first = output.find(expected);
  ASSERT_NE(first, std::string::npos) << output;
  // The search goes on behind the first pass. The second one reads the cleaned "1." as 49 and 46
  // and finds nothing to change, so the editor's own edit does not set off an endless series of
  // passes.
  EXPECT_NE(output.find("char 49 \nchar 46 \n", first + expected.size()), std::string::npos) << output;
  EXPECT_EQ(TextOf(editor, editor->PrizeControl()), "1.");
}

TEST_F(EditProductWindowTest, AnIncompleteFormShowsTheAlertAndSendsNothing)
{
  struct Case {
    const char* what;
    product_f product;
  };
  // One case for each required text; the other fields are valid, so only the empty one can cause
  // the alert.
  const Case cases[] = {
    {"empty name", Product("", "4012", 0, 0)},
    {"empty barcode", Product("Brot", "", 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditProductWindow* editor = Open(c.product);
    // Gives the form some input that could be lost when the alert appears.
    TypeOver(editor, editor->IncomingControl(), "3");
    ClickSave(editor);
    BAlert* alert = WaitForAlert();
    ASSERT_NE(alert, nullptr);
    Locked(alert, [&] {
      EXPECT_STREQ(alert->Title(), "error");
      EXPECT_STREQ(alert->TextView()->Text(), kIncompleteText);
      // Ends the lambda if the count is wrong, before the button is used.
      ASSERT_EQ(alert->CountButtons(), 1);
      EXPECT_STREQ(alert->ButtonAt(0)->Label(), "ok");
      EXPECT_EQ(alert->Type(), B_INFO_ALERT);
      BFont font;
      alert->TextView()->GetFontAndColor(&font, nullptr);
      EXPECT_EQ(font.Size(), FONT_SIZE);
    });
    HeadlessDisplay::PressKey(B_ENTER);
    ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(alert); }));
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    EXPECT_TRUE(IsOnScreen(editor)) << "the editor stays open";
    EXPECT_EQ(TextOf(editor, editor->IncomingControl()), "3") << "with what was typed";
    EXPECT_EQ(sent->Count(), 0u);
    // The editor is still open as intended, so the test closes it itself; Quit requires the lock.
    editor->Lock();
    editor->Quit();
  }
}

TEST_F(EditProductWindowTest, EscapeClosesWithoutSending)
{
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5));
  // Two fields are changed first, so closing has something to discard and must do so without
  // storing or asking.
  TypeOver(editor, editor->NameControl(), "Anders");
  TypeOver(editor, editor->IncomingControl(), "9");
  HeadlessDisplay::PressKey(B_ESCAPE);
  ASSERT_TRUE(Closes(editor));
  EXPECT_EQ(sent->Count(), 0u);
}

TEST_F(EditProductWindowTest, KeysTheEditorDoesNotUseChangeNothing)
{
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5));
  // Focusing selects the name. The arrow keys drop that selection, and without them the typed text
  // would replace "Brot" instead of following it.
  Locked(editor, [&] { editor->NameControl()->MakeFocus(true); });
  HeadlessDisplay::PressKey(B_LEFT_ARROW);   // PREV_BASKET for the editor, then the field's caret
  HeadlessDisplay::PressKey(B_RIGHT_ARROW);  // NEXT_BASKET, caret to the end
  HeadlessDisplay::FunctionKey(2);  // MANUAL_ENTER_REQUEST
  HeadlessDisplay::TypeText(" x");   // space posts SAVE_BASKET and is typed
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_TRUE(IsOnScreen(editor));
  EXPECT_EQ(sent->Count(), 0u);
  // The keys reach the field as well as the editor: the space is part of the text although it also
  // posts a message.
  EXPECT_EQ(TextOf(editor, editor->NameControl()), "Brot x");
}

struct RemovalCase {
  const char* what;
  bool confirm;
  bool byKey;  // the alert's shortcut instead of a click
};

TEST_F(EditProductWindowTest, TheRemovalQuestionWithdrawsOnOkOnly)
{
  const RemovalCase cases[] = {
    {"Escape answers Abbrechen", false, true},
    {"a click on Abbrechen", false, false},
    {"space answers Ok", true, true},
    {"a click on Ok", true, false},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Leaves only this case's message for Stored and for the count at the end.
    sent->Clear();
    EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5, "frisch"));
    TypeOver(editor, editor->NameControl(), "Brot alt");
    // Goods received without a change of stock, so withdrawing is seen to apply the same sum as
    // saving: 5 + 2 = 7.
    TypeOver(editor, editor->IncomingControl(), "2");
    HeadlessDisplay::FunctionKey(9);
    BAlert* alert = WaitForAlert();
    ASSERT_NE(alert, nullptr);
    Locked(alert, [&] {
      EXPECT_STREQ(alert->Title(), "Produkt Entfernen");
      EXPECT_STREQ(alert->TextView()->Text(), kRemovalText);
      ASSERT_EQ(alert->CountButtons(), 2);
      EXPECT_STREQ(alert->ButtonAt(0)->Label(), "Abbrechen");
      EXPECT_STREQ(alert->ButtonAt(1)->Label(), "Ok");
      EXPECT_EQ(alert->Shortcut(0), char(B_ESCAPE));
      EXPECT_EQ(alert->Shortcut(1), char(B_SPACE));
      EXPECT_EQ(int(alert->Feel()), 4);
      EXPECT_EQ(alert->Type(), B_INFO_ALERT);
      BFont font;
      alert->TextView()->GetFontAndColor(&font, nullptr);
      EXPECT_EQ(font.Size(), FONT_SIZE);
    });
    // Both ways of answering must lead to the same result, so the checks below depend only on the
    // confirm flag.
    if (c.byKey)
      HeadlessDisplay::PressKey(c.confirm ? B_SPACE : B_ESCAPE);
    else
      ClickButton(alert, c.confirm ? 1 : 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(alert); }));

    if (c.confirm) {
      ASSERT_TRUE(Closes(editor));
      const product_f withdrawn = Stored(UNVALID_PRODUCT);
      EXPECT_EQ(withdrawn.name, "Brot alt") << "the form as it stands";
      EXPECT_EQ(withdrawn.barcode, "4002");
      EXPECT_EQ(withdrawn.comment, "frisch");
      EXPECT_EQ(withdrawn.prize, Price(1.25));
      EXPECT_EQ(withdrawn.supplies, 7) << "goods received are stored with it";
      // Withdrawing waits for the application just as saving does; the flag would be false if the
      // editor had closed during the delay.
      EXPECT_TRUE(app.senderOpenWhileStoring.load());
      EXPECT_EQ(sent->Count(), 1u);
    } else {
      // Gives a wrongly sent request time to arrive before its absence is checked.
      ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
      EXPECT_TRUE(IsOnScreen(editor));
      EXPECT_EQ(sent->Count(), 0u);
      editor->Lock();
      editor->Quit();
    }
  }
}

TEST_F(EditProductWindowTest, WithdrawingAnIncompleteFormShowsTheAlert)
{
  EditProductWindow* editor = Open(Product("", "4012", 0, 0));
  HeadlessDisplay::FunctionKey(9);
  BAlert* question = WaitForAlert();
  ASSERT_NE(question, nullptr);
  // A messenger tells whether the question is gone without touching it (a new alert may well
  // take its address).
  const BMessenger questionGone(question);
  HeadlessDisplay::PressKey(B_SPACE);
  // The question may still be active right after the key press, so its end is awaited together
  // with the next alert. Otherwise the text below could be read from the question.
  ASSERT_TRUE(WaitUntil([&] {
    return !questionGone.IsValid() && dynamic_cast<BAlert*>(HeadlessDisplay::ActiveWindow()) != nullptr;
  }));
  BAlert* error = WaitForAlert();
  EXPECT_STREQ(Locked(error, [&] { return std::string(error->TextView()->Text()); }).c_str(), kIncompleteText);
  HeadlessDisplay::PressKey(B_ENTER);
  ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(error); }));
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_TRUE(IsOnScreen(editor));
  EXPECT_EQ(sent->Count(), 0u);
}

TEST_F(EditProductWindowTest, AnAnswerAfterTheEditorClosedGoesNowhere)
{
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5));
  HeadlessDisplay::FunctionKey(9);
  BAlert* question = WaitForAlert();
  ASSERT_NE(question, nullptr);
  // The alert has the keys; the editor is closed behind it, with its invoker.
  BMessenger(editor).SendMessage(ESCAPE_PRESSED);
  ASSERT_TRUE(Closes(editor));
  // Confirms that closing the editor did not take the question with it; only then does the key
  // press below test an answer without a receiver.
  ASSERT_TRUE(IsOnScreen(question));
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(question); }));
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_EQ(sent->Count(), 0u);
}

TEST_F(EditProductWindowTest, SaleModeSellsAfterSavingAndIgnoresTheRemoval)
{
  // The name starts empty, so the product cannot be saved until the fields are filled in further
  // down.
  EditProductWindow* editor = Open(Product("", "4012", 0, 0), Mode::kSale);
  HeadlessDisplay::FunctionKey(9);
  BAlert* question = WaitForAlert();
  ASSERT_NE(question, nullptr);
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(question); }));
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_TRUE(IsOnScreen(editor)) << "confirming changes nothing while selling";
  EXPECT_EQ(sent->Count(), 0u);

  TypeOver(editor, editor->NameControl(), "Neu");
  TypeOver(editor, editor->PrizeControl(), "1,99");
  TypeOver(editor, editor->IncomingControl(), "4");
  ClickSave(editor);
  ASSERT_TRUE(Closes(editor));
  // The editor may be gone before the application has handled the sale, so the test waits for two
  // log entries and not for the window alone.
  ASSERT_TRUE(sent->WaitForCount(2, std::chrono::seconds(30)));
  std::vector<BMessage> messages = sent->Messages();
  ASSERT_EQ(messages.size(), 2u);
  // The log keeps the order of handling, so the positions prove that the product was stored before
  // it was sold.
  EXPECT_EQ(messages[0].what, SAVE_PRODUCT);
  EXPECT_EQ(messages[1].what, SELL_PRODUCT) << "sold only once stored";
  product_f saved;
  saved.Instantiate(&messages[0]);
  EXPECT_EQ(saved.name, "Neu");
  EXPECT_EQ(saved.barcode, "4012");
  EXPECT_EQ(saved.prize, Price(1.99));
  // A new product with stock 0 plus 4 received gives 4; the sale itself does not lower the count
  // sent by the editor.
  EXPECT_EQ(saved.supplies, 4);
  EXPECT_STREQ(messages[1].GetString("barcode", "?"), "4012");
  EXPECT_EQ(TimeOf(messages[1], "tradetime"), kTradeTime);
  EXPECT_TRUE(app.senderOpenWhileStoring.load());
}

TEST_F(EditProductWindowTest, AFailedStoreStillClosesTheEditor)
{
  // In sale mode a success would leave two messages, so an empty log rules out the store and the
  // sale alike.
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5), Mode::kSale);
  // Has to come before Stop, so that the editor is still there to be clicked when the application
  // no longer answers.
  app.UnregisterWindow(editor);  // the application's loop ends without closing the editor
  app.Stop();
  ClickSave(editor);
  ASSERT_TRUE(Closes(editor));
  EXPECT_EQ(sent->Count(), 0u);
}

TEST_F(EditProductWindowTest, TheOpenerMayDestroyTheProductRightAfterConstruction)
{
  // As the application thread does in sale mode: build in one thread, show afterwards.
  EditProductWindow* editor = nullptr;
  std::thread opener([&] {
    // Owned by the lambda and destroyed when it returns, before the editor is even shown. Anything
    // the editor still read through the pointer would be gone.
    auto product = std::make_unique<product_f>(Product("Tee", "\t\"5\" \xE6\x97\xA5", 2, -3, "lose"));
    editor = new EditProductWindow(kFrame, "edit product", product.get(), true, kTradeTime);
  });
  // Also makes the editor pointer, written in the other thread, safe to read here.
  opener.join();
  // Does what Open does otherwise; without it the application would note the sender as closed.
  app.editor = BMessenger(editor);
  editor->Show();
  ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == editor; }));
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  Locked(editor, [&] {
    EXPECT_STREQ(editor->NameControl()->Text(), "Tee");
    EXPECT_STREQ(editor->BarcodeControl()->Text(), "\t\"5\" \xE6\x97\xA5");
    // A price of 2 is shown with both decimal places and a point.
    EXPECT_STREQ(editor->PrizeControl()->Text(), "2.00");
    EXPECT_STREQ(editor->SuppliesControl()->Text(), "-3");
    EXPECT_STREQ(editor->CommentControl()->Text(), "lose");
  });
  ClickSave(editor);
  ASSERT_TRUE(Closes(editor));
  // Sale mode sends the product and then the sale, hence two entries.
  ASSERT_TRUE(sent->WaitForCount(2, std::chrono::seconds(30)));
  EXPECT_EQ(Stored(SAVE_PRODUCT).barcode, "\t\"5\" \xE6\x97\xA5");
  EXPECT_EQ(Stored(SAVE_PRODUCT).supplies, -3);
}

}  // namespace
