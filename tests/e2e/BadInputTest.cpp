// Whole-till tests of odd input: odd and long barcodes, quotes and tabs in scans and texts.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/Stock.h"
#include "kit/display/HeadlessDisplay.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/WholeTill.h"
#include "ui/BitmapView.h"
#include "ui/EditProductWindow.h"
#include "ui/MainWindow.h"
#include "ui/SellView.h"
#include "ui/Theme.h"

using kit::HeadlessDisplay;
using Rows = std::vector<std::vector<std::string>>;

namespace {

constexpr uint32 kOpening = 1200000000;

std::string SqlText(const std::string& text)
{
  return Quoted(BString(text.c_str())).String();
}

// 1,000 characters as a scanner of long codes might send them (no lower-case b, which the
// barcode filter drops, and no blank, which is also the key that stores a sale).
std::string LongBarcode()
{
  const std::string pattern = "0123456789acdefXYZ-./";
  std::string code;
  for (size_t i = 0; code.size() < 1000; ++i)
    code += pattern[i % pattern.size()];
  return code;
}

// Quotes for the SQL, a tab that the window would otherwise take for focus navigation, and
// bytes of other scripts.
const std::string kOddBarcode = "4'0\"1\t2\xC3\xA4\xE2\x82\xAC\xE6\x97\xA5;--";
const std::string kOtherOddBarcode = "\"x'\t\xC3\x9C\xD0\x96\xF0\x9F\x98\x80'";

void FindPictures(const BView* view, std::vector<const BitmapView*>& out)
{
  if (auto* picture = dynamic_cast<const BitmapView*>(view))
    out.push_back(picture);
  for (int32 i = 0; i < view->CountChildren(); ++i)
    FindPictures(view->ChildAt(i), out);
}

class BadInputTest : public ::testing::Test {
protected:
  kit::HeadlessDisplayScope display{1024, 768};
  TestClock clock{kOpening};

