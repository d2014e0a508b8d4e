// BColumnListView's columns, rows, selection, sorting, keys and scrolling.

#include "kit/columnlistview/ColumnListView.h"

#include <algorithm>
#include <cmath>

#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Window.h"

namespace {

constexpr float kRowPadding = 4;    // above and below the text of a row
constexpr float kTitlePadding = 5;  // above and below a title

}  // namespace

BColumnListView::BColumnListView(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
                                 border_style border, bool showHorizontalScrollbar)
  // The list draws every pixel itself and follows its size, whatever flags the caller gave.
  : BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
    fBorder(border),
    fShowHorizontalScrollBar(showHorizontalScrollbar)
{
  // The transparent view colour keeps the system from erasing the background before Draw, which
  // fills the whole area itself; erasing first would flicker.
  SetViewColor(B_TRANSPARENT_COLOR);
  SetCoversFrameInternal(true);
  fColors[B_COLOR_BACKGROUND] = make_color(255, 255, 255);
  fColors[B_COLOR_TEXT] = make_color(0, 0, 0);
  fColors[B_COLOR_ROW_DIVIDER] = make_color(216, 216, 216);
  fColors[B_COLOR_SELECTION] = make_color(184, 204, 232);
  fColors[B_COLOR_SELECTION_TEXT] = make_color(0, 0, 0);
  fColors[B_COLOR_NON_FOCUS_SELECTION] = make_color(208, 208, 208);
  fColors[B_COLOR_EDIT_BACKGROUND] = make_color(255, 255, 255);
  fColors[B_COLOR_EDIT_TEXT] = make_color(0, 0, 0);
  fColors[B_COLOR_HEADER_BACKGROUND] = make_color(224, 224, 224);
  fColors[B_COLOR_HEADER_TEXT] = make_color(0, 0, 0);
  fColors[B_COLOR_SEPARATOR_LINE] = make_color(160, 160, 160);
  fColors[B_COLOR_SEPARATOR_BORDER] = make_color(96, 96, 96);
  BView::GetFont(&fFont);
  UpdateMetrics();
}

BColumnListView::~BColumnListView()
{
  // Deleting a row that still points at its list takes it out of the list. Clearing fList first
  // keeps fRows from changing under this loop; the rows in fPending need the same.
  for (BRow* row : fRows) {
    row->fList = nullptr;
    delete row;
  }
  for (BRow* row : fPending) {
    row->fList = nullptr;
    delete row;
  }
}

// --- Columns ---------------------------------------------------------------------------------

void BColumnListView::AddColumn(BColumn* column, int32 logicalFieldIndex)
{
  if (!column || column->fList)
    return;
  column->fLogicalFieldNum = logicalFieldIndex;
  column->fList = this;
  fColumns.emplace_back(column);
  InvalidateData();
}

BColumn* BColumnListView::ColumnAt(int32 index) const
{
  if (index < 0 || index >= CountColumns())
    return nullptr;
  return fColumns[size_t(index)].get();
}

// --- Rows ------------------------------------------------------------------------------------

void BColumnListView::AddRow(BRow* row)
{
  if (!row || row->fList)
    return;
  row->fList = this;
  row->fHeight = fRowHeight;
  row->fSelected = false;
  ++fRowsAdded;
  // The new row is drawn whole; what changes afterwards is redrawn cell by cell.
  ForgetChanges(row);
  if (Sorted()) {
    fPending.push_back(row);
    InvalidateData();
    return;
  }
  // Without sorting fPending is empty, because each change of the sort settings settles first, so
  // the end of fRows is the row's final place. No other row moves: only the new line and the
  // scroll bars need drawing.
  row->fIndexHint = int32(fRows.size());
  fRows.push_back(row);
  InvalidateRow(int32(fRows.size()) - 1);
  InvalidateScrollBars();
}

