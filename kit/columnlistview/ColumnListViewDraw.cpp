// BColumnListView's geometry and drawing: title bar, rows and scroll bars.

#include "kit/columnlistview/ColumnListView.h"

#include <algorithm>
#include <cmath>

// Geometry and drawing of the column list view. Only the rows inside the area being redrawn
// are visited; their index follows from the scroll offset and the common row height.

namespace {

constexpr float kScrollBarWidth = 14;

}  // namespace

// --- Geometry --------------------------------------------------------------------------------

BRect BColumnListView::InnerRect() const
{
  BRect inner = Bounds();
  switch (fBorder) {
    case B_PLAIN_BORDER:
      inner.InsetBy(1, 1);
      break;
    case B_FANCY_BORDER:
      inner.InsetBy(2, 2);
      break;
    case B_NO_BORDER:
      break;
  }
  return inner;
}

BRect BColumnListView::TitleRect() const
{
  BRect inner = InnerRect();
  // Rectangles include their last pixel, so a bar h pixels high ends at top + h - 1, and a size
  // read back is Height() + 1. In a very low view the title is cut at the inner edge.
  inner.bottom = std::min(inner.bottom, inner.top + fTitleHeight - 1);
  return inner;
}

BRect BColumnListView::DataRect() const
{
  // Room for the scroll bars is kept even when there is nothing to scroll. In a very small view
  // the result can be an invalid rectangle, which DrawRows tests for.
  BRect data = InnerRect();
  data.top += fTitleHeight;
  if (fShowScrollBars)
    data.right -= kScrollBarWidth;
  if (HorizontalScrollBarShown())
    data.bottom -= kScrollBarWidth;
  return data;
}

BRect BColumnListView::VerticalScrollBarRect() const
{
  if (!fShowScrollBars)
    return BRect();
  const BRect data = DataRect();
  return BRect(data.right + 1, data.top, InnerRect().right, data.bottom);
}

BRect BColumnListView::HorizontalScrollBarRect() const
{
  if (!HorizontalScrollBarShown())
    return BRect();
  const BRect data = DataRect();
  return BRect(data.left, data.bottom + 1, data.right, InnerRect().bottom);
}

BRect BColumnListView::VerticalThumbRect() const
{
  const BRect bar = VerticalScrollBarRect();
  if (!bar.IsValid())
    return bar;
  // The thumb is to the bar as the visible height is to all rows: 100 rows of 20 make 2000, so a
  // bar and view of 200 at offset 1000 give top 100 and size 20. The minimum of 1 avoids dividing
  // by zero in an empty list; the 8 keeps the thumb visible in a long one.
  const float total = std::max(1.0f, float(CountRows()) * fRowHeight);
  const float length = bar.Height() + 1;
  const float visible = DataRect().Height() + 1;
  const float top = bar.top + std::floor(length * fScrollY / total);
  const float size = std::max(8.0f, std::floor(length * std::min(1.0f, visible / total)));
  return BRect(bar.left + 2, top, bar.right - 2, std::min(bar.bottom, top + size - 1));
}

BRect BColumnListView::RowRect(int32 index) const
{
  const BRect data = DataRect();
  const float top = data.top + float(index) * fRowHeight - fScrollY;
  return BRect(data.left, top, data.right, top + fRowHeight - 1);
}

float BColumnListView::ColumnsWidth() const
{
  float width = 0;
  for (const auto& column : fColumns)
    if (column->IsVisible())
      width += column->Width();
  return width;
}

// Vertical scrolling goes by whole rows, so that the top row always starts right under the
// titles; the last row may then leave some room below it.
float BColumnListView::MaxScrollY() const
{
  const float total = float(CountRows()) * fRowHeight;
  const float beyond = std::max(0.0f, total - (DataRect().Height() + 1));
  // Rounding up lets the last row be shown whole: 10 rows of 20 with 90 visible leave 110, which
  // becomes 120. Rows 6 to 9 then take 80 and 10 stay empty.
  return std::ceil(beyond / fRowHeight) * fRowHeight;
}

