// BListItem and BStringItem: the entries of a list view, which draw themselves.

#pragma once

#include "kit/support/Rect.h"
#include "kit/support/String.h"
#include "kit/support/SupportDefs.h"

class BFont;
class BView;

// One entry of a BListView. The list that holds an item owns it. An item knows its own height
// (recomputed by Update from the list's font) and draws itself into the list.
class BListItem {
public:
  explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
  virtual ~BListItem();
  BListItem(const BListItem&) = delete;
  BListItem& operator=(const BListItem&) = delete;

  float Height() const { return fHeight; }
  float Width() const { return fWidth; }
  void SetHeight(float height) { fHeight = height; }
  void SetWidth(float width) { fWidth = width; }

  bool IsSelected() const { return fSelected; }
  void Select() { fSelected = true; }
  void Deselect() { fSelected = false; }

  virtual void SetEnabled(bool enabled) { fEnabled = enabled; }
  bool IsEnabled() const { return fEnabled; }

  bool IsExpanded() const { return fExpanded; }
  void SetExpanded(bool expanded) { fExpanded = expanded; }
  uint32 OutlineLevel() const { return fOutlineLevel; }

  // Draws the item into owner within frame (owner coordinates). complete: the background has
  // to be painted too, not only what differs from the list's own background.
  virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
  // Recomputes width and height for owner and font; the default takes the owner's width and
  // the font's line height.
  virtual void Update(BView* owner, const BFont* font);

private:
  float fWidth = 0;
  float fHeight = 0;
  uint32 fOutlineLevel;
  bool fSelected = false;
  bool fEnabled = true;
  bool fExpanded;
};

// An item that shows one line of text, highlighted while it is selected.
class BStringItem : public BListItem {
public:
  explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
  ~BStringItem() override;

  void DrawItem(BView* owner, BRect frame, bool complete = false) override;
  void Update(BView* owner, const BFont* font) override;

  virtual void SetText(const char* text);
  const char* Text() const { return fText.String(); }

  // The vertical padding Update adds around the font's line height, in pixels.
  static constexpr float kVerticalPadding = 2;

private:
  BString fText;
};
