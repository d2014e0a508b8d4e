// BTextView: an area of text in one font that the user may select and edit.

#pragma once

#include <string>
#include <vector>

#include "kit/interface/TextFit.h"
#include "kit/interface/TextLayout.h"
#include "kit/interface/View.h"

// An area of text in one font and colour that the user may select and edit. Offsets are byte
// offsets into the UTF-8 text; the user's editing always works on whole characters (typing a
// multi-byte character, backspace, delete and the arrow keys), while the programmatic calls
// (Select, Delete, Insert at an offset) take the offsets as given.
//
// Keys: printable bytes (from the space up, including every byte of a multi-byte character)
// replace the selection; backspace and delete remove the selection or one character; left and
// right move by one character, home and end to the start and end of the line, with Shift
// extending the selection; up and down move between lines. Every key the view does not use —
// and in single-line mode Enter and Tab — is passed on to the parent, so a text control sees
// Enter. A view that is not editable passes on every key except the moving ones when it is
// selectable.
//
// Layout: in multi-line mode the text is broken at '\n' and, with word wrap, at blanks to fit
// the width; in single-line mode it is one line, vertically centred, that scrolls sideways to
// keep the caret in view — or, when told to shrink its text (SetTextFit(TextFit::kShrink)),
// is laid out and drawn whole in the largest size of its font that fits the text rectangle,
// scrolling only once even the smallest size is too wide. The text rectangle keeps the
// distances to the view's edges it had at construction (or that SetInsets gives) when the view
// is resized. The line breaking and the positions of offsets are TextLayout's; this class does
// the editing, selecting, scrolling and drawing.
class BTextView : public BView {
public:
  BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
  BTextView(BRect frame, const char* name, BRect textRect, const BFont* font, const rgb_color* color,
            uint32 resizingMode, uint32 flags);
  ~BTextView() override;

  // --- Text ---
  void SetText(const char* text);
  void SetText(const char* text, int32 length);
  const char* Text() const { return fText.c_str(); }
  int32 TextLength() const { return int32(fText.size()); }
  char ByteAt(int32 offset) const;
  void GetText(int32 offset, int32 length, char* buffer) const;  // buffer gets length + 1 bytes
  // Inserts at the start of the selection; the selection moves with the text behind it, so an
  // empty selection (the caret) ends up after the inserted text.
  void Insert(const char* text);
  void Insert(const char* text, int32 length);
  void Insert(int32 offset, const char* text, int32 length);
  // Deletes the selection, or the bytes from `from` up to (not including) `to`.
  void Delete();
  void Delete(int32 from, int32 to);

  // --- Selection ---
  virtual void Select(int32 from, int32 to);
  void SelectAll();
  void GetSelection(int32* from, int32* to) const;

  // --- Behaviour ---
  void MakeEditable(bool editable = true);
  bool IsEditable() const { return fEditable; }
  void MakeSelectable(bool selectable = true);
  bool IsSelectable() const { return fSelectable; }
  void SetWordWrap(bool wrap);
  bool DoesWordWrap() const { return fWordWrap; }
  void SetSingleLine(bool singleLine);
  bool IsSingleLine() const { return fSingleLine; }
  // Only a single line is shrunk; multi-line text wraps instead.
  void SetTextFit(TextFit fit);
  TextFit Fit() const { return fFit; }
  void SetInsets(float left, float top, float right, float bottom);

  // --- Font and colour ---
  // Sets the text's font (only the given properties) and, when color is given, its colour.
  void SetFontAndColor(const BFont* font, uint32 properties = B_FONT_ALL, const rgb_color* color = nullptr);
  void GetFontAndColor(BFont* font, rgb_color* color) const;
  void SetFont(const BFont* font, uint32 properties = B_FONT_ALL) override;

  // --- Measuring ---
  int32 CountLines() const;
  float LineHeight() const;  // of the view's font: ascent + descent + leading, rounded up
  // The font the text is laid out and drawn in: the view's, or the size a single line that
  // shrinks to fit is set in.
  BFont TextFont() const;
  // Width of the widest line if the text were not wrapped (for sizing a view to its text).
  float NaturalWidth() const;
  // The caret's top point (view coordinates) and the offset nearest to a point.
  BPoint PointAt(int32 offset, float* height = nullptr) const;
  int32 OffsetAt(BPoint point) const;

  // --- Hooks ---
  void Draw(BRect updateRect) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  void MouseDown(BPoint where) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void MouseUp(BPoint where) override;
  void MakeFocus(bool focus = true) override;
  void FrameResized(float newWidth, float newHeight) override;
  void GetPreferredSize(float* width, float* height) override;

protected:
  // Called after every change of the text, by the user or by the program.
  virtual void TextChanged() {}

private:
  void Init(BRect textRect, const BFont* font, const rgb_color* color);
  // The line layout, brought in line with the view's font, size, insets and modes.
  const TextLayout& Layout() const;
  void TextEdited();  // after a change: relayout, scroll, redraw, notify
  void ReplaceSelection(const char* bytes, int32 length);
  void SetCaret(int32 caret, bool extend);
  bool HandleMovementKey(uint8 key, bool extend);
  void ScrollToCaret();

  std::string fText;
  int32 fAnchor = 0;  // the fixed end of the selection
  int32 fCaret = 0;   // the moving end
  bool fEditable = true;
  bool fSelectable = true;
  bool fWordWrap = true;
  bool fSingleLine = false;
  TextFit fFit = TextFit::kClip;
  bool fTracking = false;  // a mouse button went down in the view and is still held
  float fInsetLeft = 0;
  float fInsetTop = 0;
  float fInsetRight = 0;
  float fInsetBottom = 0;
  rgb_color fTextColor = {0, 0, 0, 255};

  TextLayout fLayout{fText};  // reads fText, so it comes after it
};
