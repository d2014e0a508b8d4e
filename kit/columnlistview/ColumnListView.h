// BColumnListView: a table with column titles, one line per row, a focus row and sorting.

#pragma once

#include <array>
#include <memory>
#include <vector>

#include "kit/app/Invoker.h"
#include "kit/columnlistview/Column.h"
#include "kit/columnlistview/Field.h"
#include "kit/columnlistview/Row.h"
#include "kit/interface/Font.h"
#include "kit/interface/ListView.h"  // list_view_type
#include "kit/interface/View.h"

enum ColumnListViewColor {
  B_COLOR_BACKGROUND = 0,
  B_COLOR_TEXT = 1,
  B_COLOR_ROW_DIVIDER = 2,
  B_COLOR_SELECTION = 3,
  B_COLOR_SELECTION_TEXT = 4,
  B_COLOR_NON_FOCUS_SELECTION = 5,
  B_COLOR_EDIT_BACKGROUND = 6,
  B_COLOR_EDIT_TEXT = 7,
  B_COLOR_HEADER_BACKGROUND = 8,
  B_COLOR_HEADER_TEXT = 9,
  B_COLOR_SEPARATOR_LINE = 10,
  B_COLOR_SEPARATOR_BORDER = 11,
  B_COLOR_TOTAL = 12,
};

// A table: a title bar with one title per column, then one line per row, the focus row marked
// and selected rows in the selection colour.
//
// Rows all have the same height, taken from the list's font. The list owns its columns and the
// rows added to it (RemoveRow hands a row back to the caller; deleting a row that is still in
// the list takes it out first). With sorting enabled and a sort
// column set, rows stay in sort order: AddRow places a row after the rows that sort equal to it.
// Rows added in a burst are kept aside and merged in one pass the next time the order is looked
// at, so loading many rows stays O(n log n).
//
// When the focus row is removed the focus moves to the row that then stands at its index, or
// to the new last row when it was the last one; the selection is left alone.
//
// Scrolling up and down goes by whole rows: the top row shown always starts right under the
// titles.
//
// Keys: up and down move the focus row and select it (without a focus row, down takes the first
// row and up the last); page up and down scroll by a page and move the focus row with it;
// left and right scroll sideways when the columns are wider than the list; space toggles the
// selection of the focus row; Enter invokes. Other keys are not passed on.
//
// Invocation (a double click on a row, or Enter) sends a copy of the invocation message to the
// target, which is the list's window while no target is set.
//
// The list always has B_WILL_DRAW and B_FRAME_EVENTS, whatever flags it is given, and paints
// every pixel of itself (its view colour is transparent).
class BColumnListView : public BView, public BInvoker {
public:
  BColumnListView(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
                  border_style border = B_NO_BORDER, bool showHorizontalScrollbar = true);
  ~BColumnListView() override;

  // --- Columns ---
  // Takes ownership; the column shows the fields with this logical index. Columns stand left
  // to right in the order added.
  void AddColumn(BColumn* column, int32 logicalFieldIndex);
  int32 CountColumns() const { return int32(fColumns.size()); }
  BColumn* ColumnAt(int32 index) const;

  // --- Rows ---
  void AddRow(BRow* row);
  // Takes the row out; the caller owns it afterwards.
  void RemoveRow(BRow* row);
  // Redraws the cells whose fields changed since the row was added or last updated (all of a
  // field kind that cannot tell) and, with sorting on, moves the row to its sorted place.
  void UpdateRow(BRow* row);
  // Removes and deletes every row.
  void Clear();
  BRow* RowAt(int32 index);
  int32 CountRows() const { return int32(fRows.size() + fPending.size()); }
  int32 IndexOf(const BRow* row);

  // --- Focus and selection ---
  BRow* FocusRow() const { return fFocusRow; }
  // With select, the row also becomes the only selected row. Null clears the focus row.
  void SetFocusRow(BRow* row, bool select = false);
  void SetFocusRow(int32 index, bool select = false);
  // The first selected row after lastSelected (from the top when null), or null.
  BRow* CurrentSelection(BRow* lastSelected = nullptr);
  // In single selection mode the row replaces the selection.
  void AddToSelection(BRow* row);
  void Deselect(BRow* row);
  void DeselectAll();
  void SetSelectionMode(list_view_type type);
  list_view_type SelectionMode() const { return fSelectionMode; }

  using BView::ScrollTo;
  // Scrolls just enough for the whole row to be shown.
  void ScrollTo(const BRow* row);

  // --- Sorting ---
  void SetSortingEnabled(bool enabled);
  bool SortingEnabled() const { return fSortingEnabled; }
  // add false: column becomes the only sort key; add true: an additional, lower key.
  void SetSortColumn(BColumn* column, bool add, bool ascending);
  void ClearSortColumns();