void BColumnListView::RemoveRow(BRow* row)
{
  if (!row || row->fList != this)
    return;
  // The lookup has to come while fList still points here, since IndexOf refuses other rows. It
  // also merges pending rows, so the row is in fRows when it is erased.
  const int32 index = IndexOf(row);
  if (index < 0)
    return;
  EraseAt(index);
  if (row->fSelected) {
    row->fSelected = false;
    fSelection.erase(std::find(fSelection.begin(), fSelection.end(), row));
  }
  row->fList = nullptr;
  row->fIndexHint = -1;
  if (row == fFocusRow) {
    // EraseAt leaves fFocusIndex alone when the focus row itself goes, so its successor is chosen
    // here. Removing index 4 of 5 rows gives min(4, 3) = 3, the new last row; removing index 2
    // keeps 2, where the next row now stands.
    if (fRows.empty()) {
      fFocusRow = nullptr;
      fFocusIndex = -1;
    } else {
      fFocusIndex = std::min(index, int32(fRows.size()) - 1);
      fFocusRow = fRows[size_t(fFocusIndex)];
    }
  }
  SetScroll(fScrollX, fScrollY);
  InvalidateData();
}

void BColumnListView::UpdateRow(BRow* row)
{
  const int32 index = IndexOf(row);
  if (index < 0)
    return;
  // The row is compared with its two neighbours only and moves when it is strictly out of order,
  // so equals keep their places. With keys 1, 3, 5, 7, changing 3 to 6 fails against 5: the row is
  // erased, SortedPlaceFor finds 2 in 1, 5, 7, and the result is 1, 5, 6, 7.
  if (Sorted()) {
    const bool afterPrevious = index == 0 || !RowLess(row, fRows[size_t(index) - 1]);
    const bool beforeNext = index + 1 == int32(fRows.size()) || !RowLess(fRows[size_t(index) + 1], row);
    if (!afterPrevious || !beforeNext) {
      const bool focused = row == fFocusRow;
      EraseAt(index);
      const int32 place = SortedPlaceFor(row);
      InsertAt(row, place);
      if (focused)
        fFocusIndex = place;
      InvalidateData();
      return;
    }
  }
  InvalidateChangedCells(index);
}

void BColumnListView::Clear()
{
  for (BRow* row : fRows) {
    row->fList = nullptr;
    delete row;
  }
  for (BRow* row : fPending) {
    row->fList = nullptr;
    delete row;
  }
  fRows.clear();
  fPending.clear();
  fSelection.clear();
  fFocusRow = nullptr;
  fFocusIndex = -1;
  fScrollY = 0;
  fScrollX = 0;
  InvalidateData();
}

BRow* BColumnListView::RowAt(int32 index)
{
  Settle();
  if (index < 0 || index >= int32(fRows.size()))
    return nullptr;
  return fRows[size_t(index)];
}

int32 BColumnListView::IndexOf(const BRow* row)
{
  if (!row || row->fList != this)
    return -1;
  Settle();
  const int32 count = int32(fRows.size());
  // The hint is only a guess and is checked against fRows before use. When it misses by more than
  // one, the scan below finds the row and corrects the hints it passes on the way.
  const int32 hint = row->fIndexHint;
  // Inserting or removing one row shifts the rows behind it by one.
  for (int32 candidate : {hint, hint + 1, hint - 1}) {
    if (candidate >= 0 && candidate < count && fRows[size_t(candidate)] == row) {
      row->fIndexHint = candidate;
      return candidate;
    }
  }
  for (int32 i = 0; i < count; ++i) {
    fRows[size_t(i)]->fIndexHint = i;
    if (fRows[size_t(i)] == row)
      return i;
  }
  return -1;
}

// --- Order -----------------------------------------------------------------------------------

int BColumnListView::CompareRows(const BRow* a, const BRow* b) const
{
  // The first key that shows a difference decides; later keys only break ties. A descending key
  // also turns the rule for absent fields: a row without the field gives 0 - 1 = -1 and comes
  // first when ascending, but 1 and last when descending.
  for (const SortKey& key : fSortKeys) {
    const int32 field = key.column->LogicalFieldNum();
    BField* fa = a->GetField(field);
    BField* fb = b->GetField(field);
    int result;
    if (!fa || !fb)
      result = (fa ? 1 : 0) - (fb ? 1 : 0);  // rows without the field sort first
    else
      result = key.column->CompareFields(fa, fb);
    if (result != 0)
      return key.ascending ? result : -result;
  }
  return 0;
}

