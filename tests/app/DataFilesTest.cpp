// Checks the files shipped beside the program: the key-cap pictures load and fit the layout
// cells they are shown in, and the click sound is a short, soft PCM sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "kit/interface/Bitmap.h"
#include "kit/media/AudioOutput.h"
#include "kit/media/Sound.h"
#include "kit/storage/Entry.h"
#include "kit/translation/TranslationUtils.h"

namespace {

namespace fs = std::filesystem;

fs::path DataDir()
{
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "data";
}

std::vector<char> ReadFile(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Rgba {
  uint8_t r, g, b, a;
  int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

Rgba PixelAt(const BBitmap& bitmap, int x, int y)
{
  const uint32_t argb = bitmap.PixelAt(x, y);
  return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
}

// Whether a PNG file keeps an alpha channel: its header's colour type (grey or colour with
// alpha), or a transparency chunk for the other types.
bool PNGHasAlpha(const std::vector<char>& bytes)
{
  if (bytes.size() < 33 || std::string(bytes.data() + 12, 4) != "IHDR")
    return false;
  const int colourType = static_cast<unsigned char>(bytes[25]);
  if (colourType == 4 || colourType == 6)
    return true;
  return std::search(bytes.begin(), bytes.end(), std::begin("tRNS"), std::begin("tRNS") + 4) != bytes.end();
}

// Limits from where each picture is shown. The sales screen's pages are the screen inset by
// 20 on every side; on 1024 x 768, the smallest screen the till is used on, that is
// 984 x 728. The sale page's picture row is 10 of 100 parts of the height (72.8 px), the
// welcome page's 10 of 90; the row's cells are 15, 60 and 25 (sale page) and 15, 70, 15
// (welcome page) parts of the width. The product editor is 550 x 500 with seven rows of
// equal weight (71.4 px) and two picture cells of half the width.
struct PictureCase {
  const char* file;
  int maxWidth;
  int maxHeight;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
  *os << c.file;
}

constexpr int kSaleRowHeight = 72;
constexpr int kEditorRowHeight = 71;
constexpr int kMinLegibleHeight = 40;

const PictureCase kPictures[] = {
    {"left.png", 984 * 15 / 100, kSaleRowHeight},
    {"right.png", 984 * 15 / 100, kSaleRowHeight},
    {"esc.png", 984 * 15 / 100, kSaleRowHeight},
    {"space.png", 984 * 60 / 100, kSaleRowHeight},
    {"backspace.png", 984 * 25 / 100, kSaleRowHeight},
    // The editor's row must leave room above and below, so its pictures stay smaller.
    {"tab.png", 550 / 2, kEditorRowHeight - 8},
    {"productEntf.png", 550 / 2, kEditorRowHeight - 8},
};

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, DecodesToATransparentKeyCapThatFitsItsCell)
{
  const PictureCase& c = GetParam();
  const fs::path file = DataDir() / "pictures" / c.file;
  std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmapFile(file.c_str()));
  ASSERT_TRUE(picture) << file << " does not decode";
  EXPECT_TRUE(PNGHasAlpha(ReadFile(file))) << "picture has no alpha channel";

  const int width = int(picture->Width());
  const int height = int(picture->Height());
  EXPECT_LE(width, c.maxWidth);
  EXPECT_LE(height, c.maxHeight);
  EXPECT_GE(height, kMinLegibleHeight);

  const BBitmap& s = *picture;
  // The pictures sit on two different greens, so every corner must be see-through.
  for (auto [x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}})
    EXPECT_EQ(PixelAt(s, x, y).a, 0) << "corner " << x << "," << y << " is not transparent";

  // A light key face with a dark legend on it: both must be there in quantity.
  int light = 0, dark = 0, opaque = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = PixelAt(s, x, y);
      if (p.a < 250)
        continue;
      ++opaque;
      if (p.Luma() > 215)
        ++light;
      else if (p.Luma() < 70)
        ++dark;
    }
  }
  // At least one roughly square key; productEntf.png has a caption beside its key.
  const int keyArea = height * height;
  EXPECT_GT(opaque, keyArea / 2) << "picture is mostly empty";
  EXPECT_GT(light, keyArea / 3) << "no light key face";
  EXPECT_GT(dark, 60) << "no legend drawn";
}

