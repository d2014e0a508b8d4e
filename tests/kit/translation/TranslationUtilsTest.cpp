#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <memory>
#include <string>

#include "kit/interface/Bitmap.h"
#include "kit/translation/TranslationUtils.h"
#include "tests/support/TempDir.h"

namespace {

// A test picture: every pixel differs, and alpha varies along the rows.
uint32 PixelAt(int x, int y)
{
  const uint32 alpha = uint32(255 - (y % 32) * 8);
  return alpha << 24 | uint32((x * 3) & 0xff) << 16 | uint32((y * 7) & 0xff) << 8 | uint32((x + y) & 0xff);
}

enum class Alpha { Kept, Dropped };

// A surface of the test picture; with Alpha::Dropped a 24-bit one without an alpha channel.
std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> TestSurface(int width, int height, Alpha alpha)
{
  SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < width; ++x)
      row[x] = PixelAt(x, y);
  }
  if (alpha == Alpha::Dropped) {
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(argb);
    argb = rgb;
  }
  return {argb, SDL_FreeSurface};
}

class TranslationUtilsTest : public ::testing::Test {
protected:
  TempDir files;
};

TEST_F(TranslationUtilsTest, ReadsAPNGWithItsAlphaPixelForPixel)
{
  const std::string path = files.File("picture.png");
  ASSERT_EQ(IMG_SavePNG(TestSurface(64, 32, Alpha::Kept).get(), path.c_str()), 0);

  std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmapFile(path.c_str()));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 63, 31));
  EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);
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
  ASSERT_EQ(IMG_SavePNG(TestSurface(5, 7, Alpha::Dropped).get(), path.c_str()), 0);
  std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmapFile(path.c_str()));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 4, 6));
  EXPECT_EQ(bitmap->PixelAt(3, 6), 0xff000000u | (PixelAt(3, 6) & 0x00ffffffu));
  EXPECT_TRUE(bitmap->IsOpaque());
}

TEST_F(TranslationUtilsTest, ReadsOtherFormatsByTheirContentNotTheirName)
{
  // A BMP under a .png name: the decoder goes by the file's content.
  const std::string path = files.File("really-a-bmp.png");
  ASSERT_EQ(SDL_SaveBMP(TestSurface(9, 4, Alpha::Dropped).get(), path.c_str()), 0);
  std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmapFile(path.c_str()));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 8, 3));
  EXPECT_EQ(bitmap->PixelAt(8, 3), 0xff000000u | (PixelAt(8, 3) & 0x00ffffffu));
}

TEST_F(TranslationUtilsTest, ABadFileGivesNoBitmap)
{
  const std::string good = files.File("good.png");
  ASSERT_EQ(IMG_SavePNG(TestSurface(64, 64, Alpha::Kept).get(), good.c_str()), 0);
  const std::string whole = ReadWholeFile(good);
  ASSERT_GT(whole.size(), 100u);

  const std::string cases[] = {
    files.File("missing.png"),
    files.WriteFile("garbage.png", "this is not a picture at all"),
    files.WriteFile("empty.png", ""),
    files.WriteFile("truncated.png", whole.substr(0, whole.size() / 2)),
    files.WriteFile("header-only.png", whole.substr(0, 8)),
    files.MakeDir("directory.png"),
    "",
  };
  for (const std::string& path : cases)
    EXPECT_EQ(std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmapFile(path.c_str())), nullptr) << path;
  EXPECT_EQ(BTranslationUtils::GetBitmapFile(nullptr), nullptr);
}

}  // namespace
