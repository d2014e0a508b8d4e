// BListView: a vertical list of items with a selection, moved by keys and clicks.

#pragma once

#include <memory>
#include <vector>

#include "kit/app/Invoker.h"
#include "kit/interface/View.h"

class BListItem;

enum list_view_type { B_SINGLE_SELECTION_LIST, B_MULTIPLE_SELECTION_LIST };

// A vertical list of items, each as high as its Update made it for the list's font. The list
// owns the items it holds: it deletes them when it is destroyed or emptied; RemoveItem hands
// an item back to the caller.
//
// Keys (KeyDown, for subclasses to pass keys on): up and down move the selection (from no
// selection, down selects the first item and up the last), home and end go to the first and
// last, page up and page down by a page; the view scrolls to keep the selection in view.
// Enter invokes. A click selects the item under the pointer; a double click on an item
// selects and invokes it.
//
// Invoke sends a copy of the invocation message with "index" (int32, the selected index, −1
// when none), "source" (pointer to the list) and "when" (int64) to the target, by default the
// list's window. The selection message, when set, goes the same way on every change of the
// selection.
class BListView : public BView, public BInvoker {
public:
  BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
  ~BListView() override;

  // --- Items ---
  virtual bool AddItem(BListItem* item);
  virtual bool AddItem(BListItem* item, int32 index);
  virtual bool RemoveItem(BListItem* item);
  virtual BListItem* RemoveItem(int32 index);
  virtual void MakeEmpty();  // deletes the items
  BListItem* ItemAt(int32 index) const;
  BListItem* FirstItem() const { return ItemAt(0); }
  BListItem* LastItem() const { return ItemAt(CountItems() - 1); }
  int32 IndexOf(const BListItem* item) const;
  int32 IndexOf(BPoint point) const;  // the item under a point (view coordinates), or −1
  bool HasItem(const BListItem* item) const { return IndexOf(item) >= 0; }
  int32 CountItems() const { return int32(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  BRect ItemFrame(int32 index) const;
  void InvalidateItem(int32 index);

  // --- Selection ---
  list_view_type ListType() const { return fType; }
  virtual void SetListType(list_view_type type);
  // The index-th selected item's index (in list order), −1 when there is none.
  int32 CurrentSelection(int32 index = 0) const;
  void Select(int32 index, bool extend = false);
  void Deselect(int32 index);
  void DeselectAll();
  bool IsItemSelected(int32 index) const;
  void ScrollToSelection();

  // --- Messages ---
  virtual void SetInvocationMessage(BMessage* message);  // takes ownership
  BMessage* InvocationMessage() const { return Message(); }
  virtual void SetSelectionMessage(BMessage* message);  // takes ownership
  BMessage* SelectionMessage() const { return fSelectionMessage.get(); }
  status_t Invoke(BMessage* message = nullptr) override;
  virtual void SelectionChanged() {}

  // --- Hooks ---
  void Draw(BRect updateRect) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MouseDown(BPoint where) override;
  // The wheel scrolls by whole items, three a notch; the selection stays.
  void MessageReceived(BMessage* message) override;
  void MakeFocus(bool focus = true) override;
  void SetFont(const BFont* font, uint32 properties = B_FONT_ALL) override;
  void FrameResized(float newWidth, float newHeight) override;
  void AttachedToWindow() override;

private:
  status_t Send(const BMessage& message);
  void UpdateItem(BListItem* item);
  void SelectionWasChanged();
  void MoveSelection(int32 index);  // select one item (single selection) and bring it into view
  float ItemTop(int32 index) const;
  float PageHeight() const;
  // Scrolls so that the item `rows` items below (above, when negative) the top one is on top.
  void ScrollByItems(int32 rows);

  std::vector<BListItem*> fItems;  // owned
  list_view_type fType;
  std::unique_ptr<BMessage> fSelectionMessage;
};
