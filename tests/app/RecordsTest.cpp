// Tests of the records: defaults, archiving and instantiating products, and what a basket deletes.

#include "app/Records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "kit/app/Message.h"

// Records the addresses this test binary frees while recording is on, so a test can see which
// records a destructor deleted.
namespace {
// These are plain globals with constant values, because operator delete can run before main and
// after it, when objects with constructors may not exist.
bool gRecording = false;
// A fixed array, since a growing container would allocate and free through the very operators that
// fill it.
void* gFreed[64];
int gFreedCount = 0;

// Deleting null frees nothing, so null is not noted. Past 64 entries further pointers are dropped
// and WasFreed would deny them, so recording should span little code.
void NoteFreed(void* pointer)
{
  if (gRecording && pointer && gFreedCount < 64)
    gFreed[gFreedCount++] = pointer;
}

// Compares addresses without following them, as their memory has already been given back.
bool WasFreed(const void* pointer)
{
  for (int i = 0; i < gFreedCount; i++) {
    if (gFreed[i] == pointer)
      return true;
  }
  return false;
}
}  // namespace

// Kept out of line: inlined into a test, the pair malloc/free below makes GCC 12 take a new
// expression and its delete for mismatched (-Wmismatched-new-delete), which they are not.
[[gnu::noinline]] void* operator new(std::size_t size)
{
  // malloc(0) may return null, which would look like exhausted memory here, so at least one byte
  // is requested.
  if (void* memory = std::malloc(size ? size : 1))
    return memory;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* pointer) noexcept
{
  NoteFreed(pointer);
  std::free(pointer);
}
// Compilers may pick this sized form when they know the type's size, so it records the pointer
// too.
[[gnu::noinline]] void operator delete(void* pointer, std::size_t) noexcept
{
  NoteFreed(pointer);
  std::free(pointer);
}