INSTANTIATE_TEST_SUITE_P(Shipped, PictureTest, ::testing::ValuesIn(kPictures),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// The little-endian fields of a canonical RIFF/WAVE file, read by hand so that the check
// does not depend on how forgiving a decoder is.
class Wav {
public:
  explicit Wav(std::vector<char> bytes) : bytes_(std::move(bytes)) {}

  std::uint32_t U32(size_t at) const { return U16(at) | (std::uint32_t{U16(at + 2)} << 16); }
  std::uint16_t U16(size_t at) const
  {
    return static_cast<std::uint16_t>(Byte(at) | (Byte(at + 1) << 8));
  }
  std::string Tag(size_t at) const { return at + 4 <= bytes_.size() ? std::string(&bytes_[at], 4) : ""; }
  size_t Size() const { return bytes_.size(); }

  // Finds a chunk after the RIFF header; returns its payload offset or 0.
  size_t Chunk(const std::string& id, std::uint32_t* length) const
  {
    for (size_t at = 12; at + 8 <= bytes_.size();) {
      const std::uint32_t len = U32(at + 4);
      if (Tag(at) == id) {
        *length = len;
        return at + 8;
      }
      at += 8 + len + (len & 1);
    }
    return 0;
  }

private:
  unsigned Byte(size_t at) const { return at < bytes_.size() ? static_cast<unsigned char>(bytes_[at]) : 0; }
  std::vector<char> bytes_;
};

TEST(ClickSoundTest, IsAShortSoftMonoPcmSoundThatEndsInSilence)
{
  const Wav wav(ReadFile(DataDir() / "klack"));
  ASSERT_GE(wav.Size(), 44u);
  ASSERT_EQ(wav.Tag(0), "RIFF");
  ASSERT_EQ(wav.Tag(8), "WAVE");
  EXPECT_EQ(wav.U32(4), wav.Size() - 8) << "RIFF length does not match the file";

  std::uint32_t fmtLength = 0, dataLength = 0;
  const size_t fmt = wav.Chunk("fmt ", &fmtLength);
  const size_t data = wav.Chunk("data", &dataLength);
  ASSERT_NE(fmt, 0u);
  ASSERT_NE(data, 0u);
  ASSERT_GE(fmtLength, 16u);
  EXPECT_EQ(wav.U16(fmt), 1) << "not PCM";
  EXPECT_EQ(wav.U16(fmt + 2), 1) << "not mono";
  EXPECT_EQ(wav.U32(fmt + 4), 44100u);
  EXPECT_EQ(wav.U16(fmt + 14), 16) << "not 16-bit";
  ASSERT_LE(data + dataLength, wav.Size()) << "data chunk runs past the end of the file";

  const size_t samples = dataLength / 2;
  const double ms = samples * 1000.0 / 44100;
  EXPECT_GE(ms, 20);
  EXPECT_LE(ms, 150);

  int peak = 0;
  for (size_t i = 0; i < samples; ++i)
    peak = std::max(peak, std::abs(static_cast<std::int16_t>(wav.U16(data + 2 * i))));
  EXPECT_GT(peak, 32767 / 20) << "too quiet to hear";
  EXPECT_LT(peak, 32767 / 2) << "a click should be soft";

  // The last millisecond must be near silence, or the end of the sound pops.
  for (size_t i = samples - 44; i < samples; ++i)
    EXPECT_LT(std::abs(static_cast<std::int16_t>(wav.U16(data + 2 * i))), 32767 / 100) << "sample " << i;

  // And the mixer it is played through decodes it, to the same length.
  kit::SetAudioOutput(kit::AudioOutput::Nothing);
  entry_ref ref((DataDir() / "klack").c_str());
  BSound* sound = new BSound(&ref);
  EXPECT_EQ(sound->InitCheck(), B_OK);
  EXPECT_NEAR(double(sound->Duration()), ms * 1000, 1000);
  sound->ReleaseRef();
}

TEST(ConfigDirectoryTest, ReadmeNamesEveryAttributeTheTillReads)
{
  const std::vector<char> bytes = ReadFile(DataDir() / "ConfigApp" / "README.txt");
  const std::string text(bytes.begin(), bytes.end());
  ASSERT_FALSE(text.empty()) << "ConfigApp/README.txt is missing";
  EXPECT_NE(text.find("Ladora.cfg"), std::string::npos);
  for (const char* name :
       {"databasePath", "csvExportPath", "welcomeString1", "welcomeString2", "shutdownOnExit", "backupPath"})
    EXPECT_NE(text.find(std::string("user.") + name), std::string::npos) << name;
}

// The build lays out run/ in the build directory, the tests' working directory.
TEST(RunDirectoryTest, HoldsCopiesOfTheShippedFiles)
{
  const fs::path run = fs::current_path() / "run";
  if (!fs::is_directory(run))
    GTEST_SKIP() << "no run directory in " << fs::current_path() << " (target rundir not built)";
  std::vector<fs::path> shipped{"klack"};
  for (const auto& entry : fs::directory_iterator(DataDir() / "pictures"))
    shipped.push_back(fs::path("pictures") / entry.path().filename());
  for (const fs::path& rel : shipped) {
    ASSERT_TRUE(fs::exists(run / rel)) << rel << " missing from " << run;
    EXPECT_EQ(ReadFile(run / rel), ReadFile(DataDir() / rel)) << rel << " differs from data/";
  }
  EXPECT_TRUE(fs::is_directory(run / "ConfigApp"));
}

}  // namespace
