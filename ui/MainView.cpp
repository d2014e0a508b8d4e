/*
 * Builds the menu list with fixed insets and font size, which hold until the first FrameResized
 * derives both from the view's current frame.
 */
#include "ui/MainView.h"

#include "app/Constants.h"
#include "kit/app/Message.h"
#include "kit/interface/Font.h"

MainListItem::MainListItem(int8 itemAction, const char* text) : BStringItem(text, 0, true), action(itemAction) {}

MainListItem::~MainListItem() = default;

MainListView::MainListView(BRect frame, const char* name)
  : BListView(frame, name, B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
              B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
{
}

MainListView::~MainListView() = default;

void MainListView::KeyDown(const char* bytes, int32 numBytes)
{
  BListView::KeyDown(bytes, numBytes);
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

  // MainWindow casts the chosen entry to MainListItem and switches on its action, not its index,
  // so entries can be reordered freely.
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
  // InsetBy takes the margin off both sides: a width of 1600 gives 20 left and right, leaving 1560
  // and a font size of 124.8.
  fitted.InsetBy(fitted.Width() / 80, fitted.Height() / 80);
  listView->ResizeTo(fitted.Width(), fitted.Height());
  listView->MoveTo(fitted.LeftTop());

  BFont font(be_plain_font);
  font.SetSize(fitted.Width() * 0.08f);
  listView->SetFont(&font, B_FONT_ALL);
  listView->Invalidate();

  // Items measure themselves against a font in Update, so each needs it again after the size
  // changes; ItemAt returns null past the last one.
  for (int32 i = 0; BListItem* item = listView->ItemAt(i); ++i)
    item->Update(listView, &font);
}

void MainView::MakeFocus(bool)
{
  // The argument is ignored: even MakeFocus(false) focuses the list.
  listView->MakeFocus(true);
}
