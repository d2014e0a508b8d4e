// BListView's items, selection, keys, mouse, scrolling and drawing.

#include "kit/interface/ListView.h"

#include <algorithm>

#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/ListItem.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"

// Shows a vertical list of items it owns and lets mouse, keys and wheel select and scroll.
// Positions are not stored: drawing, hit testing and scrolling add up the item heights from the
// top, so UpdateItem must refresh the heights whenever an item arrives, the font or frame changes,
// or the view is attached. The selection lives in the items' own flags. Select, Deselect and
// DeselectAll change those flags, then report once through SelectionWasChanged, which runs the
// hook and sends the selection message if there is one.
BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode, uint32 flags)
  : BView(frame, name, resizingMode, flags), fType(type)
{
}

BListView::~BListView()
{
  for (BListItem* item : fItems)
    delete item;
}

// --- Items ---

void BListView::UpdateItem(BListItem* item)
{
  BFont font;
  GetFont(&font);
  item->Update(this, &font);
}

bool BListView::AddItem(BListItem* item)
{
  return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 index)
{
  // An item held twice would be deleted twice by the destructor. An index equal to the count is
  // allowed and appends.
  if (!item || index < 0 || index > CountItems() || HasItem(item))
    return false;
  // Measured before it goes in, so the sums over heights are right from the first redraw.
  UpdateItem(item);
  fItems.insert(fItems.begin() + index, item);
  Invalidate();
  if (item->IsSelected()) {
    // An item that comes selected keeps its state only where the list type allows it.
    if (fType == B_SINGLE_SELECTION_LIST)
      Select(index);
    else
      SelectionWasChanged();
  }
  return true;
}

bool BListView::RemoveItem(BListItem* item)
{
  return RemoveItem(IndexOf(item)) != nullptr;
}

// Hands ownership back to the caller: the item leaves the list but is not deleted. An index out of
// range gives null, which is also how the overload above reports an item that is not in the list.
BListItem* BListView::RemoveItem(int32 index)
{
  BListItem* item = ItemAt(index);
  if (!item)
    return nullptr;
  bool wasSelected = item->IsSelected();
  fItems.erase(fItems.begin() + index);
  Invalidate();
  if (wasSelected)
    SelectionWasChanged();
  return item;
}

void BListView::MakeEmpty()
{
  if (fItems.empty())
    return;
  // Has to be read before the items are deleted, since the selection is stored in them.
  bool hadSelection = CurrentSelection() >= 0;
  for (BListItem* item : fItems)
    delete item;
  fItems.clear();
  // The old scroll offset could lie beyond whatever is added next.
  ScrollTo(0, 0);
  Invalidate();
  if (hadSelection)
    SelectionWasChanged();
}

BListItem* BListView::ItemAt(int32 index) const
{
  if (index < 0 || index >= CountItems())
    return nullptr;
  return fItems[size_t(index)];
}

int32 BListView::IndexOf(const BListItem* item) const
{
  auto found = std::find(fItems.begin(), fItems.end(), item);
  return found == fItems.end() ? -1 : int32(found - fItems.begin());
}

// An item reaches from its top up to, but not including, the next top: with heights 20 and 30, y
// 19.5 gives 0, y 20 gives 1 and y 50 gives -1. The x coordinate is not looked at.
int32 BListView::IndexOf(BPoint point) const
{
  if (point.y < 0)
    return -1;
  float top = 0;
  for (int32 i = 0; i < CountItems(); ++i) {
    float bottom = top + fItems[size_t(i)]->Height();
    if (point.y < bottom)
      return i;
    top = bottom;
  }
  return -1;
}

float BListView::ItemTop(int32 index) const
{
  float top = 0;
  for (int32 i = 0; i < index && i < CountItems(); ++i)
    top += fItems[size_t(i)]->Height();
  return top;
}

BRect BListView::ItemFrame(int32 index) const
{
  BListItem* item = ItemAt(index);
  if (!item)
    return BRect();
  BRect bounds = Bounds();
  float top = ItemTop(index);
  // Rectangles include their last pixel, hence the 1 taken off: an item of height 30 at top 20
  // covers 20 to 49, and the next starts at 50.
  return BRect(bounds.left, top, bounds.right, top + item->Height() - 1);
}

void BListView::InvalidateItem(int32 index)
{
  BRect frame = ItemFrame(index);
  if (frame.IsValid())
    Invalidate(frame);
}

// --- Selection ---

void BListView::SetListType(list_view_type type)
{
  if (fType == type)
    return;
  fType = type;
  if (type == B_SINGLE_SELECTION_LIST) {
    // The first selected item survives the switch to single selection; Select clears the others.
    int32 first = CurrentSelection();
    if (first >= 0)
      Select(first);
  }
}

int32 BListView::CurrentSelection(int32 index) const
{
  if (index < 0)
    return -1;
  // index counts down on selected items only. With items 2 and 5 selected, 0 returns 2, 1 returns
  // 5 and 2 returns -1.
  for (int32 i = 0; i < CountItems(); ++i)
    if (fItems[size_t(i)]->IsSelected() && index-- == 0)
      return i;
  return -1;
}

