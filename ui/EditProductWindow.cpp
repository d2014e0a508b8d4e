// The product editor's form, the checks of its numbers, saving, the removal question and its alerts.

#include "ui/EditProductWindow.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/GermanReason.h"
#include "app/MessageCodes.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/Font.h"
#include "kit/interface/Screen.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/support/Debug.h"
#include "kit/support/List.h"
#include "kit/support/String.h"
#include "ui/BitmapView.h"
#include "ui/EditorGate.h"
#include "ui/Layout.h"
#include "ui/MainFilter.h"
#include "ui/Theme.h"

namespace {

constexpr const char* kIncompleteText = "Einige Felder sind nicht korrekt gefüllt.";
constexpr const char* kPriceRefusedText =
  "Preis: bitte einen Betrag von 0,00 bis 99999999,99 eingeben, mit höchstens zwei Stellen nach dem Komma, "
  "ohne Vorzeichen und ohne Exponent.";
constexpr const char* kSuppliesRefusedText =
  "Bestand: bitte eine ganze Zahl von -2147483648 bis 2147483647 eingeben, ohne Komma und ohne Exponent.";
constexpr const char* kIncomingRefusedText =
  "Wareneingang: bitte eine ganze Zahl ohne Komma und ohne Exponent eingeben; Bestand und Wareneingang "
  "zusammen müssen zwischen -2147483648 und 2147483647 bleiben.";
constexpr const char* kRemovalTitle = "Produkt Entfernen";
constexpr const char* kRemovalText = "Soll das Produkt bis auf weiters aus der Liste entfernt werden?.";

constexpr float kCellWeight = 30;

BFont FormFont()
{
  BFont font(be_plain_font);
  font.SetSize(FONT_SIZE);
  return font;
}

BTextControl* MakeControl(BRect frame, const char* label)
{
  return new BTextControl(frame, "name", label, "", nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
}

Layout* MakeLayout(BRect frame, const char* name)
{
  auto* layout = new Layout(frame, name, B_FOLLOW_ALL_SIDES);
  layout->SetViewColor(kViewColor);
  return layout;
}

// A picture on the row's colour, so that its see-through parts, or the gap a missing file
// leaves, do not show as a white box.
BitmapView* MakePicture(const char* path)
{
  auto* picture = new BitmapView(path);
  picture->SetViewColor(kViewColor);
  return picture;
}

// An exponent's letter and a plus sign stay in the field too, so that what was typed as "1e5"
// is refused as it stands instead of being read as 15.
bool IsNumberByte(signed char c)
{
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// A count as typed: an optional sign and digits, nothing else; an empty field is 0. None when
// it is anything else or lies outside what the store keeps (a signed 32-bit number).
std::optional<int64> ReadCount(std::string_view text)
{
  if (text.empty())
    return 0;
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+')
    text.remove_prefix(1);
  if (text.empty())
    return std::nullopt;
  int64 value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > int64(INT32_MAX) + 1)
      return std::nullopt;
  }
  value = negative ? -value : value;
  if (value < INT32_MIN || value > INT32_MAX)
    return std::nullopt;
  return value;
}

// A price as typed, "1,29" or "1.29"; an empty field is 0.00.
std::optional<Money> ReadPrice(std::string_view text)
{
  return text.empty() ? std::optional<Money>(Money()) : Money::ParsePrice(text);
}

// Sends synchronously and waits for the application object's handler to return. Only an answer
// that the product could not be stored stops the editor; its reason comes back, else "".
bool SendAndWait(BMessage* request, BString* reason)
{
  BMessage reply;
  BMessenger(be_app).SendMessage(request, &reply);
  if (reply.what != PRODUCT_NOT_SAVED)
    return true;
  *reason = reply.GetString("error", "");
  return false;
}

}  // namespace

