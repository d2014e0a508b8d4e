// The line layout of a text view's text: where it breaks and where each byte offset stands.

#pragma once

#include <string>
#include <vector>

#include "kit/interface/Font.h"
#include "kit/interface/TextFit.h"
#include "kit/support/Point.h"
#include "kit/support/SupportDefs.h"

// The line layout of a text view's text: where the text breaks into lines for the room it has,
// where each byte offset stands and which offset is nearest to a point. It does no editing,
// selecting or drawing; the view hands it its text, font, room and mode (Update) and asks.
//
// In multi-line mode the text breaks at '\n' and, with word wrap, at blanks to fit the width
// (a word wider than a line between characters); in single-line mode it is one line, centred
// vertically, and with TextFit::kShrink laid out in the largest size of the font at which all of
// it fits. Positions are in the view's coordinates: the text area starts at the insets.
// Lines are computed lazily and kept until something they depend on changes.
class TextLayout {
public:
  struct Line {
    int32 start;
    int32 end;  // excluding a line-ending '\n'
  };

  // What the layout depends on besides the text.
  struct Room {
    float width = 0;   // of the view's bounds
    float height = 0;
    float insetLeft = 0;
    float insetTop = 0;
    float insetRight = 0;
    float insetBottom = 0;
    bool singleLine = false;
    bool wordWrap = true;
    TextFit fit = TextFit::kClip;

    bool operator==(const Room& other) const = default;
  };

  // text is the view's own string; it must outlive the layout.
  explicit TextLayout(const std::string& text) : fText(text) {}

  // Brings the layout in line with the view; lines are recomputed only when something changed.
  void Update(const BFont& font, const Room& room) const;
  // The text changed (the lines must be broken again).
  void TextChanged() const { fValid = false; }

  const std::vector<Line>& Lines() const;
  int32 CountLines() const { return int32(Lines().size()); }
  int32 LineOf(int32 offset) const;
  float LineTop(int32 line) const;
  // The font the text is laid out in (a shrunk single line's smaller size) and its line height:
  // ascent + descent + leading, rounded up.
  const BFont& Font() const;
  float LineHeight() const;
  float WidthOf(int32 from, int32 to) const;
  // Width of the widest line if the text were not wrapped.
  float NaturalWidth() const;
  BPoint PointAt(int32 offset, float* height = nullptr) const;
  int32 OffsetAt(BPoint point) const;
  float AreaWidth() const;

  int32 ClampOffset(int32 offset) const;
  int32 PreviousCharacter(int32 offset) const;
  int32 NextCharacter(int32 offset) const;

private:
  int32 Length() const { return int32(fText.size()); }

  const std::string& fText;
  mutable BFont fFont;      // the view's font
  mutable BFont fTextFont;  // what the text is laid out in
  mutable Room fRoom;
  mutable std::vector<Line> fLines;
  mutable bool fValid = false;
};