namespace {

TEST(RecordsTest, NewRecordsStartWithTheirDefaults)
{
  product_f p;
  EXPECT_EQ(p.id, 0);
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(p.barcode, "");
  EXPECT_EQ(p.comment, "");
  EXPECT_EQ(p.prize, Money());
  EXPECT_EQ(p.supplies, 0);
  EXPECT_TRUE(p.valid);
  EXPECT_EQ(p.insertdate, 0);

  trade_info line;
  EXPECT_EQ(line.state, TRADE_STATE_NONE);
  EXPECT_EQ(line.trade, nullptr);
  EXPECT_EQ(line.product, nullptr);
  EXPECT_EQ(line.basket, nullptr);

  basket_f basket(1700000000);
  EXPECT_EQ(basket.id, 1700000000);
  EXPECT_TRUE(basket.trades.IsEmpty());
  EXPECT_EQ(basket.sum, Money());
  EXPECT_FALSE(basket.saved);

  EXPECT_EQ(TRADE_STATE_NONE, 0);
  EXPECT_EQ(TRADE_STATE_ADD, 1);
  EXPECT_EQ(TRADE_STATE_UPDATE, 2);
  EXPECT_EQ(TRADE_STATE_REMOVE, 3);
}

TEST(RecordsTest, ArchiveWritesTheEightFieldsInOrderWithTheirTypesAndTheExactPriceAfterThem)
{
  product_f p;
  BMessage msg(FourCC("test"));
  p.Archive(&msg);
  const std::vector<std::string> names = {"id",    "name",     "barcode", "comment",   "prize",
                                          "supplies", "valid", "insertdate", "prize_cents"};
  EXPECT_EQ(msg.FieldNames(), names);
  EXPECT_TRUE(msg.HasField("id", B_INT32_TYPE));
  EXPECT_TRUE(msg.HasField("name", B_STRING_TYPE));
  EXPECT_TRUE(msg.HasField("barcode", B_STRING_TYPE));  // empty, but present
  EXPECT_TRUE(msg.HasField("comment", B_STRING_TYPE));
  EXPECT_TRUE(msg.HasField("prize", B_FLOAT_TYPE));
  EXPECT_TRUE(msg.HasField("supplies", B_INT32_TYPE));
  EXPECT_TRUE(msg.HasField("valid", B_BOOL_TYPE));
  EXPECT_TRUE(msg.HasField("insertdate", B_INT64_TYPE));
  EXPECT_TRUE(msg.HasField("prize_cents", B_INT64_TYPE));
  EXPECT_EQ(msg.what, FourCC("test"));
  const char* barcode = nullptr;
  ASSERT_EQ(msg.FindString("barcode", &barcode), B_OK);
  EXPECT_STREQ(barcode, "");
}

TEST(RecordsTest, InstantiateGivesBackWhatArchiveWrote)
{
  product_f withdrawn;
  withdrawn.id = 42;
  withdrawn.name = "Käse Größe";
  withdrawn.barcode = "4001234567890";
  withdrawn.comment = "";
  withdrawn.prize = Money::FromCents(250);
  withdrawn.supplies = -3;
  withdrawn.valid = false;
  withdrawn.insertdate = 1700000000;

  product_f quoted;
  quoted.id = -1;
  quoted.name = "O'Brien\t\"x\"";
  quoted.barcode = "";
  quoted.comment = "line one\nline two";
  quoted.prize = Money::FromCents(123456);
  quoted.supplies = 2147483647;
  quoted.insertdate = -5;

  // Prices no float can hold, a time after 2038.
  product_f large;
  large.name = "groß";
  large.prize = Money::FromCents(Money::kMaxPriceCents);
  large.insertdate = 4102444800;
  product_f odd;
  odd.name = "ungerade";
  odd.prize = Money::FromCents(20000001);
  odd.insertdate = 2147483648;

  for (const product_f* original : {&withdrawn, &quoted, &large, &odd}) {
    SCOPED_TRACE(original->name.String());
    BMessage msg;
    original->Archive(&msg);
    product_f copy;
    copy.valid = !original->valid;
    copy.Instantiate(&msg);
    EXPECT_EQ(copy.id, original->id);
    EXPECT_EQ(copy.name, original->name);
    EXPECT_EQ(copy.barcode, original->barcode);
    EXPECT_EQ(copy.comment, original->comment);
    EXPECT_EQ(copy.prize, original->prize);
    EXPECT_EQ(copy.supplies, original->supplies);
    EXPECT_EQ(copy.valid, original->valid);
    EXPECT_EQ(copy.insertdate, original->insertdate);
  }
}

TEST(RecordsTest, InstantiateLeavesFieldsThatTheMessageLacks)
{
  BMessage msg;
  msg.AddString("name", "nur Name");
  product_f p;
  p.id = 7;
  p.prize = Money::FromCents(150);
  p.Instantiate(&msg);
  EXPECT_EQ(p.name, "nur Name");
  EXPECT_EQ(p.id, 7);
  EXPECT_EQ(p.prize, Money::FromCents(150));
  EXPECT_TRUE(p.valid);
}

// A product written by a sender that knows only the float price and the 32-bit time.
TEST(RecordsTest, InstantiateRoundsAFloatPriceToTheCentAndTakesA32BitTime)
{
  struct Case {
    float prize;
    int64 cents;
  };
  // The nearest cent to the float's own value: 131072.01 is no float, the nearest one is
  // 131072.015625, which is why the archive carries the cents beside it.
  const Case cases[] = {{1.29f, 129},         {0.1f, 10},        {2.5f, 250},          {-3.05f, -305},
                        {99999.99f, 9999999}, {131072.01f, 13107202}, {0.0f, 0}};
  for (const Case& c : cases) {
    BMessage msg;
    msg.AddFloat("prize", c.prize);
    msg.AddInt32("insertdate", 1700000000);
    product_f p;
    p.Instantiate(&msg);
    EXPECT_EQ(p.prize.Cents(), c.cents) << c.prize;
    EXPECT_EQ(p.insertdate, 1700000000);
  }
}

TEST(RecordsTest, BasketDeletesItsLinesButNotTheirTradesAndProducts)
{
  auto* product = new product_f;
  product->name = "Brot";
  std::vector<trade_f*> trades;
  std::vector<trade_info*> lines;
  auto* basket = new basket_f(1700000000);
  for (uint32 i = 0; i < 3; i++) {
    trades.push_back(new trade_f{static_cast<int32>(i + 1), 0, Money::FromCents(100), basket->id, i + 1});
    auto* line = new trade_info;
    line->trade = trades.back();
    line->product = product;
    line->basket = basket;
    basket->trades.AddItem(line);
    lines.push_back(line);
  }
  EXPECT_EQ(basket->LineAt(2), lines[2]);
  EXPECT_EQ(basket->LineAt(3), nullptr);

  gFreedCount = 0;
  gRecording = true;
  delete basket;
  gRecording = false;

  for (trade_info* line : lines)
    EXPECT_TRUE(WasFreed(line));
  for (trade_f* trade : trades)
    EXPECT_FALSE(WasFreed(trade));
  EXPECT_FALSE(WasFreed(product));
  // Still readable (AddressSanitizer would object otherwise).
  for (uint32 i = 0; i < 3; i++)
    EXPECT_EQ(trades[i]->number, i + 1);
  EXPECT_EQ(product->name, "Brot");

  for (trade_f* trade : trades)
    delete trade;
  delete product;
}

}  // namespace