EditProductWindow::EditProductWindow(BRect frame, const char* title, const product_f* product, bool sellAfterSave,
                                     int64 tradeTime)
  : BWindow(frame, title, B_BORDERED_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL, B_NOT_MOVABLE, B_CURRENT_WORKSPACE),
    oldSupplies(0),
    sellAfterSave(sellAfterSave),
    tradeTime(tradeTime)
{
  const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
  const BRect bounds = Bounds();
  MoveTo((screen.Width() - bounds.Width()) / 2, (screen.Height() - bounds.Height()) / 2);

  // The layouts give every control its final size; this is only where they start.
  const BRect controlFrame(0, 0, frame.Width(), 10);
  barcodeControl = MakeControl(controlFrame, "Barcode");
  barcodeControl->SetEnabled(false);
  nameControl = MakeControl(controlFrame, "Produkt Name");
  prizeControl = MakeControl(controlFrame, "Preis");
  prizeControl->SetModificationMessage(new BMessage(NUMBER_MODIFIED));
  commentControl = MakeControl(controlFrame, "Beschreibung");
  incomingControl = MakeControl(controlFrame, "Wareneingang");
  incomingControl->SetModificationMessage(new BMessage(NUMBER_MODIFIED));
  suppliesControl = MakeControl(controlFrame, "Bestand");
  suppliesControl->SetModificationMessage(new BMessage(NUMBER_MODIFIED));
  saveButton = new BButton(controlFrame, "name", "Produkt speichern", new BMessage(EDIT_PRODUCT),
                           B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);

  horizontalLayout = MakeLayout(BRect(0, 0, 10, 10), "LayoutH");
  horizontalLayout->SetAlignment(HORIZONTAL);
  horizontalLayout->AddView(barcodeControl, 65, false);
  horizontalLayout->AddView(suppliesControl, 35, false);

  Layout* pictureRow = MakeLayout(Bounds(), "pictureH");
  pictureRow->SetAlignment(HORIZONTAL);
  pictureRow->AddView(MakePicture("./pictures/tab.png"), 50, true);
  // The removal question's key picture; its answer is ignored while selling.
  if (!sellAfterSave)
    pictureRow->AddView(MakePicture("./pictures/productEntf.png"), 50, true);

  verticalLayout = MakeLayout(Bounds(), "LayoutV");
  verticalLayout->AddView(horizontalLayout, kCellWeight, false);
  verticalLayout->AddView(nameControl, kCellWeight, false);
  verticalLayout->AddView(prizeControl, kCellWeight, false);
  verticalLayout->AddView(commentControl, kCellWeight, false);
  verticalLayout->AddView(incomingControl, kCellWeight, false);
  verticalLayout->AddView(saveButton, kCellWeight, false);
  verticalLayout->AddView(pictureRow, kCellWeight, false);

  // Escape, F9 and the rest of the shortcut keys; the window owns the filter.
  AddCommonFilter(new MainFilter());

  const BFont font = FormFont();
  for (BTextControl* control :
       {barcodeControl, nameControl, prizeControl, commentControl, incomingControl, suppliesControl}) {
    control->SetFont(&font, B_FONT_ALL);
    // A long name keeps the field's size and scrolls to the caret, as typed text must stay
    // readable.
    control->TextView()->SetFontAndColor(&font, B_FONT_ALL);
  }
  saveButton->SetFont(&font, B_FONT_ALL);

  AddChild(verticalLayout);

  // Barcode and stock share a row and keep their own dividers.
  BList column;
  column.AddItem(nameControl);
  column.AddItem(prizeControl);
  column.AddItem(commentControl);
  column.AddItem(incomingControl);
  DivideSame(&column);

  nameControl->MakeFocus(true);

  oldSupplies = product->supplies;
  barcodeControl->SetText(product->barcode.String());
  nameControl->SetText(product->name.String());
  prizeControl->SetText(product->prize.Text().String());
  commentControl->SetText(product->comment.String());
  BString supplies;
  supplies << product->supplies;
  suppliesControl->SetText(supplies.String());
  incomingControl->SetText("0");

  removeInvoker = std::make_unique<BInvoker>(new BMessage(INVALID_PRODUCT), this);
}

