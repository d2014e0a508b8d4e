// The product editor's test fixture: an editor for a product on a headless screen, its answers
// recorded, with helpers for its alerts and fonts.

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
#include "kit/interface/Button.h"
#include "kit/interface/Font.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "tests/support/Price.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/SourceDataDir.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeOver.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowLocker.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/EditProductWindow.h"

constexpr int32 kScreenWidth = 1024;
constexpr int32 kScreenHeight = 768;
const BRect kFrame(150, 200, 700, 700);
constexpr int32 kTradeTime = 1200000000;
constexpr const char* kIncompleteText = "Einige Felder sind nicht korrekt gefüllt.";
constexpr const char* kRemovalText = "Soll das Produkt bis auf weiters aus der Liste entfernt werden?.";

inline std::filesystem::path PicturesDir()
{
  return std::filesystem::path(SourceDataDir()) / "pictures";
}

// The application object as far as the editor sees it. It records every request in the order
// handled; while it handles a product it notes whether the editor that sent it is still open
// (a synchronous sender waits, so it must be).
class RecordingApp : public RecordingApplication {
public:
  explicit RecordingApp(std::shared_ptr<MessageLog> log)
    : RecordingApplication("application/x-vnd.ladora-editor-test", std::move(log))
  {
  }
  ~RecordingApp() override { Stop(); }

  void MessageReceived(BMessage* message) override
  {
    if (message->what == SAVE_PRODUCT || message->what == UNVALID_PRODUCT) {
      // Long enough that a sender that did not wait would have closed meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      senderOpenWhileStoring = senderOpenWhileStoring && editor.IsValid();
    }
    RecordingApplication::MessageReceived(message);
  }

  BMessenger editor;
  std::atomic<bool> senderOpenWhileStoring{true};
};

inline product_f Product(const char* name, const char* barcode, double prize, int32 supplies, const char* comment = "")
{
  product_f product;
  product.name = name;
  product.barcode = barcode;
  product.prize = Price(prize);
  product.supplies = supplies;
  product.comment = comment;
  return product;
}

inline bool IsOnScreen(const BWindow* window)
{
  auto windows = kit::HeadlessDisplay::WindowsFrontToBack();
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The alert that currently gets the keys, once there is one.
inline BAlert* WaitForAlert()
{
  BAlert* alert = nullptr;
  WaitUntil([&] {
    alert = dynamic_cast<BAlert*>(kit::HeadlessDisplay::ActiveWindow());
    return alert != nullptr;
  });
  return alert;
}

inline float FontSizeOf(BView* view)
{
  BFont font;
  view->GetFont(&font);
  return font.Size();
}

inline float FieldFontSizeOf(BTextControl* control)
{
  BFont font;
  control->TextView()->GetFontAndColor(&font, nullptr);
  return font.Size();
}

enum class Mode { kEdit, kSale };

class EditProductWindowTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::filesystem::copy(PicturesDir(), std::filesystem::path(dir.MakeDir("pictures")));
    app.Start();
  }

  void TearDown() override
  {
    for (BWindow* window : kit::HeadlessDisplay::WindowsFrontToBack()) {
      window->Lock();
      window->Quit();
    }
    app.Stop();
  }

  // Opens an editor as its callers do and waits until it has the keys.
  EditProductWindow* Open(const product_f& product, Mode mode = Mode::kEdit)
  {
    auto* editor = new EditProductWindow(kFrame, "edit product", &product, mode == Mode::kSale,
                                         mode == Mode::kSale ? kTradeTime : 0);
    app.editor = BMessenger(editor);
    editor->Show();
    EXPECT_TRUE(WaitUntil([&] { return kit::HeadlessDisplay::ActiveWindow() == editor; }));
    EXPECT_TRUE(kit::HeadlessDisplay::WaitForIdle());
    return editor;
  }

  // Sets the text as the program does; the field reports the change like a typed one.
  static void Set(EditProductWindow* editor, BTextControl* control, const char* text)
  {
    Locked(editor, [&] { control->SetText(text); });
    ASSERT_TRUE(kit::HeadlessDisplay::WaitForIdle());
  }

  static std::string TextOf(EditProductWindow* editor, BTextControl* control)
  {
    return Locked(editor, [&] { return std::string(control->Text()); });
  }

  static void ClickSave(EditProductWindow* editor)
  {
    const BRect frame = Locked(editor, [&] { return kit::HeadlessDisplay::ViewFrame(editor->SaveButton()); });
    kit::HeadlessDisplay::Click(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
  }

  static void ClickButton(BAlert* alert, int32 index)
  {
    const BRect frame = Locked(alert, [&] { return kit::HeadlessDisplay::ViewFrame(alert->ButtonAt(index)); });
    kit::HeadlessDisplay::Click(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
  }

  // The one product archive the application object got with this code.
  product_f Stored(uint32 what)
  {
    std::vector<BMessage> messages = sent->WithCode(what);
    EXPECT_EQ(messages.size(), 1u);
    product_f product;
    product.valid = false;
    if (!messages.empty())
      product.Instantiate(&messages[0]);
    return product;
  }

  bool Closes(EditProductWindow* editor)
  {
    return WaitUntil([&] { return !IsOnScreen(editor); }) && kit::HeadlessDisplay::WaitForIdle();
  }

  kit::HeadlessDisplayScope display{kScreenWidth, kScreenHeight};
  Watchdog watchdog{std::chrono::seconds(90), "product editor test"};
  TempDir dir;
  WorkingDirectory workingDirectory{dir.Path()};
  std::shared_ptr<MessageLog> sent = std::make_shared<MessageLog>();
  RecordingApp app{sent};
};
