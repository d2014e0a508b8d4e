// Tests of the record guard: serials, records made again at a freed address, pointers with serials.

#include "app/RecordGuard.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/RecordMessage.h"
#include "app/Records.h"
#include "kit/app/Message.h"
#include "kit/support/Assert.h"
#include "kit/support/Locker.h"
#include "tests/support/RecordFields.h"

namespace {

// Room for any one record; a record made here, destroyed and made again lands at the same
// address, as the allocator may place a new record where a deleted one was.
struct Storage {
  alignas(std::max_align_t) unsigned char bytes[256];
};
// Stops the build when a record type outgrows the buffer; placement new would otherwise write past
// its end.
static_assert(sizeof(basket_f) <= sizeof(Storage::bytes) && sizeof(trade_info) <= sizeof(Storage::bytes) &&
              sizeof(product_f) <= sizeof(Storage::bytes));

// One kind of record as the guard sees it. Products are never forgotten while the till runs,
// so they have no forget step.
struct Kind {
  const char* name;
  std::function<void*(RecordGuard&, Storage&)> makeAndTrack;
  std::function<void(RecordGuard&, void*)> forgetAndDestroy;  // null for products
  // Whether the guard resolves the pointer with that serial to the record itself.
  std::function<bool(const RecordGuard&, const void*, uint64)> holds;
  // Whether it holds some record at that address.
  std::function<bool(const RecordGuard&, const void*)> holdsAddress;
  std::function<void(RecordGuard&, void*)> trackAgain;
  std::function<uint64(const void*)> serial;
};

// googletest finds this by argument-dependent lookup and prints the kind's name for a parameter;
// without it the output would be the raw bytes of the struct.
void PrintTo(const Kind& kind, std::ostream* out)
{
  *out << kind.name;
}

// Gives an untyped pointer its type back and drops const on the way, so one helper serves all the
// functions in kKinds. Nothing checks the type; the caller must name the right one.
template <typename Record>
Record* As(const void* record)
{
  return static_cast<Record*>(const_cast<void*>(record));
}

template <typename Record>
bool Resolves(const RecordGuard& guard, const void* record, uint64 serial)
{
  const Record* resolved = guard.Resolve(RecordRef<Record>(As<Record>(record), serial));
  return resolved != nullptr && resolved == record;
}

const Kind kKinds[] = {
  {"basket",
   [](RecordGuard& guard, Storage& storage) -> void* {
     auto* basket = new (storage.bytes) basket_f(1134979500);
     guard.TrackBasket(basket);
     return basket;
   },
   [](RecordGuard& guard, void* record) {
     // The guard drops the record while it still exists. The destructor is then called by hand,
     // because the memory belongs to Storage and must not go to delete.
     guard.ForgetBasket(As<basket_f>(record));
     As<basket_f>(record)->~basket_f();
   },
   Resolves<basket_f>,
   [](const RecordGuard& guard, const void* record) { return guard.HoldsBasket(As<basket_f>(record)); },
   [](RecordGuard& guard, void* record) { guard.TrackBasket(As<basket_f>(record)); },
   [](const void* record) { return As<basket_f>(record)->serial; }},
  {"line",
   [](RecordGuard& guard, Storage& storage) -> void* {
     auto* line = new (storage.bytes) trade_info{};
     guard.TrackLine(line);
     return line;
   },
   [](RecordGuard& guard, void* record) {
     guard.ForgetLine(As<trade_info>(record));
     As<trade_info>(record)->~trade_info();
   },
   Resolves<trade_info>,
   [](const RecordGuard& guard, const void* record) { return guard.HoldsLine(As<trade_info>(record)); },
   [](RecordGuard& guard, void* record) { guard.TrackLine(As<trade_info>(record)); },
   [](const void* record) { return As<trade_info>(record)->serial; }},
  {"product",
   [](RecordGuard& guard, Storage& storage) -> void* {
     auto* product = new (storage.bytes) product_f();
     guard.TrackProduct(product);
     return product;
   },
   nullptr,
   Resolves<product_f>,
   [](const RecordGuard& guard, const void* record) { return guard.HoldsProduct(As<product_f>(record)); },
   [](RecordGuard& guard, void* record) { guard.TrackProduct(As<product_f>(record)); },
   [](const void* record) { return As<product_f>(record)->serial; }},
};

class RecordGuardTest : public ::testing::TestWithParam<Kind> {
protected:
  // Cleans up a record the test left live; after Drop there is none and nothing happens. Products
  // take their own branch because their forgetAndDestroy is null, and calling an empty
  // std::function throws.
  void TearDown() override
  {
    // Products are never forgotten; they are only destroyed with their storage's end.
    if (live != nullptr && std::string(GetParam().name) == "product")
      As<product_f>(live)->~product_f();
    else if (live != nullptr)
      GetParam().forgetAndDestroy(guard, live);
  }

