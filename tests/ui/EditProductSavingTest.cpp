// Tests of what the product editor sends: an incomplete form's alert, the removal question, sale mode,
// answers after it closed, a failed store, and a product destroyed by its opener.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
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
#include "kit/interface/Font.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "tests/support/EditProductFixture.h"
#include "tests/support/Price.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/TimeField.h"
#include "tests/support/TypeOver.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowLocker.h"
#include "ui/EditProductWindow.h"
#include "ui/Theme.h"

namespace fs = std::filesystem;
using kit::HeadlessDisplay;

namespace {

// Drives a real editor window on a headless display with typed text, clicks and function keys,
// then reads the shared log to see which requests reached the application object. The tests open
// the editor through the fixture, except the last, which builds it in a thread of its own. Since
// window, alert and application work concurrently, a test waits for a window to appear or go and
// for the display to fall idle before it checks that something was not sent. Tests that loop over
// cases clear the log or expect it to stay empty.
TEST_F(EditProductWindowTest, AnIncompleteFormShowsTheAlertAndSendsNothing)
{
  struct Case {
    const char* what;
    product_f product;
  };
  const Case cases[] = {
    {"empty name", Product("", "4012", 0, 0)},
    {"empty barcode", Product("Brot", "", 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditProductWindow* editor = Open(c.product);
    // Typed only so that, once the alert is gone, the field shows whether the form kept its input.
    TypeOver(editor, editor->IncomingControl(), "3");
    ClickSave(editor);
    BAlert* alert = WaitForAlert();
    ASSERT_NE(alert, nullptr);
    Locked(alert, [&] {
      EXPECT_STREQ(alert->Title(), "error");
      EXPECT_STREQ(alert->TextView()->Text(), kIncompleteText);
      // Inside the lambda a failed ASSERT leaves only the lambda, which is enough to keep
      // ButtonAt(0) from being asked of an alert without buttons.
      ASSERT_EQ(alert->CountButtons(), 1);
      EXPECT_STREQ(alert->ButtonAt(0)->Label(), "ok");
      EXPECT_EQ(alert->Type(), B_INFO_ALERT);
      BFont font;
      alert->TextView()->GetFontAndColor(&font, nullptr);
      EXPECT_EQ(font.Size(), FONT_SIZE);
    });
    HeadlessDisplay::PressKey(B_ENTER);
    // IsOnScreen compares addresses and never follows the pointer, so it may be asked about an
    // alert that has already been deleted.
    ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(alert); }));
    ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
    EXPECT_TRUE(IsOnScreen(editor)) << "the editor stays open";
    EXPECT_EQ(TextOf(editor, editor->IncomingControl()), "3") << "with what was typed";
    EXPECT_EQ(sent->Count(), 0u);
    // Quit needs the window locked. The editor stayed open, so it is closed by hand before the
    // next case opens its own.
    editor->Lock();
    editor->Quit();
  }
}

// The two flags give four cases: each answer once by key and once by click.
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
    // The cases share one log. Without clearing it, the count of 1 and Stored, which expects
    // exactly one archive, would also see the previous case's message.
    sent->Clear();
    EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5, "frisch"));
    // Both fields are changed before the question is asked, so the archive shows whether the form
    // or the product as opened is sent.
    TypeOver(editor, editor->NameControl(), "Brot alt");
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
    // Space and Escape are the shortcuts checked just above; button 1 confirms and button 0
    // declines.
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
      // The stock of 5 was left alone and 2 were received, so 5 + 2 = 7.
      EXPECT_EQ(withdrawn.supplies, 7) << "goods received are stored with it";
      EXPECT_TRUE(app.senderOpenWhileStoring.load());
      EXPECT_EQ(sent->Count(), 1u);
    } else {
      // The alert being gone does not mean that its answer has been handled; the editor could
      // still react until everything is idle.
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
  // Both conditions are needed. Checking only for an active alert could be satisfied by the
  // question itself, and WaitForAlert would then return the wrong window.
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
  // The question outlives its editor, so the space below really answers an alert whose target is
  // gone.
  ASSERT_TRUE(IsOnScreen(question));
  HeadlessDisplay::PressKey(B_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(question); }));
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_EQ(sent->Count(), 0u);
}

