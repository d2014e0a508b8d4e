// The main menu's entries, its list's keys and the question that ends the till for maintenance.

#include "ui/MainView.h"

#include "app/MessageCodes.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Font.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/Window.h"
#include "kit/support/Debug.h"
#include "ui/Theme.h"

// Builds the main menu as a list of three entries, each carrying the action code that its
// invocation stands for. Keys reach the list first: one combination opens a question, whose answer
// returns to the same list as a message and may end the application, while other keys get the
// normal list handling. The surrounding view refits the list and its font whenever its frame
// changes.
MainListItem::MainListItem(int8 itemAction, const char* text) : BStringItem(text, 0, true), action(itemAction) {}

MainListItem::~MainListItem() = default;

MainListView::MainListView(BRect frame, const char* name)
  : BListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
              B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
{
}

MainListView::~MainListView() = default;

namespace {

constexpr uint32 kMaintenanceAnswer = MAINTENANCE_ANSWER;
constexpr int32 kMaintenanceEnd = 1;  // the button "Beenden"

bool IsMaintenanceKey(const char* bytes, const BMessage* message)
{
  // The function keys share one byte, so the key code in the message tells which one was pressed;
  // without a message the answer is no.
  if (bytes[0] != B_FUNCTION_KEY || message == nullptr || message->GetInt32("key", 0) != B_F12_KEY)
    return false;
  const uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
  // Shift and Command must be down and Control up; other modifier bits, such as caps lock, make no
  // difference.
  return (modifiers & B_SHIFT_KEY) != 0 && (modifiers & B_COMMAND_KEY) != 0 && (modifiers & B_CONTROL_KEY) == 0;
}

}  // namespace

void MainListView::KeyDown(const char* bytes, int32 numBytes)
{
  if (numBytes > 0 && IsMaintenanceKey(bytes, Window() ? Window()->CurrentMessage() : nullptr)) {
    AskMaintenanceEnd();
    return;
  }
  BListView::KeyDown(bytes, numBytes);
}

void MainListView::AskMaintenanceEnd()
{
  // Pressing the combination again while the question is open adds no second alert.
  if (fMaintenanceQuestion.IsValid())
    return;
  // Made once and kept for later questions; it must outlive Go(), which returns before the user
  // answers.
  if (!fMaintenanceAnswer)
    fMaintenanceAnswer = std::make_unique<BInvoker>(new BMessage(kMaintenanceAnswer), this);
  auto* alert = new BAlert("Wartung", kMaintenanceText, "Abbrechen", "Beenden", nullptr, B_WIDTH_AS_USUAL,
                           B_WARNING_ALERT);
  alert->SetShortcut(0, B_ESCAPE);
  // Taken before Go(), because the alert deletes itself once answered and its pointer must not be
  // used after that.
  fMaintenanceQuestion = BMessenger(alert);
  alert->Go(fMaintenanceAnswer.get());
}

void MainListView::MessageReceived(BMessage* message)
{
  if (message->what != kMaintenanceAnswer) {
    BListView::MessageReceived(message);
    return;
  }
  // A missing "which" reads as -1 and so counts as a refusal, like button 0.
  if (message->GetInt32("which", -1) != kMaintenanceEnd)
    return;
  _debugPrintf("ended for maintenance\n");
  if (be_app)
    be_app->PostMessage(B_QUIT_REQUESTED);
}

MainView::MainView(BRect frame) : BView(frame, "mainview", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS)
{
  SetViewColor(kBorderColor);

  BRect listFrame = frame;
  listFrame.InsetBy(kInsetX, kInsetY);
  listView = new MainListView(listFrame, "tradeview");
  listView->SetInvocationMessage(new BMessage(MAIN_MENU_MSG));

  BFont font(be_plain_font);
  font.SetSize(kFontSize);
  listView->SetFont(&font, B_FONT_ALL);

  listView->AddItem(new MainListItem(MAIN_MENU_SELL, "Verkauf"));
  listView->AddItem(new MainListItem(MAIN_MENU_PRODUCTS, "Produkt Uebersicht"));
  listView->AddItem(new MainListItem(MAIN_MENU_EXIT, "Computer ausschalten"));

  AddChild(listView);
}

MainView::~MainView() = default;

void MainView::FrameResized(float, float)
{
  // The view stands at the stack's origin, so its frame is also its own coordinate space.
  BRect fitted = Frame();
  // A frame 1600 wide and 800 high gives insets of 20 and 10, a list of 1560 by 780 and a font
  // size of 124.8.
  fitted.InsetBy(fitted.Width() / 80, fitted.Height() / 80);
  listView->ResizeTo(fitted.Width(), fitted.Height());
  listView->MoveTo(fitted.LeftTop());

  BFont font(be_plain_font);
  font.SetSize(fitted.Width() * 0.08f);
  listView->SetFont(&font, B_FONT_ALL);
  listView->Invalidate();

  // Lets each entry measure itself again with the new font; the loop ends at the null that ItemAt
  // returns past the last entry.
  for (int32 i = 0; BListItem* item = listView->ItemAt(i); ++i)
    item->Update(listView, &font);
}

void MainView::MakeFocus(bool)
{
  listView->MakeFocus(true);
}
