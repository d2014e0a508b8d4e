// Breaking a text view's text into lines and finding offsets and points in them.

#include "kit/interface/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Breaks a text into lines, kept as start and end byte offsets, and converts between offsets and
// points. Update only stores the font and room and marks the lines stale; Lines rebuilds them at
// the next request, and the measuring methods reach it through Font, so they see the current font,
// shrunk or not. Offsets move by whole UTF-8 characters, which is why continuation bytes are
// skipped.
bool IsContinuationByte(char c)
{
  return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

}  // namespace

void TextLayout::Update(const BFont& font, const Room& room) const
{
  if (fValid && font == fFont && room == fRoom)
    return;
  fFont = font;
  fRoom = room;
  fValid = false;
}

// Insets wider than the room give 0, which turns wrapping off in Lines.
float TextLayout::AreaWidth() const
{
  return std::max(0.0f, fRoom.width - fRoom.insetLeft - fRoom.insetRight);
}

const BFont& TextLayout::Font() const
{
  Lines();  // brings a shrunk line's font up to date
  return fTextFont;
}

float TextLayout::LineHeight() const
{
  font_height fh;
  Font().GetHeight(&fh);
  return std::ceil(fh.ascent + fh.descent + fh.leading);
}

float TextLayout::WidthOf(int32 from, int32 to) const
{
  if (to <= from)
    return 0;
  return Font().StringWidth(fText.data() + from, to - from);
}

int32 TextLayout::ClampOffset(int32 offset) const
{
  return std::clamp(offset, 0, Length());
}

int32 TextLayout::PreviousCharacter(int32 offset) const
{
  if (offset <= 0)
    return 0;
  // In "aé" the second character fills bytes 1 and 2, so from offset 3 this steps over byte 2 and
  // stops at 1.
  --offset;
  while (offset > 0 && IsContinuationByte(fText[size_t(offset)]))
    --offset;
  return offset;
}

int32 TextLayout::NextCharacter(int32 offset) const
{
  int32 length = Length();
  if (offset >= length)
    return length;
  ++offset;
  while (offset < length && IsContinuationByte(fText[size_t(offset)]))
    ++offset;
  return offset;
}

const std::vector<TextLayout::Line>& TextLayout::Lines() const
{
  if (fValid)
    return fLines;
  // Must be set before anything below measures: WidthOf calls Font, which calls Lines again, and
  // that would recurse without end. For the same reason fTextFont is assigned before the first
  // WidthOf.
  fValid = true;
  fLines.clear();
  const float width = AreaWidth();
  const int32 length = Length();
  fTextFont = fFont;
  if (fRoom.singleLine) {
    if (fRoom.fit == TextFit::kShrink) {
      const float height = fRoom.height - fRoom.insetTop - fRoom.insetBottom;
      fTextFont = FittingFont(fFont, fText.c_str(), width, height);
    }
    fLines.push_back({0, length});
    return fLines;
  }
  const bool wrap = fRoom.wordWrap && width > 0;
  int32 paragraph = 0;
  // Each pass handles the text up to a newline, which belongs to no line. "a\n" gives {0, 1} and
  // {2, 2}, and an empty text gives {0, 0}, so there is at least one line, as OffsetAt needs.
  while (true) {
    int32 paragraphEnd = paragraph;
    while (paragraphEnd < length && fText[size_t(paragraphEnd)] != '\n')
      ++paragraphEnd;
    int32 start = paragraph;
    while (true) {
      if (!wrap || WidthOf(start, paragraphEnd) <= width) {
        fLines.push_back({start, paragraphEnd});
        break;
      }
      // Take whole words (with the blanks after them) while they fit.
      int32 lineEnd = start;
      int32 i = start;
      while (i < paragraphEnd) {
        int32 wordEnd = i;
        while (wordEnd < paragraphEnd && fText[size_t(wordEnd)] != ' ')
          ++wordEnd;
        // The word is measured without the blanks after it, so these may hang over the edge. With
        // characters 1 wide and room for 5, "aaa bb" breaks into {0, 4} and {4, 6}.
        if (WidthOf(start, wordEnd) > width)
          break;
        while (wordEnd < paragraphEnd && fText[size_t(wordEnd)] == ' ')
          ++wordEnd;
        lineEnd = i = wordEnd;
      }
      if (lineEnd == start) {
        // A word wider than the line: break it between characters, at least one per line.
        lineEnd = NextCharacter(start);
        // The character already taken makes start advance even when nothing fits, so the loop
        // ends. With room for 5, "abcdefg" becomes {0, 5} and {5, 7}.
        while (lineEnd < paragraphEnd && WidthOf(start, NextCharacter(lineEnd)) <= width)
          lineEnd = NextCharacter(lineEnd);
      }
      fLines.push_back({start, lineEnd});
      start = lineEnd;
      // Reached when trailing blanks used up the paragraph; stopping here avoids an extra empty
      // line.
      if (start >= paragraphEnd)
        break;
    }
    if (paragraphEnd >= length)
      break;
    paragraph = paragraphEnd + 1;
  }
  return fLines;
}

float TextLayout::NaturalWidth() const
{
  float widest = 0;
  const int32 length = Length();
  int32 start = 0;
  while (start <= length) {
    int32 end = start;
    while (end < length && fText[size_t(end)] != '\n')
      ++end;
    widest = std::max(widest, WidthOf(start, end));
    start = end + 1;
  }
  return std::ceil(widest);
}

// Picks the last line starting at or before offset, so an offset where a line wraps belongs to the
// later line.
int32 TextLayout::LineOf(int32 offset) const
{
  const std::vector<Line>& lines = Lines();
  int32 line = 0;
  for (int32 i = 1; i < int32(lines.size()); ++i)
    if (lines[size_t(i)].start <= offset)
      line = i;
  return line;
}

float TextLayout::LineTop(int32 line) const
{
  const float lineHeight = LineHeight();
  if (fRoom.singleLine) {
    const float area = fRoom.height - fRoom.insetTop - fRoom.insetBottom;
    // A line taller than the area gets a top above the inset, so it overhangs at both ends.
    return std::floor(fRoom.insetTop + (area - lineHeight) / 2);
  }
  return fRoom.insetTop + float(line) * lineHeight;
}

BPoint TextLayout::PointAt(int32 offset, float* height) const
{
  offset = ClampOffset(offset);
  const int32 line = LineOf(offset);
  const Line& l = Lines()[size_t(line)];
  if (height)
    *height = LineHeight();
  return BPoint(fRoom.insetLeft + WidthOf(l.start, std::min(offset, l.end)), LineTop(line));
}

int32 TextLayout::OffsetAt(BPoint point) const
{
  const std::vector<Line>& lines = Lines();
  int32 line = 0;
  if (!fRoom.singleLine) {
    const float lineHeight = LineHeight();
    line = lineHeight > 0 ? int32(std::floor((point.y - fRoom.insetTop) / lineHeight)) : 0;
    // Points above the first line or below the last count as on that line.
    line = std::clamp(line, 0, int32(lines.size()) - 1);
  }
  const Line& l = lines[size_t(line)];
  const float x = point.x - fRoom.insetLeft;
  int32 offset = l.start;
  while (offset < l.end) {
    const int32 next = NextCharacter(offset);
    const float left = WidthOf(l.start, offset);
    const float right = WidthOf(l.start, next);
    // The middle of a character decides: for one spanning 10 to 18, x = 13 gives the offset before
    // it and x = 14 the one after.
    if (x < (left + right) / 2)
      break;
    offset = next;
  }
  return offset;
}
