// Draws the key-cap pictures that the sales screen and the product editor show beside their
// keys. Usage: make_keycaps <output directory>. The pictures are committed; this program is
// only needed to draw them again.
//
// Everything is drawn in software onto a float canvas with straight (not premultiplied)
// alpha, so the anti-aliased edges come out the same whatever SDL's blitter does, and the
// result is saved as RGBA PNG with a transparent background: the pictures sit on two
// different greens (the sales screen's border colour and the editor's view colour).

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Colour {
  float r, g, b;
};

Colour Rgb(int r, int g, int b)
{
  return {r / 255.0f, g / 255.0f, b / 255.0f};
}

struct Box {
  float x, y, w, h;
};

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontDeleter {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using Font = std::unique_ptr<TTF_Font, FontDeleter>;

// Signed distance from (px, py) to the edge of a rounded rectangle: negative inside.
float RoundedBoxDistance(const Box& box, float radius, float px, float py)
{
  const float cx = box.x + box.w / 2;
  const float cy = box.y + box.h / 2;
  const float qx = std::fabs(px - cx) - (box.w / 2 - radius);
  const float qy = std::fabs(py - cy) - (box.h / 2 - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  const float inside = std::min(std::max(qx, qy), 0.0f);
  return outside + inside - radius;
}

class Canvas {
public:
  Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height)
  {
  }

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Composites colour with the given coverage (0..1) over the pixel.
  void Blend(int x, int y, Colour c, float coverage)
  {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0)
      return;
    Pixel& d = pixels_[static_cast<size_t>(y) * width_ + x];
    const float a = std::min(coverage, 1.0f);
    const float outA = a + d.a * (1 - a);
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
  }

  // Fills a rounded box. `softness` widens the anti-aliased edge (a blur for shadows);
  // `top` and `bottom` give a vertical gradient.
  void FillRoundedBox(const Box& box, float radius, Colour top, Colour bottom, float opacity,
                      float softness = 1.0f)
  {
    for (int y = 0; y < height_; ++y) {
      const float t = std::clamp((y + 0.5f - box.y) / box.h, 0.0f, 1.0f);
      const Colour c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                     top.b + (bottom.b - top.b) * t};
      for (int x = 0; x < width_; ++x) {
        const float d = RoundedBoxDistance(box, radius, x + 0.5f, y + 0.5f);
        const float coverage = std::clamp(0.5f - d / softness, 0.0f, 1.0f);
        Blend(x, y, c, coverage * opacity);
      }
    }
  }

  Surface ToSurface() const
  {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s)
      return s;
    auto* row = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < height_; ++y, row += s->pitch) {
      for (int x = 0; x < width_; ++x) {
        const Pixel& p = pixels_[static_cast<size_t>(y) * width_ + x];
        Uint8* out = row + x * 4;
        // Fully transparent pixels are stored as transparent black so the files stay
        // byte-stable however the edge colours came out.
        if (ToByte(p.a) == 0) {
          out[0] = out[1] = out[2] = out[3] = 0;
          continue;
        }
        out[0] = ToByte(p.r);
        out[1] = ToByte(p.g);
        out[2] = ToByte(p.b);
        out[3] = ToByte(p.a);
      }
    }
    return s;
  }

private:
  struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
  };

  static Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

  int width_;
  int height_;
  std::vector<Pixel> pixels_;
};

// A line of text rendered to coverage, with the box its ink covers, so that legends are
// centred by what is drawn rather than by the font's ascent and descent (an arrow sits far
// above the baseline box's middle).
class TextInk {
public:
  TextInk(TTF_Font* font, const std::string& text)
  {
    SDL_Color white{255, 255, 255, 255};
    Surface rendered(TTF_RenderUTF8_Blended(font, text.c_str(), white));
    if (!rendered)
      return;
    Surface rgba(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba)
      return;
    width_ = rgba->w;
    height_ = rgba->h;
    alpha_.resize(static_cast<size_t>(width_) * height_);
    int left = width_, right = -1, top = height_, bottom = -1;
    const auto* row = static_cast<const Uint8*>(rgba->pixels);
    for (int y = 0; y < height_; ++y, row += rgba->pitch) {
      for (int x = 0; x < width_; ++x) {
        const Uint8 a = row[x * 4 + 3];
        alpha_[static_cast<size_t>(y) * width_ + x] = a / 255.0f;
        if (a > 0) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    if (right >= 0)
      ink_ = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left + 1),
              static_cast<float>(bottom - top + 1)};
  }

  bool Empty() const { return ink_.w <= 0; }
  float InkWidth() const { return ink_.w; }