float BColumnListView::MaxScrollX() const
{
  return std::max(0.0f, ColumnsWidth() - (DataRect().Width() + 1));
}

void BColumnListView::SetScroll(float x, float y)
{
  x = std::floor(std::clamp(x, 0.0f, MaxScrollX()));
  // Up to the next whole row: a row scrolled to from above is then shown whole at the bottom.
  y = std::ceil(y / fRowHeight - 0.001f) * fRowHeight;
  // Clamping comes after the rounding, which can pass the end; MaxScrollY is itself a multiple of
  // the row height, so the top row stays aligned. The 0.001 above absorbs rounding errors:
  // 3.0000002 rows would otherwise become 4.
  y = std::clamp(y, 0.0f, MaxScrollY());
  if (x == fScrollX && y == fScrollY)
    return;
  fScrollX = x;
  fScrollY = y;
  InvalidateData();
}

int32 BColumnListView::RowsPerPage() const
{
  // Only rows that fit whole count: 90 visible with rows of 20 gives 4. The minimum of 1 keeps
  // paging possible in a view lower than one row.
  return std::max(1, int32((DataRect().Height() + 1) / fRowHeight));
}

int32 BColumnListView::RowIndexAt(BPoint where) const
{
  const BRect data = DataRect();
  if (!data.Contains(where))
    return -1;
  // A point 45 below the top of the data area, at offset 60 with rows of 20, gives floor(105 / 20)
  // = 5. Pending rows are not seen here, so the caller settles first.
  const int32 index = int32(std::floor((where.y - data.top + fScrollY) / fRowHeight));
  return index < int32(fRows.size()) ? index : -1;
}

BColumn* BColumnListView::ColumnAtTitle(BPoint where) const
{
  const BRect title = TitleRect();
  if (!title.Contains(where))
    return nullptr;
  // This walk has to match the one in DrawTitles, with hidden columns skipped and the sideways
  // offset taken off, or a click would hit another column than the one drawn there.
  float x = title.left - fScrollX;
  for (const auto& column : fColumns) {
    if (!column->IsVisible())
      continue;
    if (where.x >= x && where.x < x + column->Width())
      return column.get();
    x += column->Width();
  }
  return nullptr;
}

// --- Drawing ---------------------------------------------------------------------------------

void BColumnListView::InvalidateRow(int32 index)
{
  if (fAllInvalid || !Window() || index < 0 || index >= int32(fRows.size()))
    return;
  const BRect rect = RowRect(index) & DataRect();
  if (rect.IsValid())
    Invalidate(rect);
}

void BColumnListView::ForgetChanges(BRow* row)
{
  for (const auto& field : row->fFields)
    if (field)
      field->TakeChanged();
}

// A changed count redraws its own cell (and the line's sum cell), not the whole width of the row.
void BColumnListView::InvalidateChangedCells(int32 index)
{
  if (index < 0 || index >= int32(fRows.size()))
    return;
  BRow* row = fRows[size_t(index)];
  // Either a redraw of the whole list is already due or there is no window to draw in. The change
  // marks are taken all the same, or the next update would redraw these cells needlessly.
  if (fAllInvalid || !Window()) {
    ForgetChanges(row);
    return;
  }
  const BRect rowRect = RowRect(index);
  const BRect data = DataRect();
  float x = rowRect.left - fScrollX;
  for (const auto& column : fColumns) {
    if (!column->IsVisible())
      continue;
    const BRect cell(x, rowRect.top, x + column->Width() - 1, rowRect.bottom);
    x += column->Width();
    BField* field = row->GetField(column->LogicalFieldNum());
    if (!field || !field->TakeChanged())
      continue;
    if (const BRect shown = cell & data; shown.IsValid())
      Invalidate(shown);
  }
  // Fields that no column shows are done with as well.
  ForgetChanges(row);
}

