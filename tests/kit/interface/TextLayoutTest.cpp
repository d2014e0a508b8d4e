// Tests of the text layout: line breaks, points and offsets, whole characters and shrinking lines.

#include "kit/interface/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<int32, int32>>;

std::vector<std::pair<int32, int32>> LinesOf(const TextLayout& layout)
{
  Lines lines;
  for (const TextLayout::Line& line : layout.Lines())
    lines.push_back({line.start, line.end});
  return lines;
}

TextLayout::Room RoomOf(float width, bool singleLine, bool wordWrap = true, TextFit fit = TextFit::kClip)
{
  TextLayout::Room room;
  room.width = width;
  room.height = 40;
  room.insetLeft = 3;
  room.insetRight = 2;
  room.singleLine = singleLine;
  room.wordWrap = wordWrap;
  room.fit = fit;
  return room;
}

BFont FontOfSize(float size)
{
  BFont font;
  font.SetSize(size);
  return font;
}

struct BreakCase {
  const char* what;
  std::string text;
  bool singleLine;
  bool wordWrap;
  float wordsPerLine;  // the room, in widths of "abc " in the font
  Lines expected;
};

// Where the text breaks: at '\n', at blanks when it wraps (the blanks stay with the word before),
// between characters for a word wider than a line, never in single-line mode.
TEST(TextLayoutTest, BreaksAtNewlinesAndBlanksToFitTheWidth)
{
  const BFont font = FontOfSize(20);
  const float word = font.StringWidth("abc ");
  const float justAbc = (font.StringWidth("abc") + 1) / word;  // "abc" fits, "abca" does not
  const BreakCase cases[] = {
    {"one line that fits", "abc abc", false, true, 3, {{0, 7}}},
    {"wraps after whole words", "abc abc abc abc", false, true, 2.2f, {{0, 8}, {8, 15}}},
    {"newlines end lines", "abc\nabc\n\nab", false, true, 10, {{0, 3}, {4, 7}, {8, 8}, {9, 11}}},
    {"without wrapping only newlines", "abc abc abc abc\nab", false, false, 1, {{0, 15}, {16, 18}}},
    {"a long word between characters", "abcabcabc", false, true, justAbc, {{0, 3}, {3, 6}, {6, 9}}},
    {"single line never breaks", "abc abc\nabc", true, true, 1, {{0, 11}}},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.what);
    TextLayout layout(c.text);
    layout.Update(font, RoomOf(word * c.wordsPerLine + 5, c.singleLine, c.wordWrap));
    EXPECT_EQ(LinesOf(layout), c.expected);
    EXPECT_EQ(layout.CountLines(), int32(c.expected.size()));
  }
}

// Every character boundary's point leads back to it; lines stack one line height apart from
// the top inset; a changed text is broken again.
TEST(TextLayoutTest, PointsAndOffsetsAgree)
{
  std::string text = "Soll das Produkt bis auf weiters aus der Liste entfernt werden?";
  TextLayout layout(text);
  layout.Update(FontOfSize(20), RoomOf(160, false));
  ASSERT_GE(layout.CountLines(), 3);
  for (int32 offset = 0; offset <= int32(text.size()); offset = layout.NextCharacter(offset)) {
    float height = 0;
    const BPoint point = layout.PointAt(offset, &height);
    EXPECT_EQ(height, layout.LineHeight());
    EXPECT_EQ(point.y, layout.LineTop(layout.LineOf(offset)));
    const int32 line = layout.LineOf(offset);
    const bool lineEnd = offset == layout.Lines()[size_t(line)].end && line + 1 < layout.CountLines();
    if (!lineEnd) {  // the end of a wrapped line is also the start of the next
      EXPECT_EQ(layout.OffsetAt(BPoint(point.x, point.y + height / 2)), offset) << offset;
    }
    if (offset == int32(text.size()))
      break;
  }
  EXPECT_EQ(layout.LineTop(2) - layout.LineTop(1), layout.LineHeight());
  text = "kurz";
  layout.TextChanged();
  EXPECT_EQ(layout.CountLines(), 1);
}

// Offsets move by whole UTF-8 characters and stay within the text.
TEST(TextLayoutTest, CharactersAreWholeUtf8Sequences)
{
  const std::string text = "a\xC3\xBC\xE2\x82\xAC" "b";  // a ü € b
  TextLayout layout(text);
  layout.Update(FontOfSize(12), RoomOf(200, true));
  EXPECT_EQ(layout.NextCharacter(1), 3);
  EXPECT_EQ(layout.NextCharacter(3), 6);
  EXPECT_EQ(layout.PreviousCharacter(6), 3);
  EXPECT_EQ(layout.PreviousCharacter(3), 1);
  EXPECT_EQ(layout.NextCharacter(7), 7);
  EXPECT_EQ(layout.ClampOffset(-4), 0);
  EXPECT_EQ(layout.ClampOffset(99), 7);
}

// A single line that shrinks is laid out in the largest size at which all of it fits its area;
// one that fits, or that clips, keeps the font.
TEST(TextLayoutTest, AShrinkingLineIsLaidOutInTheSizeThatFits)
{
  const std::string text = "Bio-Vollkornbrot mit Sonnenblumenkernen";
  const BFont font = FontOfSize(30);
  TextLayout layout(text);
  layout.Update(font, RoomOf(300, true, true, TextFit::kShrink));
  EXPECT_LT(layout.Font().Size(), 30);
  EXPECT_LE(layout.NaturalWidth(), 300 - 3 - 2);
  EXPECT_LE(layout.PointAt(int32(text.size())).x, 300 - 2);
  layout.Update(font, RoomOf(300, true, true, TextFit::kClip));
  EXPECT_EQ(layout.Font().Size(), 30);
  EXPECT_GT(layout.NaturalWidth(), 300);
  layout.Update(font, RoomOf(2000, true, true, TextFit::kShrink));
  EXPECT_EQ(layout.Font().Size(), 30);
}

}  // namespace