  // Draws the text so that the middle of its ink lands on (cx, cy), snapped to whole
  // pixels to keep the glyphs as sharp as the font rendered them.
  void DrawCentred(Canvas& canvas, float cx, float cy, Colour colour) const
  {
    const int ox = static_cast<int>(std::lround(cx - ink_.w / 2 - ink_.x));
    const int oy = static_cast<int>(std::lround(cy - ink_.h / 2 - ink_.y));
    DrawAt(canvas, ox, oy, colour);
  }

  // Draws the text with the left edge of its ink at x and its ink centred on cy.
  void DrawLeft(Canvas& canvas, float x, float cy, Colour colour) const
  {
    const int ox = static_cast<int>(std::lround(x - ink_.x));
    const int oy = static_cast<int>(std::lround(cy - ink_.h / 2 - ink_.y));
    DrawAt(canvas, ox, oy, colour);
  }

private:
  void DrawAt(Canvas& canvas, int ox, int oy, Colour colour) const
  {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        canvas.Blend(ox + x, oy + y, colour, alpha_[static_cast<size_t>(y) * width_ + x]);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<float> alpha_;
  Box ink_{0, 0, 0, 0};
};

std::string FindFontFile(const char* pattern)
{
  std::string file;
  if (!FcInit())
    return file;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat)
    return file;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return file;
}

// The look shared by every key: a dark outline, a slightly darker skirt and a light top
// face with a soft shadow below it.
struct KeyStyle {
  float height;
  float radius;
};

struct Run {
  std::string text;
  float size;
};

const Colour kShadow = Rgb(0, 0, 0);
const Colour kOutline = Rgb(78, 82, 86);
const Colour kSkirtTop = Rgb(214, 217, 220);
const Colour kSkirtBottom = Rgb(176, 180, 184);
const Colour kFaceTop = Rgb(253, 253, 253);
const Colour kFaceBottom = Rgb(232, 234, 237);
const Colour kLegend = Rgb(32, 34, 36);
const Colour kCaption = Rgb(12, 14, 12);

constexpr float kMargin = 1;       // room for the anti-aliased outline
constexpr float kShadowDrop = 3;   // how far the shadow lies below the key
constexpr float kShadowRoom = 4;   // extra height below the key for the shadow and its blur

// Draws a key whose body occupies `body` and returns the box of its top face, where the
// legend goes.
Box DrawKey(Canvas& canvas, const Box& body, float radius)
{
  Box shadow{body.x + 0.5f, body.y + kShadowDrop, body.w - 1, body.h};
  canvas.FillRoundedBox(shadow, radius, kShadow, kShadow, 0.45f, 2.5f);
  canvas.FillRoundedBox(body, radius, kOutline, kOutline, 1);
  Box skirt{body.x + 1.5f, body.y + 1.5f, body.w - 3, body.h - 3};
  canvas.FillRoundedBox(skirt, radius - 1.5f, kSkirtTop, kSkirtBottom, 1);
  const float side = std::max(3.0f, body.h * 0.07f);
  Box face{body.x + side, body.y + 2.5f, body.w - 2 * side, body.h - 2.5f - side * 2.2f};
  canvas.FillRoundedBox(face, std::max(2.0f, radius - side), kFaceTop, kFaceBottom, 1);
  return face;
}

Box BodyBox(float width, float height)
{
  return {kMargin, kMargin, width, height};
}

int ImageWidth(float keyWidth)
{
  return static_cast<int>(std::ceil(keyWidth + 2 * kMargin));
}

int ImageHeight(float keyHeight)
{
  return static_cast<int>(std::ceil(keyHeight + kMargin + kShadowRoom));
}

bool Save(const Canvas& canvas, const std::filesystem::path& file)
{
  Surface s = canvas.ToSurface();
  if (!s || IMG_SavePNG(s.get(), file.c_str()) != 0) {
    std::fprintf(stderr, "make_keycaps: cannot write %s: %s\n", file.c_str(), SDL_GetError());
    return false;
  }
  std::printf("%s %dx%d\n", file.c_str(), canvas.Width(), canvas.Height());
  return true;
}

class KeycapPainter {
public:
  explicit KeycapPainter(std::string fontFile) : fontFile_(std::move(fontFile)) {}

