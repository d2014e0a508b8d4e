// Tests of reading pictures pixel for pixel, with and without alpha, and of writing PNG files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/interface/Bitmap.h"
#include "kit/translation/PNGWriter.h"
#include "kit/translation/TranslationUtils.h"
#include "tests/support/TempDir.h"

namespace {

// A test picture: every pixel differs, and alpha varies along the rows.
uint32 PixelAt(int x, int y)
{
  // Alpha falls by 8 with each row and starts over after 32: row 0 has 255, row 31 has 7, so no
  // pixel is fully transparent.
  const uint32 alpha = uint32(255 - (y % 32) * 8);
  // Packed as alpha, red, green, blue from the top byte down; the masks keep a large coordinate
  // from spilling into the next channel. Pixel (63, 31) has alpha 7, red 189, green 217 and blue
  // 94, which makes 0x07bdd95e.
  return alpha << 24 | uint32((x * 3) & 0xff) << 16 | uint32((y * 7) & 0xff) << 8 | uint32((x + y) & 0xff);
}

enum class Alpha { Kept, Dropped };

// Row by row from y = 0 without padding, so pixel (x, y) is at index y * width + x.
std::vector<uint32> TestPixels(int width, int height)
{
  std::vector<uint32> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(PixelAt(x, y));
  return pixels;
}

// The test picture as a PNG file; with Alpha::Dropped one without an alpha channel.
bool WriteTestPNG(const std::string& path, int width, int height, Alpha alpha)
{
  // The temporary vector lives until the whole expression is done, so data() stays valid during
  // the call.
  return kit::WritePNG(path.c_str(), TestPixels(width, height).data(), width, height, alpha == Alpha::Kept);
}

// The test picture as an uncompressed 24-bit BMP file (rows bottom up, padded to 4 bytes).
std::string TestBMP(int width, int height)
{
  // Rounds up to a multiple of 4: a row of 9 pixels has 27 bytes and takes 28.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  std::string out;
  // Writes the lowest byte first, as BMP demands, whatever the byte order of the machine.
  auto put = [&out](uint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.push_back(char((value >> (8 * i)) & 0xff));
  };
  out += "BM";
  // The whole file's size: 14 bytes of file header and 40 of info header, then the rows. A 9 by 4
  // picture gives 54 + 28 * 4 = 166.
  put(uint32(54 + rowBytes * height), 4);
  put(0, 4);
  put(54, 4);         // where the pixels start
  put(40, 4);         // the size of the info header
  put(uint32(width), 4);
  // A positive height declares the rows to be bottom up, so the loop below has to begin with the
  // last one.
  put(uint32(height), 4);
  put(1, 2);          // planes
  put(24, 2);         // bits per pixel
  put(0, 4);          // no compression
  put(uint32(rowBytes * height), 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x)
      put(PixelAt(x, y) & 0xffffffu, 3);  // blue, green, red
    out.append(size_t(rowBytes - width * 3), '\0');
  }
  return out;
}

class TranslationUtilsTest : public ::testing::Test {
protected:
  // Google Test builds a new fixture for each test, so no test sees another's files.
  TempDir files;
};

TEST_F(TranslationUtilsTest, ReadsAPNGWithItsAlphaPixelForPixel)
{
  const std::string path = files.File("picture.png");
  ASSERT_TRUE(WriteTestPNG(path, 64, 32, Alpha::Kept));

  std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmapFile(path.c_str()));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 63, 31));
  EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);
  // Mismatches are counted, so a broken decoder gives one failure with a number instead of up to
  // 2048.
  int wrong = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      wrong += bitmap->PixelAt(x, y) != PixelAt(x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(bitmap->PixelAt(63, 31), PixelAt(63, 31));
}

TEST_F(TranslationUtilsTest, APictureWithoutAlphaIsOpaque)
{
  const std::string path = files.File("opaque.png");
  ASSERT_TRUE(WriteTestPNG(path, 5, 7, Alpha::Dropped));
  std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmapFile(path.c_str()));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 4, 6));
  // Row 6 of the test picture has alpha 207, but the file does not carry it, so 255 is expected
  // with the colour unchanged.
  EXPECT_EQ(bitmap->PixelAt(3, 6), 0xff000000u | (PixelAt(3, 6) & 0x00ffffffu));
  EXPECT_TRUE(bitmap->IsOpaque());
}

TEST_F(TranslationUtilsTest, ReadsOtherFormatsByTheirContentNotTheirName)
{
  // A BMP under a .png name: the decoder goes by the file's content.
  const std::string path = files.WriteFile("really-a-bmp.png", TestBMP(9, 4));
  std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmapFile(path.c_str()));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 8, 3));
  // Row 3 is the first one stored in the file; a reader that ignored the bottom-up order would
  // return a pixel of row 0 here.
  EXPECT_EQ(bitmap->PixelAt(8, 3), 0xff000000u | (PixelAt(8, 3) & 0x00ffffffu));
}

TEST_F(TranslationUtilsTest, ABadFileGivesNoBitmap)
{
  const std::string good = files.File("good.png");
  ASSERT_TRUE(WriteTestPNG(good, 64, 64, Alpha::Kept));
  const std::string whole = ReadWholeFile(good);
  // Makes sure that half the file and its first 8 bytes are real cuts.
  ASSERT_GT(whole.size(), 100u);

  // A PNG file starts with an 8-byte signature, so header-only.png looks like a PNG but has no
  // picture data.
  const std::string cases[] = {
    files.File("missing.png"),
    files.WriteFile("garbage.png", "this is not a picture at all"),
    files.WriteFile("empty.png", ""),
    files.WriteFile("truncated.png", whole.substr(0, whole.size() / 2)),
    files.WriteFile("header-only.png", whole.substr(0, 8)),
    files.MakeDir("directory.png"),
    "",
  };
  // The unique_ptr frees a bitmap that comes back against expectation.
  for (const std::string& path : cases)
    EXPECT_EQ(std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmapFile(path.c_str())), nullptr) << path;
  // Tested apart from the table, because a std::string cannot be made from a null pointer.
  EXPECT_EQ(BTranslationUtils::GetBitmapFile(nullptr), nullptr);
}

TEST_F(TranslationUtilsTest, WritingAPNGFailsWhereNoFileCanBeMade)
{
  const std::vector<uint32> pixels = TestPixels(4, 4);
  // The parent directories are not created on the way. The calls below fail for other reasons: a
  // directory already has the name, the width is zero, or the pixels or the path are null.
  EXPECT_FALSE(kit::WritePNG(files.File("missing/dir/picture.png").c_str(), pixels.data(), 4, 4, true));
  EXPECT_FALSE(kit::WritePNG(files.MakeDir("a-directory.png").c_str(), pixels.data(), 4, 4, false));
  EXPECT_FALSE(kit::WritePNG(files.File("nothing.png").c_str(), pixels.data(), 0, 4, true));
  EXPECT_FALSE(kit::WritePNG(files.File("nothing.png").c_str(), nullptr, 4, 4, true));
  EXPECT_FALSE(kit::WritePNG(nullptr, pixels.data(), 4, 4, true));
}

}  // namespace