bool BListView::IsItemSelected(int32 index) const
{
  BListItem* item = ItemAt(index);
  return item && item->IsSelected();
}

void BListView::Select(int32 index, bool extend)
{
  BListItem* target = ItemAt(index);
  if (!target)
    return;
  bool changed = false;
  // A single selection list ignores extend, which keeps at most one item selected after this call.
  if (fType == B_SINGLE_SELECTION_LIST || !extend) {
    for (int32 i = 0; i < CountItems(); ++i) {
      BListItem* item = fItems[size_t(i)];
      if (i != index && item->IsSelected()) {
        item->Deselect();
        InvalidateItem(i);
        changed = true;
      }
    }
  }
  if (!target->IsSelected()) {
    target->Select();
    InvalidateItem(index);
    changed = true;
  }
  // Reported after all flags are settled, so the hook sees the final selection, and selecting what
  // is already selected alone reports nothing.
  if (changed)
    SelectionWasChanged();
}

void BListView::Deselect(int32 index)
{
  BListItem* item = ItemAt(index);
  if (!item || !item->IsSelected())
    return;
  item->Deselect();
  InvalidateItem(index);
  SelectionWasChanged();
}

void BListView::DeselectAll()
{
  bool changed = false;
  for (int32 i = 0; i < CountItems(); ++i) {
    if (fItems[size_t(i)]->IsSelected()) {
      fItems[size_t(i)]->Deselect();
      InvalidateItem(i);
      changed = true;
    }
  }
  if (changed)
    SelectionWasChanged();
}

void BListView::SelectionWasChanged()
{
  SelectionChanged();
  // The check matters: Invoke with null would send the invocation message instead.
  if (fSelectionMessage)
    Invoke(fSelectionMessage.get());
}

void BListView::ScrollToSelection()
{
  // Without a selection the index is -1 and the frame is not valid, so nothing scrolls.
  BRect frame = ItemFrame(CurrentSelection());
  if (!frame.IsValid())
    return;
  BRect bounds = Bounds();
  // Scrolls no further than needed. With bounds 0 to 99 and an item ending at 149, the new top is
  // 149 - 99 = 50, which puts the item at the lower edge.
  if (frame.top < bounds.top)
    ScrollTo(bounds.left, frame.top);
  else if (frame.bottom > bounds.bottom)
    ScrollTo(bounds.left, std::max(0.0f, frame.bottom - bounds.Height()));
}

void BListView::MoveSelection(int32 index)
{
  if (!ItemAt(index))
    return;
  Select(index);
  ScrollToSelection();
}

float BListView::PageHeight() const
{
  // Height is bottom minus top, so a view showing pixels 0 to 99 has height 99 but a page of 100.
  return Bounds().Height() + 1;
}

void BListView::ScrollByItems(int32 rows)
{
  const int32 count = CountItems();
  if (count == 0)
    return;
  const BRect bounds = Bounds();
  // The last item that can stand on top: from it on, the rest of the list fits the view.
  const float end = ItemTop(count);
  int32 lastTop = count - 1;
  // With ten items of 20 pixels and a page of 100, this walks from 9 down to 5, as items 5 to 9
  // fill the page exactly and starting at 4 would need 120.
  while (lastTop > 0 && end - ItemTop(lastTop - 1) <= bounds.Height() + 1)
    --lastTop;
  if (end <= bounds.Height() + 1)
    lastTop = 0;
  int32 top = 0;
  // A row partly scrolled off still counts as the top one: at offset 30 with 20-pixel rows, top is
  // 1, and three rows down lands on item 4 at offset 80.
  while (top + 1 < count && ItemTop(top + 1) <= bounds.top)
    ++top;
  const int32 next = std::clamp(top + rows, 0, lastTop);
  if (ItemTop(next) != bounds.top)
    ScrollTo(bounds.left, ItemTop(next));
}

void BListView::MessageReceived(BMessage* message)
{
  if (message->what == B_MOUSE_WHEEL_CHANGED) {
    ScrollByItems(wheel_scroll_rows(message));
    return;
  }
  BView::MessageReceived(message);
}

// --- Messages ---

void BListView::SetInvocationMessage(BMessage* message)
{
  SetMessage(message);
}

void BListView::SetSelectionMessage(BMessage* message)
{
  // The list owns the message: the previous one is deleted, and null stops selection messages.
  fSelectionMessage.reset(message);
}

status_t BListView::Invoke(BMessage* message)
{
  const BMessage* source = message ? message : Message();
  if (!source)
    return B_BAD_VALUE;
  BMessage copy(*source);
  copy.AddInt64("when", system_time());
  copy.AddPointer("source", this);
  // Holds the first selected item, or -1 without a selection; with several selected, the receiver
  // has to ask the list for the rest.
  copy.AddInt32("index", CurrentSelection());
  return Send(copy);
}