// The merge needs fRows sorted by the present keys; fPending is sorted here. Listed keys 1, 2 and
// pending 2, 0 give 0, 1, 2, 2 with the new 2 last. Code that works with an index into fRows has
// to run this first, as a merge moves rows.
void BColumnListView::Settle()
{
  if (fPending.empty())
    return;
  auto less = [this](const BRow* a, const BRow* b) { return RowLess(a, b); };
  std::stable_sort(fPending.begin(), fPending.end(), less);
  // A pending row goes before a listed row only when it sorts strictly before it: the same
  // order as adding the rows one by one after their equals.
  std::vector<BRow*> merged;
  merged.reserve(fRows.size() + fPending.size());
  size_t listed = 0, pending = 0;
  while (listed < fRows.size() && pending < fPending.size()) {
    if (RowLess(fPending[pending], fRows[listed]))
      merged.push_back(fPending[pending++]);
    else
      merged.push_back(fRows[listed++]);
  }
  merged.insert(merged.end(), fRows.begin() + std::ptrdiff_t(listed), fRows.end());
  merged.insert(merged.end(), fPending.begin() + std::ptrdiff_t(pending), fPending.end());
  fRows.swap(merged);
  fPending.clear();
  RenumberFrom(0);
}

void BColumnListView::SortAll()
{
  Settle();
  if (!Sorted())
    return;
  // The stable sort keeps rows with equal keys in their former order, so sorting by one column and
  // then by another leaves the first order inside each group of equals.
  std::stable_sort(fRows.begin(), fRows.end(), [this](const BRow* a, const BRow* b) { return RowLess(a, b); });
  RenumberFrom(0);
  InvalidateData();
}

void BColumnListView::RenumberFrom(int32 index)
{
  for (size_t i = size_t(std::max(index, 0)); i < fRows.size(); ++i) {
    fRows[i]->fIndexHint = int32(i);
    if (fRows[i] == fFocusRow)
      fFocusIndex = int32(i);
  }
}

// The binary search is right only while fRows is in sort order, so UpdateRow takes the changed row
// out first. The upper bound puts the row after its equals, as Settle does.
int32 BColumnListView::SortedPlaceFor(const BRow* row) const
{
  auto place = std::upper_bound(fRows.begin(), fRows.end(), row,
                                [this](const BRow* a, const BRow* b) { return RowLess(a, b); });
  return int32(place - fRows.begin());
}

void BColumnListView::InsertAt(BRow* row, int32 index)
{
  fRows.insert(fRows.begin() + index, row);
  row->fIndexHint = index;
  // A row inserted at or before the focus row pushes it down by one. Without a focus row the index
  // is -1, below any valid place, and stays.
  if (fFocusIndex >= index)
    ++fFocusIndex;
}

void BColumnListView::EraseAt(int32 index)
{
  fRows.erase(fRows.begin() + index);
  if (fFocusIndex > index)
    --fFocusIndex;
}

// --- Focus and selection ---------------------------------------------------------------------

void BColumnListView::SetFocusRow(BRow* row, bool select)
{
  if (!row) {
    const int32 old = fFocusIndex;
    fFocusRow = nullptr;
    fFocusIndex = -1;
    InvalidateRow(old);
    return;
  }
  const int32 index = IndexOf(row);
  if (index >= 0)
    SetFocusIndex(index, select);
}

void BColumnListView::SetFocusRow(int32 index, bool select)
{
  if (RowAt(index))
    SetFocusIndex(index, select);
  else if (index < 0)
    SetFocusRow(static_cast<BRow*>(nullptr), select);
}

// The index must be valid in fRows with no rows pending; the callers settle and check the range
// first.
void BColumnListView::SetFocusIndex(int32 index, bool select)
{
  const int32 old = fFocusIndex;
  BRow* row = fRows[size_t(index)];
  fFocusRow = row;
  fFocusIndex = index;
  if (select) {
    if (fSelection.size() != 1 || fSelection.front() != row) {
      DeselectAll();
      Select(row, true);
    }
  }
  if (old != index) {
    InvalidateRow(old);
    InvalidateRow(index);
  }
}

