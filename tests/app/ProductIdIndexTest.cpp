// Tests of the product id index: look-ups, the first product keeping an id, ids out of order,
// and the products the store held at start-up.

#include "app/ProductIdIndex.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Records.h"

namespace {

// Products with these ids, each named by its place in the list ("0", "1", ...).
std::vector<std::unique_ptr<product_f>> MakeProducts(const std::vector<int32>& ids)
{
  std::vector<std::unique_ptr<product_f>> products;
  for (size_t i = 0; i < ids.size(); ++i) {
    products.push_back(std::make_unique<product_f>());
    products.back()->id = ids[i];
    products.back()->name = std::to_string(i).c_str();
  }
  return products;
}

// The name of the product found under id, or "none".
std::string Found(const ProductIdIndex& index, int32 id)
{
  const product_f* product = index.Find(id);
  return product ? product->name.String() : "none";
}

}  // namespace

// In store order, out of order (a product from another till's news), repeated ids, and ids at
// the edges of the range.
TEST(ProductIdIndex, FindsEveryIdAndTheFirstProductKeepsIt)
{
  struct Case {
    const char* what;
    std::vector<int32> ids;
    std::vector<std::pair<int32, std::string>> expected;
  };
  const std::vector<Case> cases = {
    {"in order", {1, 2, 5, 9}, {{1, "0"}, {2, "1"}, {5, "2"}, {9, "3"}, {0, "none"}, {3, "none"}, {10, "none"}}},
    {"out of order", {7, 3, 9, 1, 5}, {{1, "3"}, {3, "1"}, {5, "4"}, {7, "0"}, {9, "2"}, {2, "none"}, {8, "none"}}},
    {"repeated", {4, 4, 2, 4, 2, 6}, {{2, "2"}, {4, "0"}, {6, "5"}, {3, "none"}}},
    {"edges", {0, -3, 2147483647, -2147483647 - 1},
     {{0, "0"}, {-3, "1"}, {2147483647, "2"}, {-2147483647 - 1, "3"}, {1, "none"}, {-2, "none"}}},
    {"empty", {}, {{0, "none"}, {1, "none"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto products = MakeProducts(c.ids);
    ProductIdIndex index;
    index.Reserve(1);
    for (auto& product : products)
      index.Add(product.get());
    for (const auto& [id, name] : c.expected)
      EXPECT_EQ(Found(index, id), name) << "id " << id;
  }
}

// A large store read in order, then products added after start-up, also below the highest id.
TEST(ProductIdIndex, GrowsPastItsReservationInAnyOrder)
{
  std::vector<int32> ids;
  for (int32 id = 1; id <= 20000; ++id)
    ids.push_back(id * 2);
  ids.push_back(40001);
  ids.push_back(3);
  ids.push_back(1);
  auto products = MakeProducts(ids);
  ProductIdIndex index;
  index.Reserve(20000);
  for (auto& product : products)
    index.Add(product.get());
  EXPECT_EQ(index.Count(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i)
    ASSERT_EQ(index.Find(ids[i]), products[i].get()) << "id " << ids[i];
  for (int32 id : {5, 39999, 40003, 0})
    EXPECT_EQ(index.Find(id), nullptr) << "id " << id;
}

// Only what was indexed before the mark counts as held by the store at start-up; a product added
// later is found, but not as stored, also with an id below the stored ones.
TEST(ProductIdIndex, OnlyProductsIndexedBeforeTheMarkAreStored)
{
  auto products = MakeProducts({2, 4, 6, 8, 3});
  ProductIdIndex index;
  for (size_t i = 0; i < 4; ++i)
    index.Add(products[i].get());
  EXPECT_EQ(index.FindStored(4), nullptr) << "nothing is stored before the mark";
  index.MarkAllStored();
  index.Add(products[4].get());
  for (int32 id : {2, 4, 6, 8})
    EXPECT_NE(index.FindStored(id), nullptr) << "id " << id;
  EXPECT_EQ(index.FindStored(3), nullptr);
  EXPECT_EQ(index.Find(3), products[4].get());
  EXPECT_EQ(index.FindStored(5), nullptr);
}