status_t BListView::Send(const BMessage& message)
{
  BMessage copy(message);
  if (HasTarget())
    return Messenger().SendMessage(&copy, static_cast<BHandler*>(nullptr), Timeout());
  if (BWindow* window = Window())
    return BMessenger(window, window).SendMessage(&copy, static_cast<BHandler*>(nullptr), Timeout());
  return B_BAD_VALUE;
}

// --- Hooks ---

void BListView::Draw(BRect updateRect)
{
  BRect bounds = Bounds();
  float top = 0;
  for (int32 i = 0; i < CountItems(); ++i) {
    BListItem* item = fItems[size_t(i)];
    float bottom = top + item->Height() - 1;
    // Items follow each other downwards, so the first one below the update area ends the loop.
    // Those above it are not drawn, but their heights still count.
    if (top > updateRect.bottom)
      break;
    if (bottom >= updateRect.top && item->Height() > 0)
      item->DrawItem(this, BRect(bounds.left, top, bounds.right, bottom), true);
    top = bottom + 1;
  }
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
  if (!bytes || numBytes <= 0) {
    BView::KeyDown(bytes, numBytes);
    return;
  }
  int32 count = CountItems();
  int32 selected = CurrentSelection();
  switch (static_cast<uint8>(bytes[0])) {
    case B_UP_ARROW:
      // Without a selection, up starts at the last item and down at the first. In an empty list
      // the index is -1 or 0, neither of which exists, so MoveSelection does nothing. At either
      // end the key only brings the selection back into view.
      if (selected < 0)
        MoveSelection(count - 1);
      else if (selected > 0)
        MoveSelection(selected - 1);
      else
        ScrollToSelection();
      return;
    case B_DOWN_ARROW:
      if (selected < 0)
        MoveSelection(0);
      else if (selected < count - 1)
        MoveSelection(selected + 1);
      else
        ScrollToSelection();
      return;
    case B_HOME:
      MoveSelection(0);
      return;
    case B_END:
      MoveSelection(count - 1);
      return;
    case B_PAGE_UP:
    case B_PAGE_DOWN: {
      if (count == 0)
        return;
      bool down = static_cast<uint8>(bytes[0]) == B_PAGE_DOWN;
      BRect frame = ItemFrame(selected < 0 ? 0 : selected);
      // With 20-pixel items, a page of 100 and item 3 selected at 60, page down looks at 160 and
      // finds item 8; page up gives -40, which is raised to 0 and finds item 0. Beyond the last
      // item IndexOf returns -1 and the last one is taken.
      float y = down ? frame.top + PageHeight() : frame.top - PageHeight();
      int32 index = IndexOf(BPoint(frame.left, std::max(0.0f, y)));
      if (index < 0)
        index = down ? count - 1 : 0;
      MoveSelection(index);
      return;
    }
    case B_ENTER:
      Invoke();
      return;
    default:
      BView::KeyDown(bytes, numBytes);
  }
}

void BListView::MouseDown(BPoint where)
{
  int32 index = IndexOf(where);
  // Done before the index is checked, so a click below the last item takes the focus too.
  if (Flags() & B_NAVIGABLE)
    MakeFocus(true);
  if (index < 0) {
    BView::MouseDown(where);
    return;
  }
  int32 clicks = 1;
  uint32 mods = 0;
  // MouseDown receives only the position, so click count and modifiers come from the message the
  // window is handling; without one, this is a single plain click.
  if (BWindow* window = Window()) {
    if (BMessage* message = window->CurrentMessage()) {
      clicks = message->GetInt32("clicks", 1);
      mods = uint32(message->GetInt32("modifiers", 0));
    }
  }
  bool extend = fType == B_MULTIPLE_SELECTION_LIST && (mods & (B_SHIFT_KEY | B_COMMAND_KEY)) != 0;
  // The second press of a double click goes to Select instead, so the item is selected when Invoke
  // runs below.
  if (extend && IsItemSelected(index) && clicks < 2)
    Deselect(index);
  else
    Select(index, extend);
  if (clicks >= 2)
    Invoke();
}

void BListView::MakeFocus(bool focus)
{
  if (focus == IsFocus())
    return;
  BView::MakeFocus(focus);
  Invalidate();
}

void BListView::SetFont(const BFont* font, uint32 properties)
{
  BView::SetFont(font, properties);
  for (BListItem* item : fItems)
    UpdateItem(item);
  Invalidate();
}

void BListView::FrameResized(float newWidth, float newHeight)
{
  // Item widths may depend on the view's width, as the default BListItem::Update shows.
  for (BListItem* item : fItems)
    UpdateItem(item);
  Invalidate();
  BView::FrameResized(newWidth, newHeight);
}

void BListView::AttachedToWindow()
{
  // Items added earlier were measured with the view as it was before it joined the window, so they
  // are measured again.
  for (BListItem* item : fItems)
    UpdateItem(item);
}
