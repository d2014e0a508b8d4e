// The README's pictures: the whole till's screens on the headless display, written as PNG files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/Window.h"
#include "tests/support/TempDir.h"
#include "tests/support/WholeTill.h"
#include "ui/MainWindow.h"
#include "ui/Theme.h"

// The pictures of the README: the whole till at 1024 × 768 on the headless display, driven by
// key strokes only. tools/screenshots.sh runs this with LADORA_SCREENSHOT_DIR set to
// docs/screenshots; without it the pictures go to a temporary directory and are only checked.

namespace fs = std::filesystem;
using kit::HeadlessDisplay;

namespace {

constexpr uint32 kOpening = 1371297600;  // 15.6.2013 14:00 in the test zone

std::vector<StoredProduct> Shop()
{
  return {
    {1, "Vollkornbrot", "4001", 3.20f, 14, true, "500 g", kOpening - 86400 * 30},
    {2, "Milch 1 Liter", "4002", 1.19f, 4, true, "frisch", kOpening - 86400 * 30},
    {3, "Bergkaese", "4003", 2.79f, 9, true, "100 g", kOpening - 86400 * 20},
    {4, "Honig aus der Region", "4004", 5.50f, 2, true, "Glas", kOpening - 86400 * 10},
    {5, "Aepfel Elstar", "4005", 0.45f, 37, true, "Stueck", kOpening - 86400 * 5},
    {6, "Kaffee gemahlen", "4006", 6.99f, -1, true, "250 g", kOpening - 86400 * 2},
  };
}

class ScreenshotsTest : public ::testing::Test {
protected:
  ScreenshotsTest()
  {
    const char* target = std::getenv("LADORA_SCREENSHOT_DIR");
    out = target && *target ? std::string(target) : scratch.Path();
    fs::create_directories(out);
  }

  void Save(WholeTill& till, const std::string& name)
  {
    till.Idle();
    std::string path = out + "/" + name;
    ASSERT_TRUE(HeadlessDisplay::SavePNG(path.c_str())) << path;
    EXPECT_GT(fs::file_size(path), 1000u) << path;
  }

  kit::HeadlessDisplayScope display{1024, 768};
  TestClock clock{kOpening};
  TempDir scratch;
  std::string out;
};

TEST_F(ScreenshotsTest, WelcomeSaleMenuOverviewAndEditor)
{
  WholeTillDirectory dir(Shop());
  WholeTill till(dir.Path());

  ASSERT_EQ(till.SellPage(), WELCOME_VIEW);
  Save(till, "welcome.png");

  till.Scan("4001");
  till.Scan("4003");
  till.Scan("4003");
  till.Scan("4002");
  till.Type("3");
  till.Scan("4005");
  ASSERT_EQ(till.SaleRows().size(), 4u);
  Save(till, "sale.png");
  till.Press(B_SPACE);

  // The menu as it opens, with no entry highlighted.
  till.Press(B_ESCAPE);
  ASSERT_EQ(till.Page(), STACK_MAIN_VIEW);
  ASSERT_EQ(till.MenuSelection(), -1);
  Save(till, "menu.png");
  till.Press(B_DOWN_ARROW);
  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);
  ASSERT_EQ(till.Page(), STACK_PRODUCT_VIEW);
  ASSERT_EQ(till.ProductRows().size(), 6u);
  Save(till, "products.png");

  // The editor for the product with the lowest stock, opened with Enter on the first row.
  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);
  ASSERT_NE(till.ShownEditor(), nullptr);
  Save(till, "editor.png");
  till.Press(B_ESCAPE);
  ASSERT_EQ(till.ShownEditor(), nullptr);

  // The five pictures differ from each other and are not blank.
  std::vector<std::string> contents;
  for (const char* name : {"welcome.png", "sale.png", "menu.png", "products.png", "editor.png"})
    contents.push_back(ReadWholeFile(out + "/" + name));
  for (size_t i = 0; i < contents.size(); ++i)
    for (size_t j = i + 1; j < contents.size(); ++j)
      EXPECT_NE(contents[i], contents[j]) << i << " and " << j;
}

}  // namespace