  // A key whose legend is one or more runs of text side by side, each at its own size (an
  // arrow glyph drawn at the size of the word beside it comes out too small to read), each
  // centred on the face's middle line. A width of 0 makes the key as wide as its legend
  // needs, but never narrower than it is high.
  bool Key(const std::filesystem::path& file, const std::vector<Run>& legend, const KeyStyle& style,
           float width = 0)
  {
    std::vector<TextInk> inks;
    float legendWidth = 0;
    const float gap = std::round(style.height * 0.12f);
    for (const Run& run : legend) {
      Font font = Open(run.size);
      if (!font)
        return false;
      inks.emplace_back(font.get(), run.text);
      if (inks.back().Empty()) {
        std::fprintf(stderr, "make_keycaps: the font draws nothing for \"%s\"\n", run.text.c_str());
        return false;
      }
      legendWidth += inks.back().InkWidth() + (inks.size() > 1 ? gap : 0);
    }
    if (width <= 0)
      width = std::max(style.height, std::ceil(legendWidth + style.height * 0.6f));
    Canvas canvas(ImageWidth(width), ImageHeight(style.height));
    const Box face = DrawKey(canvas, BodyBox(width, style.height), style.radius);
    float x = std::round(face.x + (face.w - legendWidth) / 2);
    for (const TextInk& ink : inks) {
      ink.DrawLeft(canvas, x, face.y + face.h / 2, kLegend);
      x += ink.InkWidth() + gap;
    }
    return Save(canvas, file);
  }

  // A key with a caption beside it, for keys whose legend alone does not say what they do.
  bool KeyWithCaption(const std::filesystem::path& file, const std::string& legend, float fontSize,
                      const std::string& caption, float captionSize, const KeyStyle& style,
                      float keyWidth)
  {
    Font font = Open(fontSize);
    Font captionFont = Open(captionSize);
    if (!font || !captionFont)
      return false;
    TextInk ink(font.get(), legend);
    TextInk captionInk(captionFont.get(), caption);
    if (ink.Empty() || captionInk.Empty())
      return false;
    const float gap = std::round(style.height * 0.18f);
    const float total = keyWidth + gap + captionInk.InkWidth() + 1;
    Canvas canvas(ImageWidth(total), ImageHeight(style.height));
    const Box body = BodyBox(keyWidth, style.height);
    const Box face = DrawKey(canvas, body, style.radius);
    ink.DrawCentred(canvas, face.x + face.w / 2, face.y + face.h / 2, kLegend);
    captionInk.DrawLeft(canvas, body.x + keyWidth + gap, body.y + body.h / 2, kCaption);
    return Save(canvas, file);
  }

  // Replaces characters the font lacks, so a missing glyph never ships as a box.
  std::string Pick(const std::string& preferred, Uint32 codepoint, const std::string& fallback)
  {
    Font font = Open(20);
    if (font && TTF_GlyphIsProvided32(font.get(), codepoint))
      return preferred;
    std::fprintf(stderr, "make_keycaps: U+%04X missing from %s, using \"%s\"\n", codepoint,
                 fontFile_.c_str(), fallback.c_str());
    return fallback;
  }

private:
  Font Open(float size)
  {
    Font font(TTF_OpenFont(fontFile_.c_str(), static_cast<int>(std::lround(size))));
    if (!font)
      std::fprintf(stderr, "make_keycaps: cannot open %s: %s\n", fontFile_.c_str(), TTF_GetError());
    return font;
  }

  std::string fontFile_;
};

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_keycaps <output directory>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);

  const std::string fontFile = FindFontFile("DejaVu Sans:bold");
  if (fontFile.empty()) {
    std::fprintf(stderr, "make_keycaps: no font found for DejaVu Sans:bold\n");
    return 1;
  }
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "make_keycaps: %s\n", TTF_GetError());
    return 1;
  }
  bool ok = true;
  {
    KeycapPainter painter(fontFile);

    // The sales screen's picture rows are a tenth of the page; on a 1024 x 768 screen the
    // sale page's row is 72.8 pixels high, so the pictures stay below that.
    const KeyStyle sales{64, 9};
    // The editor's seven rows share 500 pixels.
    const KeyStyle editor{51, 8};

    const std::string longLeft = painter.Pick("\u27F5", 0x27F5, "\u2190");
    const std::string tabArrow = painter.Pick("\u21E5", 0x21E5, "\u2192");

    ok &= painter.Key(out / "left.png", {{"\u2190", 38}}, sales, 64);
    ok &= painter.Key(out / "right.png", {{"\u2192", 38}}, sales, 64);
    ok &= painter.Key(out / "esc.png", {{"Esc", 25}}, sales, 84);
    ok &= painter.Key(out / "space.png", {{"Leertaste", 23}}, sales, 300);
    ok &= painter.Key(out / "backspace.png", {{longLeft, 30}, {"R\u00fccktaste", 23}}, sales);
    ok &= painter.Key(out / "tab.png", {{"Tab", 20}, {tabArrow, 30}}, editor, 100);
    ok &= painter.KeyWithCaption(out / "productEntf.png", "F9", 21, "Produkt entfernen", 16,
                                 editor, 56);
  }
  TTF_Quit();
  return ok ? 0 : 1;
}