void BColumnListView::InvalidateData()
{
  // A list that shows nothing now is drawn whole when it is shown again.
  if (fAllInvalid || !Window() || !VisibleWindowRect().IsValid())
    return;
  // Only Draw resets this flag, so it is set only together with a request to redraw; otherwise
  // later invalidations would be dropped with no Draw to come.
  fAllInvalid = true;
  Invalidate();
}

void BColumnListView::InvalidateScrollBars()
{
  if (fAllInvalid || !Window())
    return;
  if (const BRect vertical = VerticalScrollBarRect(); vertical.IsValid())
    Invalidate(vertical);
  if (const BRect horizontal = HorizontalScrollBarRect(); horizontal.IsValid())
    Invalidate(horizontal);
}

void BColumnListView::Draw(BRect updateRect)
{
  // Reset before drawing, so that a change reported from here on can ask for a redraw of its own.
  fAllInvalid = false;
  // Rows added in a burst are merged here at the latest, so drawing sees them in order.
  Settle();
  DrawRows(updateRect);
  // Titles, scroll bars and border go over the rows that stick out of the data area.
  DrawTitles(updateRect);
  DrawScrollBars(updateRect);
  DrawBorder();
}

void BColumnListView::DrawRows(BRect updateRect)
{
  const BRect data = DataRect();
  const BRect area = data & updateRect;
  if (!area.IsValid())
    return;
  const int32 count = int32(fRows.size());
  // With rows of 20 and scroll offset 60, an area from 30 to 69 below the titles covers rows
  // floor(90 / 20) = 4 to floor(129 / 20) = 6.
  const int32 first = std::max(0, int32(std::floor((area.top - data.top + fScrollY) / fRowHeight)));
  const int32 last = std::min(count - 1, int32(std::floor((area.bottom - data.top + fScrollY) / fRowHeight)));
  float below = area.top;
  for (int32 i = first; i <= last; ++i) {
    const BRect rowRect = RowRect(i);
    DrawRow(i, rowRect, area);
    below = rowRect.bottom + 1;
  }
  // The space under the last row has to be filled here, since nothing else clears it. In an empty
  // list last is -1, the loop does not run and the whole area is filled.
  if (below <= area.bottom) {
    SetHighColor(fColors[B_COLOR_BACKGROUND]);
    FillRect(BRect(area.left, below, area.right, area.bottom));
  }
}

void BColumnListView::DrawRow(int32 index, BRect rowRect, BRect area)
{
  BRow* row = fRows[size_t(index)];
  const rgb_color fill = fColors[row->fSelected ? B_COLOR_SELECTION : B_COLOR_BACKGROUND];
  SetHighColor(fill);
  FillRect(rowRect & area);
  SetHighColor(fColors[B_COLOR_ROW_DIVIDER]);
  StrokeLine(BPoint(std::max(rowRect.left, area.left), rowRect.bottom),
             BPoint(std::min(rowRect.right, area.right), rowRect.bottom));

  const rgb_color text = fColors[row->fSelected ? B_COLOR_SELECTION_TEXT : B_COLOR_TEXT];
  // Text is blended against the low colour, so it has to match the fill beneath.
  SetLowColor(fill);
  float x = rowRect.left - fScrollX;
  for (const auto& column : fColumns) {
    if (!column->IsVisible())
      continue;
    // The cell ends one pixel above the row's bottom, which leaves the divider line free.
    const BRect cell(x, rowRect.top, x + column->Width() - 1, rowRect.bottom - 1);
    x += column->Width();
    if (cell.right < area.left || cell.left > area.right)
      continue;
    BField* field = row->GetField(column->LogicalFieldNum());
    if (!field || !column->AcceptsField(field))
      continue;
    // Set again for each cell, because DrawField is handed the list and can change its colours.
    SetHighColor(text);
    column->DrawField(field, cell, this);
  }

  // The frame comes last, or the cells could paint over it.
  if (row == fFocusRow) {
    SetHighColor(fColors[IsFocus() ? B_COLOR_TEXT : B_COLOR_SEPARATOR_LINE]);
    StrokeRect(BRect(rowRect.left, rowRect.top, rowRect.right, rowRect.bottom - 1));
  }
}

