// EditProductWindow: the product editor, a floating window with a form for one product.

#pragma once

#include <memory>

#include "kit/app/Invoker.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Window.h"
#include "kit/support/String.h"
#include "kit/support/SupportDefs.h"

class BButton;
class BTextControl;
class EditorGate;
class Layout;
struct product_f;

// The product editor: a floating window with a form for one product. It holds no pointer to a
// record: the constructor copies what it shows, and saving sends a whole product archive to
// be_app (SAVE_PRODUCT, or UNVALID_PRODUCT after the removal question), synchronously, so the
// product is stored before anything sent afterwards is handled. In sale mode (sellAfterSave)
// a save is followed by SELL_PRODUCT with the barcode and the sale's trade time, and the
// removal question's answer is ignored.
//
// The window destroys itself when it closes (Escape, a save, a withdrawal).
class EditProductWindow : public BWindow {
public:
  // product is read only here; the caller may destroy it right after the call. The window is
  // not shown. Both callers pass frame (150, 200, 700, 700) and title "edit product".
  EditProductWindow(BRect frame, const char* title, const product_f* product, bool sellAfterSave, int64 tradeTime);
  ~EditProductWindow() override;

  // Opens and shows an editor as the constructor does, unless an editor holding gate is open
  // already: then nothing is opened and the result is null. The editor holds gate until it is
  // destroyed. Safe from any thread.
  static EditProductWindow* OpenOnce(const std::shared_ptr<EditorGate>& gate, BRect frame, const char* title,
                                     const product_f* product, bool sellAfterSave, int64 tradeTime);

  void MessageReceived(BMessage* msg) override;

  // Fills p from the form, with the stock rule applied (goods received count only while the
  // stock field still reads the stock at opening). 0 when name and barcode are given, else -1.
  // A number the form cannot hold (see RefusedNumber) is read as 0; Save refuses it first.
  int32 GetProductInfo(product_f* p);
  // Keeps a numeric field to digits, '.', '-', '+' and an exponent's 'e', turning a comma into
  // a point.
  void ParseNumberTextControl(BTextControl* control);
  // The first numeric field whose text the store cannot keep as it stands, with the German
  // reason, or null: a price from 0.00 to 99,999,999.99 with at most two decimals; a stock,
  // goods received, and the stock they make, within a signed 32-bit count; no exponents.
  BTextControl* RefusedNumber(const char** why) const;

  // For inspection (the editor's tests). The views belong to the view tree.
  BTextControl* NameControl() const { return nameControl; }
  BTextControl* BarcodeControl() const { return barcodeControl; }
  BTextControl* PrizeControl() const { return prizeControl; }
  BTextControl* CommentControl() const { return commentControl; }
  BTextControl* IncomingControl() const { return incomingControl; }
  BTextControl* SuppliesControl() const { return suppliesControl; }
  BButton* SaveButton() const { return saveButton; }

private:
  void Save();
  void AskRemoval();
  void Withdraw(int32 which);
  void ShowIncompleteAlert();
  // When a number is refused: its field takes the focus and an alert says why; true then.
  bool NumbersRefused();
  void ShowNotSavedAlert(const BString& reason);

  int32 oldSupplies;
  bool sellAfterSave;
  int64 tradeTime;
  Layout* verticalLayout;
  Layout* horizontalLayout;
  BTextControl* nameControl;
  BTextControl* barcodeControl;
  BTextControl* prizeControl;
  BTextControl* commentControl;
  BTextControl* incomingControl;
  BTextControl* suppliesControl;
  BButton* saveButton;
  // Carries the removal question's answer back; the open alert keeps only copies of its message
  // and target, so an answer that comes after the window closed goes nowhere.
  std::unique_ptr<BInvoker> removeInvoker;
  // The open alerts, if any: one of each at a time. A messenger turns invalid once its alert is
  // gone, however it went.
  BMessenger removalQuestion;
  BMessenger incompleteAlert;
  BMessenger numberAlert;
  std::shared_ptr<EditorGate> gate;  // held while this editor exists; null when opened directly
};
