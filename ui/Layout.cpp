// Layout's cells and weights, and placing its children in a row or a column.

#include "ui/Layout.h"

#include <cmath>

#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextControl.h"

Layout::Layout(BRect frame, const char* name, uint32 resizingMode)
  : BView(frame, name, resizingMode, B_FRAME_EVENTS)
{
}

Layout::~Layout() = default;

void Layout::AddView(BView* view, float weight, bool center)
{
  fItems.push_back(LayoutItem{view, weight, center});
  fTotalWeight += weight;
  CalculateViews();
  if (view != nullptr)
    AddChild(view);
}

void Layout::AddSpacer(float weight)
{
  AddView(nullptr, weight, false);
}

void Layout::SetAlignment(signed char orientation)
{
  fHorizontal = orientation == HORIZONTAL;
}

void Layout::AttachedToWindow()
{
  CalculateViews();
}

void Layout::CalculateViews()
{
  if (Window() == nullptr || fItems.empty())
    return;

  const BRect frame = Frame();
  const float width = frame.Width();
  const float height = frame.Height();
  const size_t count = fItems.size();
  float position = 0;

  for (size_t i = 0; i < count; ++i) {
    const LayoutItem& item = fItems[i];
    const bool last = i + 1 == count;
    // The cell's share before the last cell's rounding; centring uses it in both directions.
    const float share = (fHorizontal ? width : height) * item.weight / fTotalWeight;
    // With height 100 and three weights of 30, the first two cells are 33.3 long and the last is
    // ceil(100 - 66.7) = 34, so rounding leaves no gap at the end.
    const float length = last ? std::ceil((fHorizontal ? width : height) - position) : share;

    float x = fHorizontal ? position : 0;
    float y = fHorizontal ? 0 : position;
    float cellWidth = fHorizontal ? length : width;
    const float cellHeight = fHorizontal ? height : length;
    position += length;

    BView* view = item.view;
    if (view == nullptr)
      continue;

    if (item.center) {
      // A view wider than its slot gets a negative offset and overhangs equally on both sides.
      const float slot = fHorizontal ? share : width;
      cellWidth = view->Bounds().Width();
      x += (slot - cellWidth) / 2;
    }

    // Resizing to the cell first makes a view whose preferred size is its current size fill
    // the cell; only the preferred height is taken over.
    view->ResizeTo(cellWidth, cellHeight);
    view->ResizeToPreferred();
    float preferredWidth = 0;
    float preferredHeight = 0;
    view->GetPreferredSize(&preferredWidth, &preferredHeight);
    // ResizeToPreferred may have changed the width as well, so the cell's width is set again here.
    view->ResizeTo(cellWidth, preferredHeight);

    y += ((fHorizontal ? height : share) - preferredHeight) / 2;
    view->MoveTo(x, y);
  }
}

void DivideSame(BList* controls)
{
  if (controls == nullptr)
    return;
  float widest = 0;
  for (int32 i = 0; i < controls->CountItems(); ++i) {
    // The list holds untyped pointers and the cast checks nothing, so each item must really be a
    // BTextControl.
    auto* control = static_cast<BTextControl*>(controls->ItemAt(i));
    if (control->Divider() > widest)
      widest = control->Divider();
  }
  for (int32 i = 0; i < controls->CountItems(); ++i)
    static_cast<BTextControl*>(controls->ItemAt(i))->SetDivider(widest);
}
