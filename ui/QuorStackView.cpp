// QuorStackView's pages and showing exactly one of them.

#include "ui/QuorStackView.h"

#include <algorithm>

// Keeps the pages as child views and switches by one Hide on the old page and one Show on the new,
// starting from page 0.
QuorStackView::QuorStackView(BRect frame, const char* name, int32 number, uint32 resizingMode, uint32 flags)
  : BView(frame, name, resizingMode, flags),
    fViews(size_t(std::max(number, int32(0))), nullptr),
    fStoredBounds(Bounds()),
    fNumber(std::max(number, int32(0)))
{
}

QuorStackView::~QuorStackView() = default;

void QuorStackView::AddViews(BView** pages)
{
  if (pages == nullptr)
    return;
  for (int32 i = 0; i < fNumber; ++i) {
    fViews[size_t(i)] = pages[i];
    if (pages[i] == nullptr)
      continue;
    // Hiding comes before attaching, so a covered page is never drawn.
    if (i != fCurrent)
      pages[i]->Hide();
    AddChild(pages[i]);
  }
}

void QuorStackView::SelectView(int32 index)
{
  // With no pages this refuses every index, so the empty vector is never read below.
  if (index == fCurrent || index < 0 || index >= fNumber)
    return;
  Invalidate(fStoredBounds);
  if (BView* shown = fViews[size_t(fCurrent)])
    shown->Hide();
  fCurrent = index;
  Invalidate(fStoredBounds);
  // Selecting a null slot leaves nothing shown.
  if (BView* next = fViews[size_t(fCurrent)])
    next->Show();
}
