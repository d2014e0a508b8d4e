// Tests of the barcode index: exact look-ups, the first product keeping a barcode, and growth.

#include "app/BarcodeIndex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Records.h"

namespace {

// Feeds short lists of barcodes into BarcodeIndex and checks which product object a look-up
// returns. MakeProducts numbers the products from 1, which leaves id 0 free to mean that nothing
// was found. The tests keep the products in the vector and hand raw pointers to the index, so the
// vector stays in scope for all look-ups.
std::vector<std::unique_ptr<product_f>> MakeProducts(const std::vector<std::string>& barcodes)
{
  std::vector<std::unique_ptr<product_f>> products;
  for (size_t i = 0; i < barcodes.size(); ++i) {
    products.push_back(std::make_unique<product_f>());
    products.back()->id = static_cast<int32>(i + 1);
    products.back()->barcode = barcodes[i].c_str();
  }
  return products;
}

}  // namespace

TEST(BarcodeIndex, FindsExactlyTheIndexedBarcode)
{
  auto products = MakeProducts({"4001", "40011", "", "abc", "ABC"});
  BarcodeIndex index;
  for (auto& product : products)
    index.Add(product.get());
  EXPECT_EQ(index.Count(), 5u);
  struct Case {
    const char* barcode;
    int32 id;  // 0: none
  };
  // The misses lie close to indexed barcodes: "400" is the start of "4001", "4001 " adds a blank,
  // and "40012" differs from "40011" in the last digit.
  for (const Case& c : {Case{"4001", 1}, Case{"40011", 2}, Case{"", 3}, Case{"abc", 4}, Case{"ABC", 5},
                        Case{"400", 0}, Case{"4001 ", 0}, Case{"40012", 0}, Case{"ab", 0}}) {
    product_f* found = index.Find(c.barcode);
    EXPECT_EQ(found ? found->id : 0, c.id) << '"' << c.barcode << '"';
  }
}

TEST(BarcodeIndex, TheFirstProductKeepsABarcode)
{
  auto products = MakeProducts({"7", "8", "7", "8", "9"});
  BarcodeIndex index;
  for (auto& product : products)
    index.Add(product.get());
  // Five calls of Add leave three entries, since the second "7" and the second "8" are not
  // entered.
  EXPECT_EQ(index.Count(), 3u);
  EXPECT_EQ(index.Find("7"), products[0].get());
  EXPECT_EQ(index.Find("8"), products[1].get());
  EXPECT_EQ(index.Find("9"), products[4].get());
}

TEST(BarcodeIndex, AnEmptyIndexFindsNothing)
{
  BarcodeIndex index;
  EXPECT_EQ(index.Find("1"), nullptr);
  // Reserving room creates no entry, not even one that an empty barcode would match.
  index.Reserve(10);
  EXPECT_EQ(index.Find(""), nullptr);
}

// Growing from nothing and from a reservation both keep every product findable.
TEST(BarcodeIndex, EveryProductIsFoundAfterGrowing)
{
  // No reservation, one outgrown by the fourth product, and one as large as the whole list.
  for (size_t reserved : {size_t{0}, size_t{3}, size_t{5000}}) {
    std::vector<std::string> barcodes;
    for (int i = 0; i < 5000; ++i)
      barcodes.push_back(std::to_string(4000000000000 + i * 7));
    auto products = MakeProducts(barcodes);
    BarcodeIndex index;
    index.Reserve(reserved);
    for (auto& product : products)
      index.Add(product.get());
    ASSERT_EQ(index.Count(), products.size()) << reserved;
    for (auto& product : products)
      ASSERT_EQ(index.Find(product->barcode.Std()), product.get()) << product->barcode.String();
    EXPECT_EQ(index.Find("3999999999999"), nullptr);
  }
}