void BColumnListView::DrawTitles(BRect updateRect)
{
  const BRect title = TitleRect();
  if (!title.Intersects(updateRect))
    return;
  SetHighColor(fColors[B_COLOR_HEADER_BACKGROUND]);
  FillRect(title & updateRect);
  SetLowColor(fColors[B_COLOR_HEADER_BACKGROUND]);
  float x = title.left - fScrollX;
  for (const auto& column : fColumns) {
    if (!column->IsVisible())
      continue;
    const BRect cell(x, title.top, x + column->Width() - 1, title.bottom - 1);
    x += column->Width();
    if (cell.right < updateRect.left || cell.left > updateRect.right)
      continue;
    SetHighColor(fColors[B_COLOR_HEADER_TEXT]);
    column->DrawTitle(cell, this);
    SetHighColor(fColors[B_COLOR_SEPARATOR_LINE]);
    StrokeLine(BPoint(cell.right, cell.top + 2), BPoint(cell.right, cell.bottom - 2));
  }
  SetHighColor(fColors[B_COLOR_SEPARATOR_BORDER]);
  StrokeLine(BPoint(title.left, title.bottom), BPoint(title.right, title.bottom));
}

void BColumnListView::DrawScrollBars(BRect updateRect)
{
  const rgb_color track = tint_color(fColors[B_COLOR_HEADER_BACKGROUND], B_DARKEN_1_TINT);
  const rgb_color thumb = tint_color(fColors[B_COLOR_HEADER_BACKGROUND], B_DARKEN_3_TINT);
  const BRect vertical = VerticalScrollBarRect();
  if (vertical.IsValid() && vertical.Intersects(updateRect)) {
    SetHighColor(track);
    FillRect(vertical);
    SetHighColor(thumb);
    FillRect(VerticalThumbRect());
  }
  const BRect horizontal = HorizontalScrollBarRect();
  if (horizontal.IsValid() && horizontal.Intersects(updateRect)) {
    SetHighColor(track);
    FillRect(horizontal);
    // The same proportion as for the vertical thumb: columns 800 wide in a view and bar of 400, at
    // offset 200, give left 100 from the bar's edge and size 200.
    const float total = std::max(1.0f, ColumnsWidth());
    const float length = horizontal.Width() + 1;
    const float visible = DataRect().Width() + 1;
    const float left = horizontal.left + std::floor(length * fScrollX / total);
    const float size = std::max(8.0f, std::floor(length * std::min(1.0f, visible / total)));
    SetHighColor(thumb);
    FillRect(BRect(left, horizontal.top + 2, std::min(horizontal.right, left + size - 1), horizontal.bottom - 2));
  }
  // The corner where the bars meet belongs to neither and would otherwise stay unpainted.
  if (vertical.IsValid() && horizontal.IsValid()) {
    SetHighColor(track);
    FillRect(BRect(vertical.left, horizontal.top, vertical.right, horizontal.bottom));
  }
}

void BColumnListView::DrawBorder()
{
  if (fBorder == B_NO_BORDER)
    return;
  BRect bounds = Bounds();
  SetHighColor(fColors[B_COLOR_SEPARATOR_BORDER]);
  StrokeRect(bounds);
  // The second line lies one pixel further in and fills the 2 pixels that InnerRect keeps free for
  // this border.
  if (fBorder == B_FANCY_BORDER) {
    SetHighColor(fColors[B_COLOR_SEPARATOR_LINE]);
    StrokeRect(bounds.InsetBy(1, 1));
  }
}
