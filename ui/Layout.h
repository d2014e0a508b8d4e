// Layout: places its children in one row or one column, each in a cell sized by its weight.

#pragma once

#include <vector>

#include "kit/interface/View.h"
#include "kit/support/List.h"

// Orientations for Layout::SetAlignment.
constexpr signed char HORIZONTAL = 1;
constexpr signed char VERTIKAL = 2;

// One cell of a Layout. The view belongs to the view tree (it is a child of the layout); a
// cell without a view is a spacer.
struct LayoutItem {
  BView* view = nullptr;
  float weight = 0;
  // Keep the view's own width and centre it in the cell instead of stretching it.
  bool center = false;
};

// Places its children in one row or one column, each in a cell whose length is proportional
// to its weight; the last cell takes the rest, rounded up. Every child gets the cell's width
// and its own preferred height, centred vertically in the cell, so a plain view or a nested
// layout fills its cell while a label shrinks to its text.
//
// The cells are computed when the layout joins a window and each time an item is added while
// it is in one; never on resizing, after which the children follow only their own resizing
// modes. The layout draws nothing itself.
class Layout : public BView {
public:
  Layout(BRect frame, const char* name, uint32 resizingMode);
  ~Layout() override;

  // Computes the cells (when in a window) before the view becomes a child, so the new view is
  // already placed when its own AttachedToWindow runs. view may be null: a spacer.
  void AddView(BView* view, float weight, bool center);
  void AddSpacer(float weight);
  // HORIZONTAL makes a row, any other value a column. Does not recompute.
  void SetAlignment(signed char orientation);

  void AttachedToWindow() override;
  void CalculateViews();

private:
  std::vector<LayoutItem> fItems;
  float fTotalWeight = 0;
  bool fHorizontal = false;
};

// Gives every BTextControl in controls the divider of the widest one, so that their entry
// fields start at the same x position. An empty list does nothing.
void DivideSame(BList* controls);