  // --- Look ---
  // Applies to rows and titles; row heights follow.
  void SetFont(const BFont* font, uint32 properties = B_FONT_ALL) override;
  // False hides both scroll bars.
  void ShowScrollBar(bool show);
  void SetSelectionColor(rgb_color color);
  // Sets the background slot and redraws when it changed.
  void SetBackgroundColor(rgb_color color);
  // Sets a colour slot without redrawing.
  void SetColor(ColumnListViewColor index, rgb_color color);
  rgb_color Color(ColumnListViewColor index) const;

  // --- Invocation ---
  // Takes ownership of the message.
  void SetInvocationMessage(BMessage* message);
  BMessage* InvocationMessage() const { return Message(); }

  // --- Hooks ---
  void Draw(BRect updateRect) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MouseDown(BPoint where) override;
  // The wheel scrolls by whole rows, three a notch; focus row and selection stay.
  void MessageReceived(BMessage* message) override;
  void MakeFocus(bool focus = true) override;
  void FrameResized(float newWidth, float newHeight) override;

  // --- kit internals, for the columns ---
  const BFont& ListFont() const { return fFont; }
  const font_height& ListFontHeight() const { return fFontHeight; }
  // Changes whenever the font does, so cached text widths can be checked.
  uint32 FontStamp() const { return fFontStamp; }
  float RowHeight() const { return fRowHeight; }
  float TitleHeight() const { return fTitleHeight; }
  // Where the rows are drawn, in view coordinates.
  BRect DataRect() const;
  BRect TitleRect() const;
  BRect RowRect(int32 index) const;
  float ScrollOffsetY() const { return fScrollY; }
  float ScrollOffsetX() const { return fScrollX; }
  // A count of work: rows added since the list was made (tests check that a screen does not
  // rebuild its table once per message of a burst).
  uint64 RowsAddedCount() const { return fRowsAdded; }

private:
  struct SortKey {
    BColumn* column;
    bool ascending;
  };

  bool Sorted() const { return fSortingEnabled && !fSortKeys.empty(); }
  // Negative, zero or positive as a sorts before, with or after b under the sort keys.
  int CompareRows(const BRow* a, const BRow* b) const;
  bool RowLess(const BRow* a, const BRow* b) const { return CompareRows(a, b) < 0; }
  // Merges rows kept aside by AddRow into their places.
  void Settle();
  void SortAll();
  void RenumberFrom(int32 index);
  // Index of the first row that sorts after row (upper bound).
  int32 SortedPlaceFor(const BRow* row) const;
  void InsertAt(BRow* row, int32 index);
  void EraseAt(int32 index);
  void Select(BRow* row, bool selected);
  void SetFocusIndex(int32 index, bool select);
  void UpdateMetrics();
  BRect InnerRect() const;
  BRect VerticalScrollBarRect() const;
  BRect HorizontalScrollBarRect() const;
  BRect VerticalThumbRect() const;
  bool HorizontalScrollBarShown() const { return fShowScrollBars && fShowHorizontalScrollBar; }
  float ColumnsWidth() const;
  float MaxScrollY() const;
  float MaxScrollX() const;
  void SetScroll(float x, float y);
  int32 RowsPerPage() const;
  int32 RowIndexAt(BPoint where) const;
  BColumn* ColumnAtTitle(BPoint where) const;
  void TitleClicked(BColumn* column);
  void InvokeRows();
  void InvalidateRow(int32 index);
  void InvalidateChangedCells(int32 index);
  void ForgetChanges(BRow* row);
  void InvalidateData();
  void InvalidateScrollBars();
  void DrawTitles(BRect updateRect);
  void DrawRows(BRect updateRect);
  void DrawRow(int32 index, BRect rowRect, BRect updateRect);
  void DrawScrollBars(BRect updateRect);
  void DrawBorder();

  std::vector<std::unique_ptr<BColumn>> fColumns;
  std::vector<BRow*> fRows;     // owned
  std::vector<BRow*> fPending;  // owned; added while sorted, not merged in yet
  std::vector<SortKey> fSortKeys;
  bool fSortingEnabled = false;

  BRow* fFocusRow = nullptr;
  int32 fFocusIndex = -1;  // kept in step with fRows
  std::vector<BRow*> fSelection;
  list_view_type fSelectionMode = B_MULTIPLE_SELECTION_LIST;

  BFont fFont;
  font_height fFontHeight;
  uint32 fFontStamp = 1;
  float fRowHeight = 16;
  float fTitleHeight = 16;
  std::array<rgb_color, B_COLOR_TOTAL> fColors;

  border_style fBorder;
  bool fShowHorizontalScrollBar;
  bool fShowScrollBars = true;
  float fScrollX = 0;
  float fScrollY = 0;
  // The whole list is already waiting to be redrawn; further invalidation is pointless.
  bool fAllInvalid = false;
  uint64 fRowsAdded = 0;
};