  void* Make()
  {
    live = GetParam().makeAndTrack(guard, storage);
    return live;
  }
  void Drop()
  {
    GetParam().forgetAndDestroy(guard, live);
    live = nullptr;
  }
  bool Holds(const void* record, uint64 serial) const { return GetParam().holds(guard, record, serial); }
  bool HoldsAddress(const void* record) const { return GetParam().holdsAddress(guard, record); }
  uint64 SerialOf(const void* record) const { return GetParam().serial(record); }

  RecordGuard guard;
  // Held from before the test body until after TearDown. Declared after the guard, it is destroyed
  // first and so releases a lock that still exists.
  BAutolock lock{guard.Lock()};
  Storage storage;
  void* live = nullptr;
};

TEST_P(RecordGuardTest, AHeldRecordIsKnownByItsOwnSerialOnly)
{
  const void* record = Make();
  const uint64 serial = SerialOf(record);
  ASSERT_NE(serial, 0u);

  enum class By { kSerial, kAddressAlone };
  struct Case {
    const char* what;
    const void* pointer;
    uint64 serial;
    By by;
    bool held;
  };
  const Case cases[] = {
    {"its pointer and serial", record, serial, By::kSerial, true},
    {"its pointer, never a serial", record, 0, By::kSerial, false},
    {"its pointer, another serial", record, serial + 1, By::kSerial, false},
    {"its pointer by address alone", record, 0, By::kAddressAlone, true},
    {"no pointer", nullptr, serial, By::kSerial, false},
    {"no pointer by address alone", nullptr, 0, By::kAddressAlone, false},
    {"another address", storage.bytes + 8, serial, By::kSerial, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.by == By::kSerial ? Holds(c.pointer, c.serial) : HoldsAddress(c.pointer), c.held) << c.what;
}

// A fresh serial here would make pointers already handed out look stale although their record
// never went away.
TEST_P(RecordGuardTest, TrackingAHeldRecordAgainKeepsItsSerial)
{
  void* record = Make();
  const uint64 serial = SerialOf(record);
  GetParam().trackAgain(guard, record);
  EXPECT_EQ(SerialOf(record), serial);
  EXPECT_TRUE(Holds(record, serial));
}

// Baskets and lines: the kinds a basket save deletes.
using ForgettableRecordTest = RecordGuardTest;

// What a basket save does to a removed line or an emptied basket, and what the next allocation
// may do with the address.
TEST_P(ForgettableRecordTest, ARecordMadeWhereAForgottenOneWasHasANewSerial)
{
  const void* old = Make();
  const uint64 oldSerial = SerialOf(old);
  Drop();
  EXPECT_FALSE(Holds(old, oldSerial)) << "forgotten";
  EXPECT_FALSE(HoldsAddress(old)) << "forgotten";

  const void* reused = Make();
  ASSERT_EQ(reused, old) << "the new record has the old one's address";
  const uint64 newSerial = SerialOf(reused);
  EXPECT_NE(newSerial, oldSerial);
  EXPECT_FALSE(Holds(reused, oldSerial)) << "a pointer kept from the old record";
  EXPECT_TRUE(Holds(reused, newSerial)) << "the new record itself";
}

TEST_P(ForgettableRecordTest, SerialsAreNeverGivenTwice)
{
  std::set<uint64> seen;
  // Tracking a held product again would keep its serial, so each round needs another one. The
  // vector gets its full size at once, which keeps the tracked addresses from moving.
  std::vector<product_f> products(500);
  for (product_f& product : products) {
    // Always the same address; the kinds share the one counter, so a product tracked in
    // between takes a serial too.
    EXPECT_TRUE(seen.insert(SerialOf(Make())).second);
    Drop();
    guard.TrackProduct(&product);
    EXPECT_TRUE(seen.insert(product.serial).second);
  }
  // 500 rounds with two serials each, one for the record and one for the product.
  EXPECT_EQ(seen.size(), 1000u);
}

// Becomes the last part of the test's name, so kind names must be unique and made of letters,
// digits or underscores.
std::string KindName(const ::testing::TestParamInfo<Kind>& info)
{
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordGuardTest, ::testing::ValuesIn(kKinds), KindName);
// The fixture is an alias, but googletest registers suites by the name written in TEST_P, so this
// suite gets its own list of kinds, without products.
INSTANTIATE_TEST_SUITE_P(Kinds, ForgettableRecordTest, ::testing::Values(kKinds[0], kKinds[1]), KindName);

TEST(RecordMessageTest, APointerTravelsWithItsSerial)
{
  basket_f basket(1134979500);
  basket_f other(1134979501);
  enum class Written { kByAddRef, kPointerAlone, kAnotherKindsField, kNothing };
  struct Case {
    const char* what;
    Written written;
    RecordRef<basket_f> expected;
  };
  const Case cases[] = {
    {"written by AddRef", Written::kByAddRef, RecordRef<basket_f>(&basket, 42)},
    {"the pointer alone names no record", Written::kPointerAlone, RecordRef<basket_f>(&basket, 0)},
    {"a basket under the line's field is no basket", Written::kAnotherKindsField, RecordRef<basket_f>()},
    {"neither", Written::kNothing, RecordRef<basket_f>()},
  };
  for (const Case& c : cases) {
    BMessage message(SAVE_TRADE);
    if (c.written == Written::kByAddRef)
      AddRef(message, RecordRef<basket_f>(&basket, 42));
    else if (c.written == Written::kPointerAlone)
      message.AddPointer("basket", &basket);
    else if (c.written == Written::kAnotherKindsField)
      AddRecord(message, "tradeinfo", &basket, 42);
    EXPECT_EQ(FindRef<basket_f>(message), c.expected) << c.what;
    EXPECT_EQ(CountRefs<basket_f>(message), c.expected.IsNull() ? 0 : 1) << c.what;
  }

  // On the wire: the pointer under the kind's field, the serial its own int64 field beside it,
  // named after it; many of one kind in order, each with its own serial.
  BMessage message(ADD_PRODUCT);
  product_f first;
  product_f second;
  AddRef(message, RecordRef<product_f>(&first, 7));
  AddRef(message, RecordRef<product_f>(&second, 9));
  EXPECT_EQ(message.FieldNames(), (std::vector<std::string>{"product", "product_serial"}));
  uint64 serial = 0;
  EXPECT_EQ(FindRecord(message, "product", 1, &serial), &second);
  EXPECT_EQ(serial, 9u);
  EXPECT_EQ(FindRefs<product_f>(message),
            (std::vector<RecordRef<product_f>>{RecordRef<product_f>(&first, 7), RecordRef<product_f>(&second, 9)}));
  BMessage line(UPDATE_TRADE);
  trade_info tradeInfo;
  AddRef(line, RecordRef<trade_info>(&tradeInfo, 5));
  EXPECT_EQ(line.FieldNames(), (std::vector<std::string>{"tradeinfo", "tradeinfo_serial"}));
  BMessage save(SAVE_TRADE);
  AddRef(save, RecordRef<basket_f>(&other, 3));
  EXPECT_EQ(save.FieldNames(), (std::vector<std::string>{"basket", "basket_serial"}));
  int64 value = 0;
  EXPECT_EQ(save.FindInt64("basket_serial", &value), B_OK);
  EXPECT_EQ(value, 3);
}

// The guard's maps are read by the window thread under the lock: a change made without it is a
// race that a test would rarely catch, so the builds that check preconditions stop at once.
TEST(RecordGuardPreconditionTest, TrackingOrForgettingWithoutTheLockStops)
{
  if (!kit::kCheckPreconditions)
    GTEST_SKIP() << "this build does not check preconditions";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RecordGuard guard;
  product_f product;
  basket_f basket(1);
  trade_info line;
  EXPECT_DEATH(guard.TrackProduct(&product), "records are tracked with the records lock held");
  EXPECT_DEATH(guard.TrackBasket(&basket), "records are tracked with the records lock held");
  EXPECT_DEATH(guard.ForgetLine(&line), "records are forgotten with the records lock held");

  BAutolock lock(guard.Lock());
  guard.TrackProduct(&product);
  guard.TrackLine(&line);
  guard.ForgetLine(&line);
  EXPECT_TRUE(guard.HoldsProduct(&product));
  EXPECT_FALSE(guard.HoldsLine(&line));
}

}  // namespace