TEST_F(EditProductWindowTest, SaleModeSellsAfterSavingAndIgnoresTheRemoval)
{
  EditProductWindow* editor = Open(Product("", "4012", 0, 0), Mode::kSale);
  HeadlessDisplay::FunctionKey(9);
  BAlert* question = WaitForAlert();
  ASSERT_NE(question, nullptr);
  HeadlessDisplay::PressKey(B_SPACE);
  // No second alert is waited for here: outside sale mode the same empty name would bring up the
  // error after confirming.
  ASSERT_TRUE(WaitUntil([&] { return !IsOnScreen(question); }));
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  EXPECT_TRUE(IsOnScreen(editor)) << "confirming changes nothing while selling";
  EXPECT_EQ(sent->Count(), 0u);

  TypeOver(editor, editor->NameControl(), "Neu");
  TypeOver(editor, editor->PrizeControl(), "1,99");
  TypeOver(editor, editor->IncomingControl(), "4");
  ClickSave(editor);
  ASSERT_TRUE(Closes(editor));
  // A closed editor does not prove that the application has handled the second message, so the log
  // itself is waited for.
  ASSERT_TRUE(sent->WaitForCount(2, std::chrono::seconds(30)));
  std::vector<BMessage> messages = sent->Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].what, SAVE_PRODUCT);
  EXPECT_EQ(messages[1].what, SELL_PRODUCT) << "sold only once stored";
  product_f saved;
  saved.Instantiate(&messages[0]);
  EXPECT_EQ(saved.name, "Neu");
  EXPECT_EQ(saved.barcode, "4012");
  // The comma typed in "1,99" has become a decimal point, giving 199 cents.
  EXPECT_EQ(saved.prize, Price(1.99));
  EXPECT_EQ(saved.supplies, 4);
  // The fallback "?" makes a missing barcode field fail the comparison visibly.
  EXPECT_STREQ(messages[1].GetString("barcode", "?"), "4012");
  EXPECT_EQ(TimeOf(messages[1], "tradetime"), kTradeTime);
  EXPECT_TRUE(app.senderOpenWhileStoring.load());
}

TEST_F(EditProductWindowTest, AFailedStoreStillClosesTheEditor)
{
  // Sale mode is chosen because it would send two messages; the count of 0 below shows that no
  // sale follows a store that failed.
  EditProductWindow* editor = Open(Product("Brot", "4002", 1.25f, 5), Mode::kSale);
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
    // The product dies at the end of the lambda, so the editor must have copied what it needs.
    // Tab, quotation marks and a multi-byte character check that the barcode passes through the
    // form unchanged.
    auto product = std::make_unique<product_f>(Product("Tee", "\t\"5\" \xE6\x97\xA5", 2, -3, "lose"));
    editor = new EditProductWindow(kFrame, "edit product", product.get(), true, kTradeTime);
  });
  // After the join the product is certainly destroyed and the editor pointer may be read in this
  // thread.
  opener.join();
  // Open is bypassed here, so the messenger that the application checks while storing has to be
  // set by hand.
  app.editor = BMessenger(editor);
  editor->Show();
  ASSERT_TRUE(WaitUntil([&] { return HeadlessDisplay::ActiveWindow() == editor; }));
  ASSERT_TRUE(HeadlessDisplay::WaitForIdle());
  Locked(editor, [&] {
    EXPECT_STREQ(editor->NameControl()->Text(), "Tee");
    EXPECT_STREQ(editor->BarcodeControl()->Text(), "\t\"5\" \xE6\x97\xA5");
    EXPECT_STREQ(editor->PrizeControl()->Text(), "2.00");
    EXPECT_STREQ(editor->SuppliesControl()->Text(), "-3");
    EXPECT_STREQ(editor->CommentControl()->Text(), "lose");
  });
  ClickSave(editor);
  ASSERT_TRUE(Closes(editor));
  ASSERT_TRUE(sent->WaitForCount(2, std::chrono::seconds(30)));
  EXPECT_EQ(Stored(SAVE_PRODUCT).barcode, "\t\"5\" \xE6\x97\xA5");
  // Nothing was received, so the negative stock stays as it was: -3 + 0 = -3.
  EXPECT_EQ(Stored(SAVE_PRODUCT).supplies, -3);
}

}  // namespace