EditProductWindow::~EditProductWindow()
{
  if (gate)
    gate->Leave();
}

EditProductWindow* EditProductWindow::OpenOnce(const std::shared_ptr<EditorGate>& gate, BRect frame, const char* title,
                                               const product_f* product, bool sellAfterSave, int64 tradeTime)
{
  if (gate && !gate->Enter())
    return nullptr;
  auto* editor = new EditProductWindow(frame, title, product, sellAfterSave, tradeTime);
  editor->gate = gate;
  editor->Show();
  if (gate)
    gate->SetHolder(BMessenger(editor));
  return editor;
}

void EditProductWindow::MessageReceived(BMessage* msg)
{
  switch (msg->what) {
    case EDIT_PRODUCT:
      Save();
      break;
    case ESCAPE_PRESSED:
      Quit();
      break;
    case EditorGate::kToFront:
      Activate(true);
      break;
    case INVALID_REQUEST:
      AskRemoval();
      break;
    case INVALID_PRODUCT: {
      int32 which = -1;
      msg->FindInt32("which", &which);
      Withdraw(which);
      break;
    }
    case NUMBER_MODIFIED: {
      void* source = nullptr;
      msg->FindPointer("source", &source);
      // Only our own numeric fields; the pointer is never followed otherwise.
      for (BTextControl* control : {prizeControl, incomingControl, suppliesControl}) {
        if (source == control) {
          ParseNumberTextControl(control);
          break;
        }
      }
      break;
    }
    default:
      BWindow::MessageReceived(msg);
      break;
  }
}

int32 EditProductWindow::GetProductInfo(product_f* p)
{
  p->barcode = barcodeControl->Text();
  p->name = nameControl->Text();
  p->prize = ReadPrice(prizeControl->Text()).value_or(Money());
  p->comment = commentControl->Text();
  const int64 supplies = ReadCount(suppliesControl->Text()).value_or(0);
  // Goods received count only while the stock reads as it did at opening ("05" still does);
  // a stock the user typed is taken as counted.
  const int64 stock = supplies == oldSupplies ? supplies + ReadCount(incomingControl->Text()).value_or(0) : supplies;
  p->supplies = static_cast<int32>(std::clamp<int64>(stock, INT32_MIN, INT32_MAX));
  return (p->name.Length() > 0 && p->barcode.Length() > 0) ? 0 : -1;
}

// A number that the store could not keep as typed is never wrapped, rounded or cut short.
BTextControl* EditProductWindow::RefusedNumber(const char** why) const
{
  if (!ReadPrice(prizeControl->Text())) {
    *why = kPriceRefusedText;
    return prizeControl;
  }
  const std::optional<int64> supplies = ReadCount(suppliesControl->Text());
  if (!supplies) {
    *why = kSuppliesRefusedText;
    return suppliesControl;
  }
  const std::optional<int64> incoming = ReadCount(incomingControl->Text());
  const bool counted = *supplies == oldSupplies;
  if (!incoming || (counted && (*supplies + *incoming < INT32_MIN || *supplies + *incoming > INT32_MAX))) {
    *why = kIncomingRefusedText;
    return incomingControl;
  }
  return nullptr;
}

