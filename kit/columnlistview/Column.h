// BColumn: one column of a column list view, its width and how its fields are drawn and compared.

#pragma once

#include <string>

#include "kit/interface/Font.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextFit.h"
#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

class BColumnListView;
class BField;
class BView;

// A column of a column list view: a width within limits, the logical field index whose fields it
// shows, and how those fields are drawn and compared. The list owns its columns.
class BColumn {
public:
  BColumn(float width, float minWidth, float maxWidth, alignment align = B_ALIGN_LEFT);
  virtual ~BColumn();
  BColumn(const BColumn&) = delete;
  BColumn& operator=(const BColumn&) = delete;

  float Width() const { return fWidth; }
  // Kept within the minimum and maximum width.
  void SetWidth(float width);
  float MinWidth() const { return fMinWidth; }
  float MaxWidth() const { return fMaxWidth; }
  alignment Alignment() const { return fAlignment; }
  void SetAlignment(alignment align) { fAlignment = align; }
  bool IsVisible() const { return fVisible; }
  void SetVisible(bool visible);

  // The logical field index the column was added with; -1 before it is added.
  int32 LogicalFieldNum() const { return fLogicalFieldNum; }
  BColumnListView* ListView() const { return fList; }

  // The list sets the colours and the font before calling these; rect is the whole cell.
  virtual void DrawTitle(BRect rect, BView* parent);
  virtual void DrawField(BField* field, BRect rect, BView* parent);
  // Negative, zero or positive as field1 sorts before, with or after field2.
  virtual int CompareFields(BField* field1, BField* field2);
  virtual bool AcceptsField(const BField* field) const;

  // Horizontal space kept free on each side of a cell's text.
  static constexpr float kTextMargin = 5;

private:
  friend class BColumnListView;

  float fWidth;
  float fMinWidth;
  float fMaxWidth;
  alignment fAlignment;
  bool fVisible = true;
  int32 fLogicalFieldNum = -1;
  BColumnListView* fList = nullptr;
};

// A column with a title in the list's title bar.
//
// Texts wider than their cell are cut (each column says how), unless the column is told to
// shrink them (SetTextFit(TextFit::kShrink)): then the title and every field that does not fit
// its cell at the list's font size are drawn whole in the largest size that fits, and cut only
// when they would not fit even at kSmallestFittingSize. Rows keep their height.
class BTitledColumn : public BColumn {
public:
  BTitledColumn(const char* title, float width, float minWidth, float maxWidth, alignment align = B_ALIGN_LEFT);

  const char* Title() const { return fTitle.c_str(); }
  void SetTitle(const char* title);
  void SetTextFit(TextFit fit);
  TextFit Fit() const { return fFit; }

  void DrawTitle(BRect rect, BView* parent) override;

  // The font a text is drawn in within a cell of rect: the list's, or a smaller size of it when
  // the column shrinks texts and this one does not fit.
  BFont CellFont(const char* string, BRect rect) const;

protected:
  // Draws text that already fits into rect, aligned by the column's alignment and centred
  // vertically, in the list's font or in the given one.
  void DrawString(const char* string, float stringWidth, BView* parent, BRect rect);
  void DrawString(const char* string, float stringWidth, const BFont& font, BView* parent, BRect rect);
  // Cuts text to the room a cell of rect leaves for it, in the list's font or the given one.
  std::string FitString(const char* string, uint32 truncation, BRect rect, float* width) const;
  std::string FitString(const char* string, uint32 truncation, BRect rect, float* width, const BFont& font) const;

private:
  void DrawAligned(const char* string, float stringWidth, const font_height& height, BView* parent, BRect rect);

  std::string fTitle;
  TextFit fFit = TextFit::kClip;
};

// Shows a BStringField, cut to the cell by its truncation mode (B_TRUNCATE_END, _BEGINNING,
// _MIDDLE, _SMART; anything else cuts at the end). Compares text without regard to ASCII case.
class BStringColumn : public BTitledColumn {
public:
  BStringColumn(const char* title, float width, float minWidth, float maxWidth, uint32 truncate,
                alignment align = B_ALIGN_LEFT);

  uint32 Truncation() const { return fTruncate; }
  void SetTruncation(uint32 truncate) { fTruncate = truncate; }

  void DrawField(BField* field, BRect rect, BView* parent) override;
  int CompareFields(BField* field1, BField* field2) override;
  bool AcceptsField(const BField* field) const override;

private:
  uint32 fTruncate;
};

// Shows a BIntegerField as a signed decimal; compares by value.
class BIntegerColumn : public BTitledColumn {
public:
  BIntegerColumn(const char* title, float width, float minWidth, float maxWidth, alignment align = B_ALIGN_LEFT);

  void DrawField(BField* field, BRect rect, BView* parent) override;
  int CompareFields(BField* field1, BField* field2) override;
  bool AcceptsField(const BField* field) const override;
};

// Byte-wise comparison after folding ASCII letters to lower case.
int CompareIgnoringCase(const char* a, const char* b);