// Passing the last result back in walks the selection from top to bottom, whatever the order of
// selecting. With rows 2 and 5 selected, null gives 2, a search from 3 gives 5, and one from 6
// gives null.
BRow* BColumnListView::CurrentSelection(BRow* lastSelected)
{
  Settle();
  if (fSelection.empty())
    return nullptr;
  int32 start = 0;
  if (lastSelected) {
    // IndexOf gives -1 for a row that is not in this list. start is then 0, and the walk ends
    // instead of beginning again at the top.
    start = IndexOf(lastSelected) + 1;
    if (start == 0)
      return nullptr;
  }
  if (fSelection.size() == 1) {
    BRow* only = fSelection.front();
    return (start == 0 || IndexOf(only) >= start) ? only : nullptr;
  }
  for (size_t i = size_t(start); i < fRows.size(); ++i)
    if (fRows[i]->fSelected)
      return fRows[i];
  return nullptr;
}

void BColumnListView::AddToSelection(BRow* row)
{
  if (IndexOf(row) < 0 || row->fSelected)
    return;
  if (fSelectionMode == B_SINGLE_SELECTION_LIST)
    DeselectAll();
  Select(row, true);
}

void BColumnListView::Deselect(BRow* row)
{
  if (IndexOf(row) >= 0)
    Select(row, false);
}

void BColumnListView::DeselectAll()
{
  // Taking the whole vector at once avoids the search and erase that Select would do for each row.
  std::vector<BRow*> selection;
  selection.swap(fSelection);
  for (BRow* row : selection) {
    row->fSelected = false;
    InvalidateRow(IndexOf(row));
  }
}

void BColumnListView::Select(BRow* row, bool selected)
{
  if (row->fSelected == selected)
    return;
  // The flag and fSelection change together. The early return above keeps a row from entering the
  // vector twice and ensures that a row to be erased is found in it.
  row->fSelected = selected;
  if (selected)
    fSelection.push_back(row);
  else
    fSelection.erase(std::find(fSelection.begin(), fSelection.end(), row));
  InvalidateRow(IndexOf(row));
}

void BColumnListView::SetSelectionMode(list_view_type type)
{
  if (type == fSelectionMode)
    return;
  fSelectionMode = type;
  if (type == B_SINGLE_SELECTION_LIST && fSelection.size() > 1) {
    // The row to keep has to be picked before DeselectAll empties the selection: the focus row if
    // it is selected, otherwise the topmost selected row.
    BRow* keep = (fFocusRow && fFocusRow->fSelected) ? fFocusRow : CurrentSelection();
    DeselectAll();
    Select(keep, true);
  }
}

void BColumnListView::ScrollTo(const BRow* row)
{
  const int32 index = IndexOf(row);
  if (index < 0)
    return;
  const float top = float(index) * fRowHeight;
  const float bottom = top + fRowHeight;
  const float visible = DataRect().Height() + 1;
  // A row already in view leaves the offset as it is. With rows 20 high, 90 visible and offset 0,
  // row 7 spans 140 to 160: y becomes 160 - 90 = 70, which SetScroll rounds up to 80, and the row
  // is shown whole.
  float y = fScrollY;
  if (top < y)
    y = top;
  else if (bottom > y + visible)
    y = bottom - visible;
  SetScroll(fScrollX, y);
}

// --- Sorting ---------------------------------------------------------------------------------

void BColumnListView::SetSortingEnabled(bool enabled)
{
  if (enabled == fSortingEnabled)
    return;
  Settle();
  fSortingEnabled = enabled;
  SortAll();
}

