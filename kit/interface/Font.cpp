// BFont's faces and sizes, measuring strings and truncating them to a width.

#include "kit/interface/Font.h"

#include <cstring>
#include <string>
#include <vector>

#include "kit/display/FontEngine.h"
#include "kit/support/String.h"

namespace {

// Describes a font by family, face and size, and measures text through kit::fonts. Each
// measurement builds its key afresh from family, boldness and size, so the setters have nothing
// else to refresh, and the other face bits do not affect widths. TruncateString builds on
// StringWidth and cuts only between whole UTF-8 characters. The shared fonts are constructed
// during static initialisation, so static initialisers elsewhere cannot count on them being ready.
const char kEllipsis[] = "\xe2\x80\xa6";

BFont MakeFont(const char* family, uint16 face, float size)
{
  BFont font;
  font.SetFamilyAndFace(family, face);
  font.SetSize(size);
  return font;
}

const BFont kPlain = MakeFont(kDefaultFontFamily, B_REGULAR_FACE, 12);
const BFont kBold = MakeFont(kDefaultFontFamily, B_BOLD_FACE, 12);
const BFont kFixed = MakeFont("DejaVu Sans Mono", B_REGULAR_FACE, 12);

// Byte offsets where UTF-8 characters start, plus the end.
std::vector<size_t> CharacterStarts(const std::string& text)
{
  std::vector<size_t> starts;
  // Bytes of the form 10xxxxxx continue a character and are passed over: "aé" is 61 c3 a9, giving
  // the starts 0 and 1 and the end 3.
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
      starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

}  // namespace

const BFont* be_plain_font = &kPlain;
const BFont* be_bold_font = &kBold;
const BFont* be_fixed_font = &kFixed;

BFont::BFont()
{
  std::strcpy(fFamily, kDefaultFontFamily);
}

BFont::BFont(const BFont* font) : BFont()
{
  if (font)
    *this = *font;
}

void BFont::SetSize(float size)
{
  // Zero, negative and NaN sizes fail the comparison and become 1.
  fSize = size > 0 ? size : 1.0f;
}

void BFont::SetFace(uint16 face)
{
  fFace = face == 0 ? uint16(B_REGULAR_FACE) : face;
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
  if (family && *family) {
    std::strncpy(fFamily, family, B_FONT_FAMILY_LENGTH);
    // strncpy writes no terminator when the name fills the whole length, so it is set here; longer
    // names are cut.
    fFamily[B_FONT_FAMILY_LENGTH] = '\0';
  }
  if (style)
    SetFace(std::strstr(style, "Bold") ? B_BOLD_FACE : B_REGULAR_FACE);
  return B_OK;
}

status_t BFont::SetFamilyAndFace(const char* family, uint16 face)
{
  SetFamilyAndStyle(family, nullptr);
  SetFace(face);
  return B_OK;
}

float BFont::StringWidth(const char* string) const
{
  return string ? kit::fonts::Width(kit::fonts::KeyFor(fFamily, IsBold(), fSize), string) : 0.0f;
}

float BFont::StringWidth(const char* string, int32 length) const
{
  if (!string || length <= 0)
    return 0;
  // Stops at a terminator before length, and never reads past length if there is none.
  const size_t n = strnlen(string, size_t(length));
  return kit::fonts::Width(kit::fonts::KeyFor(fFamily, IsBold(), fSize), std::string_view(string, n));
}

void BFont::GetHeight(font_height* height) const
{
  if (!height)
    return;
  const kit::FontMetrics m = kit::fonts::Metrics(kit::fonts::KeyFor(fFamily, IsBold(), fSize));
  height->ascent = m.ascent;
  height->descent = m.descent;
  height->leading = m.leading;
}

void BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
  if (!inOut)
    return;
  const std::string text = inOut->String();
  if (StringWidth(text.c_str()) <= width)
    return;
  const std::vector<size_t> starts = CharacterStarts(text);
  const int32 count = int32(starts.size()) - 1;
  // The candidate that keeps `keep` characters.
  auto candidate = [&](int32 keep) -> std::string {
    switch (mode) {
      case B_TRUNCATE_BEGINNING:
        return kEllipsis + text.substr(starts[size_t(count - keep)]);
      case B_TRUNCATE_MIDDLE: {
        // An odd character goes to the head: keeping 5 gives a head of 3 and a tail of 2.
        const int32 head = (keep + 1) / 2, tail = keep - head;
        return text.substr(0, starts[size_t(head)]) + kEllipsis + text.substr(starts[size_t(count - tail)]);
      }
      default:
        return text.substr(0, starts[size_t(keep)]) + kEllipsis;
    }
  };
  // Widths grow with the characters kept: the longest fitting candidate by bisection.
  int32 low = 0, high = count - 1;
  // If not even the bare ellipsis fits, the result is empty. Past this check, keeping 0 characters
  // is known to fit, which the bisection takes as its starting point.
  if (StringWidth(candidate(0).c_str()) > width) {
    inOut->SetTo("");
    return;
  }
  while (low < high) {
    // Rounds up so that low = mid makes progress: with low 3 and high 4, mid is 4, while rounding
    // down would give 3 again and loop forever.
    const int32 mid = (low + high + 1) / 2;
    if (StringWidth(candidate(mid).c_str()) <= width)
      low = mid;
    else
      high = mid - 1;
  }
  inOut->SetTo(candidate(low).c_str());
}

bool BFont::operator==(const BFont& other) const
{
  return std::strcmp(fFamily, other.fFamily) == 0 && fSize == other.fSize && fFace == other.fFace;
}