bool EditProductWindow::NumbersRefused()
{
  const char* why = nullptr;
  BTextControl* field = RefusedNumber(&why);
  if (field == nullptr)
    return false;
  // The field takes the keys again, its text selected, so the next keys type it anew.
  field->MakeFocus(true);
  if (numberAlert.IsValid())
    return true;
  auto* alert = new BAlert("error", why, "ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
  alert->SetShortcut(0, B_SPACE);
  const BFont font = FormFont();
  alert->TextView()->SetFontAndColor(&font, B_FONT_ALL);
  numberAlert = BMessenger(alert);
  alert->Go(nullptr);
  return true;
}

void EditProductWindow::ParseNumberTextControl(BTextControl* control)
{
  std::string text = control->Text();
  size_t i = 0;
  // Byte by byte: every byte of a multi-byte character is judged (and removed) on its own.
  while (i < text.size()) {
    const auto c = static_cast<signed char>(text[i]);
    if (c == 0)
      break;
    _debugPrintf("char %i \n", c);
    if (IsNumberByte(c)) {
      i++;
    } else if (c == ',') {
      _debugPrintf("comma char %i \n", c);
      text[i] = '.';
      control->SetText(text.c_str());
      control->TextView()->Select(int32(i + 1), int32(i + 1));
      i++;
    } else {
      _debugPrintf("bad char %i \n", c);
      text.erase(i, 1);
      control->SetText(text.c_str());
      control->TextView()->Select(int32(i), int32(i));
    }
  }
}

void EditProductWindow::Save()
{
  product_f product;
  if (NumbersRefused())
    return;
  if (GetProductInfo(&product) == -1) {
    ShowIncompleteAlert();
    return;
  }
  BMessage request(SAVE_PRODUCT);
  product.Archive(&request);
  request.AddInt32("openedSupplies", oldSupplies);  // a shop's till sends the stock as a difference
  BString reason;
  if (!SendAndWait(&request, &reason)) {
    ShowNotSavedAlert(reason);  // the window stays open with everything typed
    return;
  }

  // Posted after the synchronous store, so the application object finds the new product.
  if (sellAfterSave && be_app) {
    BMessage sell(SELL_PRODUCT);
    sell.AddString("barcode", product.barcode);
    AddTime(sell, "tradetime", tradeTime);
    be_app->PostMessage(&sell);
  }
  Quit();
}

void EditProductWindow::AskRemoval()
{
  // F9 again while the question is open changes nothing; the question keeps the keys.
  if (removalQuestion.IsValid())
    return;
  auto* alert = new BAlert(kRemovalTitle, kRemovalText, "Abbrechen", "Ok", nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
  alert->SetFeel(B_FLOATING_APP_WINDOW_FEEL);
  alert->SetShortcut(0, B_ESCAPE);
  alert->SetShortcut(1, B_SPACE);
  const BFont font = FormFont();
  alert->TextView()->SetFontAndColor(&font, B_FONT_ALL);
  removalQuestion = BMessenger(alert);
  alert->Go(removeInvoker.get());
}

void EditProductWindow::Withdraw(int32 which)
{
  if (sellAfterSave || which != 1)
    return;
  product_f product;
  if (NumbersRefused())
    return;
  if (GetProductInfo(&product) == -1) {
    ShowIncompleteAlert();
    return;
  }
  BMessage request(UNVALID_PRODUCT);
  product.Archive(&request);
  BString reason;
  if (!SendAndWait(&request, &reason)) {
    ShowNotSavedAlert(reason);
    return;
  }
  Quit();
}

// Answered asynchronously, like the removal question: waiting for it here would hold this
// window's lock, and the application's closing of its windows on quitting waits for that lock.
// Its one button only closes it, so no answer is sent.
void EditProductWindow::ShowIncompleteAlert()
{
  if (incompleteAlert.IsValid())
    return;
  auto* alert = new BAlert("error", kIncompleteText, "ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
  const BFont font = FormFont();
  alert->TextView()->SetFontAndColor(&font, B_FONT_ALL);
  incompleteAlert = BMessenger(alert);
  alert->Go(nullptr);
}

void EditProductWindow::ShowNotSavedAlert(const BString& reason)
{
  BString text(kProductNotSavedString);
  text << GermanReason(reason.String());
  auto* alert = new BAlert("error", text.String(), "ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT);
  alert->SetShortcut(0, B_SPACE);
  const BFont font = FormFont();
  alert->TextView()->SetFontAndColor(&font, B_FONT_ALL);
  alert->Go(nullptr);
}