void BColumnListView::SetSortColumn(BColumn* column, bool add, bool ascending)
{
  if (!column || column->fList != this)
    return;
  // Pending rows have to be merged before the keys change, because the merge relies on fRows being
  // sorted by the keys it compares with.
  Settle();
  // With add, a column that is already a key loses its old rank and comes back as the lowest one,
  // so it cannot stand there twice.
  if (!add)
    fSortKeys.clear();
  else
    std::erase_if(fSortKeys, [column](const SortKey& key) { return key.column == column; });
  fSortKeys.push_back({column, ascending});
  SortAll();
}

void BColumnListView::ClearSortColumns()
{
  // Without keys all rows compare equal and Settle would append the pending ones at the end;
  // merging first puts them in their sorted places. The rows then keep that order.
  Settle();
  fSortKeys.clear();
}

void BColumnListView::TitleClicked(BColumn* column)
{
  if (!fSortingEnabled || !column)
    return;
  // A click on the column that is the first key turns its direction; any other column starts
  // ascending. Either way the remaining keys are dropped.
  const bool reverse = !fSortKeys.empty() && fSortKeys.front().column == column;
  const bool ascending = reverse ? !fSortKeys.front().ascending : true;
  SetSortColumn(column, false, ascending);
}

// --- Look ------------------------------------------------------------------------------------

void BColumnListView::SetFont(const BFont* font, uint32 properties)
{
  BView::SetFont(font, properties);
  BView::GetFont(&fFont);
  ++fFontStamp;
  UpdateMetrics();
  // The offset is a multiple of the old row height and has to be fitted to the new one: 40 with
  // rows 20 high becomes 48 with rows 24 high, if the list is long enough.
  SetScroll(fScrollX, fScrollY);
  InvalidateData();
}

void BColumnListView::UpdateMetrics()
{
  fFont.GetHeight(&fFontHeight);
  // Rounding up gives whole pixels: 11.2 + 2.9 = 14.1 becomes 15, so rows are 15 + 8 = 23 high and
  // titles 15 + 10 = 25.
  const float text = std::ceil(fFontHeight.ascent + fFontHeight.descent);
  fRowHeight = text + 2 * kRowPadding;
  fTitleHeight = text + 2 * kTitlePadding;
  for (BRow* row : fRows)
    row->fHeight = fRowHeight;
  for (BRow* row : fPending)
    row->fHeight = fRowHeight;
}

void BColumnListView::ShowScrollBar(bool show)
{
  if (show == fShowScrollBars)
    return;
  fShowScrollBars = show;
  SetScroll(fScrollX, fScrollY);
  InvalidateData();
}

void BColumnListView::SetSelectionColor(rgb_color color)
{
  SetColor(B_COLOR_SELECTION, color);
  if (!fSelection.empty())
    InvalidateData();
}

void BColumnListView::SetBackgroundColor(rgb_color color)
{
  // The sales screen sets the colour with every change of a sale; the same colour again
  // changes no pixel.
  if (color == fColors[B_COLOR_BACKGROUND])
    return;
  SetColor(B_COLOR_BACKGROUND, color);
  InvalidateData();
}

void BColumnListView::SetColor(ColumnListViewColor index, rgb_color color)
{
  if (index >= 0 && index < B_COLOR_TOTAL)
    fColors[size_t(index)] = color;
}

rgb_color BColumnListView::Color(ColumnListViewColor index) const
{
  if (index < 0 || index >= B_COLOR_TOTAL)
    return make_color(0, 0, 0);
  return fColors[size_t(index)];
}

// --- Invocation ------------------------------------------------------------------------------

void BColumnListView::SetInvocationMessage(BMessage* message)
{
  SetMessage(message);
}

void BColumnListView::InvokeRows()
{
  if (!Message())
    return;
  if (HasTarget())
    Invoke();
  else if (BWindow* window = Window())
    BMessenger(window, window).SendMessage(Message());
}

// --- Input -----------------------------------------------------------------------------------

void BColumnListView::MessageReceived(BMessage* message)
{
  if (message->what == B_MOUSE_WHEEL_CHANGED) {
    Settle();
    SetScroll(fScrollX, fScrollY + float(wheel_scroll_rows(message)) * fRowHeight);
    return;
  }
  BView::MessageReceived(message);
}

void BColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
  if (!bytes || numBytes < 1)
    return;
  Settle();
  const int32 count = int32(fRows.size());
  switch (uint8(bytes[0])) {
    case B_UP_ARROW:
    case B_DOWN_ARROW: {
      if (count == 0)
        return;
      const bool down = uint8(bytes[0]) == B_DOWN_ARROW;
      int32 index;
      // Clamping holds the focus at either end: down on the last of 10 rows gives clamp(10, 0, 9)
      // = 9.
      if (fFocusIndex < 0)
        index = down ? 0 : count - 1;
      else
        index = std::clamp(fFocusIndex + (down ? 1 : -1), 0, count - 1);
      SetFocusIndex(index, true);
      ScrollTo(fFocusRow);
      return;
    }
    case B_PAGE_UP:
    case B_PAGE_DOWN: {
      // The view moves a page of whole rows; the focus row and the selection stay where they
      // are, as the wheel leaves them, so paging through a long list to look changes nothing.
      // The arrow keys bring the focus row back into view.
      const bool down = uint8(bytes[0]) == B_PAGE_DOWN;
      const int32 page = RowsPerPage();
      SetScroll(fScrollX, fScrollY + float(down ? page : -page) * fRowHeight);
      return;
    }
    case B_LEFT_ARROW:
    case B_RIGHT_ARROW: {
      // A step is an eighth of the visible width, but at least 16: a width of 400 gives 50, while
      // 100 gives 12 and is raised to 16.
      const float step = std::max(16.0f, std::floor((DataRect().Width() + 1) / 8));
      SetScroll(fScrollX + (uint8(bytes[0]) == B_RIGHT_ARROW ? step : -step), fScrollY);
      return;
    }
    case B_SPACE:
      if (fFocusRow) {
        if (fFocusRow->fSelected)
          Select(fFocusRow, false);
        else
          AddToSelection(fFocusRow);
      }
      return;
    case B_ENTER:
      InvokeRows();
      return;
    default:
      // The window's filters have seen the key already; nothing above the list wants it.
      return;
  }
}

void BColumnListView::MouseDown(BPoint where)
{
  if (!IsFocus())
    MakeFocus(true);
  // RowIndexAt looks only at fRows, so pending rows must be in place before a click is matched to
  // a row.
  Settle();
  if (BColumn* column = ColumnAtTitle(where)) {
    TitleClicked(column);
    return;
  }
  const BRect vertical = VerticalScrollBarRect();
  if (vertical.IsValid() && vertical.Contains(where)) {
    const float page = float(RowsPerPage()) * fRowHeight;
    // A click beside the thumb scrolls a page towards the click; one on the thumb scrolls nothing
    // but is still used up.
    if (where.y < VerticalThumbRect().top)
      SetScroll(fScrollX, fScrollY - page);
    else if (where.y > VerticalThumbRect().bottom)
      SetScroll(fScrollX, fScrollY + page);
    return;
  }
  const BRect horizontal = HorizontalScrollBarRect();
  if (horizontal.IsValid() && horizontal.Contains(where)) {
    const float page = DataRect().Width() + 1;
    const float middle = horizontal.left + (horizontal.Width() + 1) / 2;
    SetScroll(fScrollX + (where.x < middle ? -page : page), fScrollY);
    return;
  }
  const int32 index = RowIndexAt(where);
  if (index < 0)
    return;
  SetFocusIndex(index, true);
  // Without a window or a current message the click counts as a single one. A double click selects
  // the row again and then invokes.
  int32 clicks = 1;
  if (BWindow* window = Window())
    if (BMessage* message = window->CurrentMessage())
      message->FindInt32("clicks", &clicks);
  if (clicks >= 2)
    InvokeRows();
}

void BColumnListView::MakeFocus(bool focus)
{
  BView::MakeFocus(focus);
  // The frame of the focus row has another colour while the list has the keyboard focus, so only
  // this line needs redrawing.
  InvalidateRow(fFocusIndex);
}

void BColumnListView::FrameResized(float, float)
{
  SetScroll(fScrollX, fScrollY);
  InvalidateData();
}