  static std::string Db(const WholeTillDirectory& dir) { return dir.DatabaseFile(); }
};

// A barcode the shop already has, with quotes, a tab and UTF-8 bytes in it: looked up, sold,
// stored against the right product.
TEST_F(BadInputTest, AnOddBarcodeOfAKnownProductIsSoldAndStored)
{
  WholeTillDirectory dir({{1, "Tee \"Assam\"", kOddBarcode, 3.20f, 6}, {2, "Apfel", "4001", 0.5f, 9}});
  WholeTill till(dir.Path());
  till.Scan(kOddBarcode);
  EXPECT_EQ(till.ShownEditor(), nullptr) << "the product was found";
  EXPECT_EQ(till.SaleRows(), (Rows{{"1", "Tee \"Assam\"", "3.20", "3.20"}}));
  EXPECT_EQ(till.Page(), STACK_SELL_VIEW) << "the tab in the barcode moved nothing";
  till.Scan(kOddBarcode);
  EXPECT_EQ(till.SaleRows(), (Rows{{"2", "Tee \"Assam\"", "3.20", "6.40"}}));
  till.Press(B_SPACE);
  EXPECT_EQ(QueryRows(dir.DatabaseFile(), "SELECT productid, number FROM trades"), (Rows{{"1", "2"}}));
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT supplies FROM products WHERE id = 1"), "4");
  EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT COUNT(*) FROM products"), "2");
}

// Unknown odd barcodes, a long one among them: the editor shows them unchanged, the new product
// is stored with them byte for byte and sold; scanned again, each is found.
TEST_F(BadInputTest, UnknownOddAndLongBarcodesBecomeProductsAndAreSold)
{
  WholeTillDirectory dir;
  WholeTill till(dir.Path());
  const std::vector<std::pair<std::string, std::string>> cases = {
    {kOtherOddBarcode, "Sonderbar"},
    {LongBarcode(), "Lang"},
  };
  std::string expectedTotal;
  int n = 0;
  for (const auto& [barcode, name] : cases) {
    SCOPED_TRACE(name);
    clock.Set(kOpening + 10 * ++n);
    till.Scan(barcode);
    ASSERT_NE(till.ShownEditor(), nullptr);
    const std::string& scanned = barcode;  // a lambda cannot capture a structured binding in clang 14
    till.WithEditor([&](EditProductWindow& editor) {
      EXPECT_EQ(std::string(editor.BarcodeControl()->Text()), scanned);
    });
    till.Type(name);
    till.Press(B_TAB);
    till.Type("2");
    for (int i = 0; i < 3; ++i)
      till.Press(B_TAB);
    till.Press(B_ENTER);
    ASSERT_EQ(till.ShownEditor(), nullptr);
    EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT name FROM products WHERE barcode = " + SqlText(barcode)), name);
    EXPECT_EQ(QueryValue(dir.DatabaseFile(), "SELECT length(CAST(barcode AS BLOB)) FROM products WHERE name = " +
                                               SqlText(name)),
              std::to_string(barcode.size()));
  }
  EXPECT_EQ(till.SaleRows(), (Rows{{"1", "Sonderbar", "2.00", "2.00"}, {"1", "Lang", "2.00", "2.00"}}));

  for (const auto& [barcode, name] : cases)
    till.Scan(barcode);
  EXPECT_EQ(till.SaleRows(), (Rows{{"2", "Sonderbar", "2.00", "4.00"}, {"2", "Lang", "2.00", "4.00"}}));
  EXPECT_EQ(till.ShownEditor(), nullptr);
  till.Press(B_SPACE);
  EXPECT_EQ(QueryRows(dir.DatabaseFile(), "SELECT p.name, t.number FROM trades t JOIN products p "
                                          "ON p.id = t.productid ORDER BY t.id"),
            (Rows{{"Sonderbar", "2"}, {"Lang", "2"}}));

  // On the product overview the long barcode finds its product for the editor.
  till.Press(B_ESCAPE);
  till.Press(B_DOWN_ARROW);
  till.Press(B_DOWN_ARROW);
  till.Press(B_ENTER);
  ASSERT_EQ(till.Page(), STACK_PRODUCT_VIEW);
  till.Scan(LongBarcode());
  till.WithEditor([](EditProductWindow& editor) {
    EXPECT_STREQ(editor.NameControl()->Text(), "Lang");
    EXPECT_STREQ(editor.SuppliesControl()->Text(), "-2");
  });
  till.Press(B_ESCAPE);
  EXPECT_EQ(till.ShownEditor(), nullptr);
}

struct MissingFiles {
  const char* what;
  BesideProgram files;
};

void PrintTo(const MissingFiles& missing, std::ostream* out)
{
  *out << missing.what;
}

class MissingFilesTest : public BadInputTest, public ::testing::WithParamInterface<MissingFiles> {};

// Without the pictures or the click sound the screens keep their gaps and the till sells on.
TEST_P(MissingFilesTest, TheTillWorksOn)
{
  WholeTillDirectory dir({{1, "Apfel", "4001", 0.5f, 9}}, GetParam().files);
  WholeTill till(dir.Path());
  till.Scan("4001");
  till.Scan("4001");
  EXPECT_EQ(till.SaleRows(), (Rows{{"2", "Apfel", "0.50", "1.00"}}));
  till.Press(B_SPACE);
  EXPECT_EQ(QueryRows(dir.DatabaseFile(), "SELECT productid, number FROM trades"), (Rows{{"1", "2"}}));

  std::vector<const BitmapView*> pictures;
  till.WithWindow([&](MainWindow& window) {
    FindPictures(window.ChildAt(0), pictures);
    ASSERT_EQ(pictures.size(), 5u) << DescribeTree(window.ChildAt(0));
    for (const BitmapView* picture : pictures) {
      EXPECT_EQ(picture->HasPicture(), GetParam().files.pictures);
      if (!picture->HasPicture()) {
        EXPECT_EQ(picture->Bounds().Width(), 10.0f) << "an empty area 10 wide, as high as its row";
      }
    }
  });
  // On the welcome page the gaps show the picture row's colour.
  till.WithWindow([&](MainWindow&) {
    for (const BitmapView* picture : pictures) {
      if (picture->IsHidden() || picture->HasPicture())
        continue;
      BRect frame = HeadlessDisplay::ViewFrame(picture);
      EXPECT_EQ(HeadlessDisplay::CountPixelsNot(frame, kBorderColor), 0);
    }
  });

  till.Press(B_ESCAPE);
  till.Press(B_UP_ARROW);
  HeadlessDisplay::PressKey(B_ENTER);
  EXPECT_TRUE(till.WaitForEnd(std::chrono::seconds(20)));
}

INSTANTIATE_TEST_SUITE_P(Files, MissingFilesTest,
                         ::testing::Values(MissingFiles{"NoPictures", {false, true}},
                                           MissingFiles{"NoClick", {true, false}},
                                           MissingFiles{"Neither", {false, false}}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
