// BFont: a face, size and style for drawing text, and its measures.

#pragma once

#include "kit/interface/InterfaceDefs.h"
#include "kit/support/SupportDefs.h"

class BString;

struct font_height {
  float ascent = 0;   // pixels above the baseline
  float descent = 0;  // pixels below the baseline (positive)
  float leading = 0;  // extra space between lines
};

enum : uint16 {
  B_ITALIC_FACE = 0x0001,
  B_UNDERSCORE_FACE = 0x0002,
  B_NEGATIVE_FACE = 0x0004,
  B_OUTLINED_FACE = 0x0008,
  B_STRIKEOUT_FACE = 0x0010,
  B_BOLD_FACE = 0x0020,
  B_REGULAR_FACE = 0x0040,
};

// Which properties BView::SetFont takes over from the font it is given.
enum : uint32 {
  B_FONT_FAMILY_AND_STYLE = 0x00000001,
  B_FONT_SIZE = 0x00000002,
  B_FONT_SHEAR = 0x00000004,
  B_FONT_ROTATION = 0x00000008,
  B_FONT_SPACING = 0x00000010,
  B_FONT_ENCODING = 0x00000020,
  B_FONT_FACE = 0x00000040,
  B_FONT_FLAGS = 0x00000080,
  B_FONT_FALSE_BOLD_WIDTH = 0x00000100,
  B_FONT_ALL = 0x000001FF,
};

constexpr int32 B_FONT_FAMILY_LENGTH = 63;
constexpr int32 B_FONT_STYLE_LENGTH = 63;

// The default family: the condensed cut of DejaVu Sans. The screens give their texts fixed
// point sizes for fixed cells ("Computer ausschalten" at 90 points in a 984-pixel menu on a
// 1024 x 768 screen); the regular cut is too wide for them, the condensed one fits. Where it is
// not installed, fontconfig gives the regular cut.
inline constexpr const char* kDefaultFontFamily = "DejaVu Sans Condensed";

// A font description: family, face and size. A size in points is that many pixels. The
// faces are found through fontconfig (kDefaultFontFamily, its bold face for bold),
// falling back to any sans-serif font; when no font can be found at all, text draws nothing
// and widths are estimated. Measuring is thread-safe.
class BFont {
public:
  BFont();  // the default font: kDefaultFontFamily, regular, 12
  BFont(const BFont* font);
  BFont(const BFont& font) = default;
  BFont& operator=(const BFont& font) = default;

  void SetSize(float size);
  float Size() const { return fSize; }
  void SetFace(uint16 face);
  uint16 Face() const { return fFace; }
  status_t SetFamilyAndStyle(const char* family, const char* style);
  status_t SetFamilyAndFace(const char* family, uint16 face);
  const char* Family() const { return fFamily; }

  float StringWidth(const char* string) const;
  float StringWidth(const char* string, int32 length) const;
  void GetHeight(font_height* height) const;

  // Cuts text to fit width (in pixels), marking the cut with "…". mode is one of the
  // B_TRUNCATE_ values; B_TRUNCATE_SMART and unknown values cut at the end.
  void TruncateString(BString* inOut, uint32 mode, float width) const;

  bool operator==(const BFont& other) const;
  bool operator!=(const BFont& other) const { return !(*this == other); }

  bool IsBold() const { return (fFace & B_BOLD_FACE) != 0; }

private:
  char fFamily[B_FONT_FAMILY_LENGTH + 1];
  float fSize = 12.0f;
  uint16 fFace = B_REGULAR_FACE;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
