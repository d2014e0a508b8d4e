// Tests of selling: scans into lines, withdrawn and unknown barcodes, corrections and saves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "app/TradeApp.h"
#include "tests/support/Price.h"
#include "tests/support/TillFixture.h"

namespace {

// Drives a stocked till through its messages and checks what a sale leaves in four places: the
// basket and line objects in memory, the messages sent out, the stored rows and the stock. A
// basket is found by its trade time, so a scan with an unused time such as this one opens a new
// basket, while a known time adds to the existing one. Scans, typed numbers and removals change
// only the lines and the sum; the save message then writes rows and stock. Reading the new
// messages also clears them, so the tests call it after their set-up to see just what the next
// step sends.
constexpr int32 kNewBasket = StockedWorld::kSingle + 1000;

using SellingTest = StockedTillTest;

// The first scan makes the line and the next two only raise its number, which is why one ADD_TRADE
// is followed by two UPDATE_TRADE, all carrying the same line pointer. The sum is 3 x 2.50 = 7.50.
TEST_F(SellingTest, ScanningOneBarcodeThreeTimesGivesOneLineOfThree)
{
  for (int i = 0; i < 3; ++i)
    Do(SellMessage("4001", kNewBasket));

  basket_f* basket = Basket(kNewBasket);
  ASSERT_NE(basket, nullptr);
  ASSERT_EQ(basket->trades.CountItems(), 1);
  trade_info* line = basket->LineAt(0);
  EXPECT_EQ(line->state, TRADE_STATE_ADD);
  EXPECT_EQ(line->trade->number, 3u);
  // The id stays -1 until a save has stored the line.
  EXPECT_EQ(line->trade->id, -1);
  EXPECT_EQ(line->trade->date, kNewBasket);
  EXPECT_EQ(line->trade->productid, world.a);
  EXPECT_EQ(basket->sum, Price(7.5));
  EXPECT_FALSE(basket->saved);
  // A new basket goes to the end of the list.
  EXPECT_EQ(App().BasketsList().LastItem(), basket);

  std::vector<BMessage> sent = NewMessages();
  ASSERT_EQ(CodesOf(sent), (std::vector<uint32>{ADD_TRADE, UPDATE_TRADE, UPDATE_TRADE}));
  for (const BMessage& message : sent)
    EXPECT_EQ(message.GetPointer("tradeinfo"), line);
}

TEST_F(SellingTest, TwoProductsGiveTwoLinesInScanOrder)
{
  Do(SellMessage("4002", kNewBasket));
  Do(SellMessage("4001", kNewBasket));
  basket_f* basket = Basket(kNewBasket);
  ASSERT_NE(basket, nullptr);
  ASSERT_EQ(basket->trades.CountItems(), 2);
  EXPECT_EQ(basket->LineAt(0)->product, Product(world.b));
  EXPECT_EQ(basket->LineAt(1)->product, Product(world.a));
  // One of each product: 1.25 + 2.50 = 3.75.
  EXPECT_EQ(basket->sum, Price(3.75));
  EXPECT_EQ(CodesOf(NewMessages()), (std::vector<uint32>{ADD_TRADE, ADD_TRADE}));
}

// An unknown barcode must leave baskets, lines and messages untouched. Its only effect is an
// editor filled with the barcode and marked to sell the product once it is saved.
TEST_F(SellingTest, UnknownBarcodeOpensTheEditorAndSellsNothing)
{
  // A recognisable time, so that the check on the editor below shows it was handed the window's
  // own trade time.
  till.Window().tradeTime = 1234567;
  int32 basketsBefore = App().BasketsList().CountItems();
  int32 tradesBefore = App().TradesList().CountItems();
  Do(SellMessage("777", kNewBasket));

  EXPECT_EQ(App().BasketsList().CountItems(), basketsBefore);
  EXPECT_EQ(App().TradesList().CountItems(), tradesBefore);
  EXPECT_EQ(Basket(kNewBasket), nullptr);
  EXPECT_TRUE(NewMessages().empty());

  auto editors = till.Window().Editors();
  ASSERT_EQ(editors.size(), 1u);
  EXPECT_EQ(editors[0].title, "edit product");
  EXPECT_EQ(editors[0].frame.left, 150);
  EXPECT_EQ(editors[0].frame.top, 200);
  EXPECT_EQ(editors[0].frame.right, 700);
  EXPECT_EQ(editors[0].frame.bottom, 700);
  EXPECT_EQ(editors[0].product.barcode, "777");
  EXPECT_EQ(editors[0].product.prize, Money());
  EXPECT_TRUE(editors[0].product.name.IsEmpty());
  EXPECT_TRUE(editors[0].product.valid);
  EXPECT_TRUE(editors[0].sellAfterSave);
  EXPECT_EQ(editors[0].tradeTime, 1234567);
  auto calls = till.Window().Calls();
  // Stops the test before the index below, since size() - 2 is unsigned and would wrap round with
  // fewer than two calls. The trade time has to be set up before the editor opens, because the
  // editor takes it along.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "InitTradeTime");
  EXPECT_EQ(calls.back(), "OpenProductEditor");
}

TEST_F(SellingTest, ScanningAWithdrawnProductPutsItOnSaleAndSellsIt)
{
  Do(SellMessage("4009", kNewBasket));
  product_f* wine = Product(world.w);
  EXPECT_TRUE(wine->valid);
  EXPECT_EQ(StoredValue("SELECT valid FROM products WHERE id=" + std::to_string(world.w)), "1");
  ASSERT_NE(Basket(kNewBasket), nullptr);
  EXPECT_EQ(Basket(kNewBasket)->LineAt(0)->product, wine);

  std::vector<BMessage> sent = NewMessages();
  // The product is announced as back on sale before the line that sells it.
  ASSERT_EQ(CodesOf(sent), (std::vector<uint32>{UPDATE_PRODUCT, ADD_TRADE}));
  EXPECT_EQ(sent[0].GetPointer("product"), wine);
}

// The stocked basket has three lines, so the wine lands at index 3. Joining also clears the saved
// flag, as the basket now differs from what is stored.
TEST_F(SellingTest, ASaleWithTheTradeTimeOfAnExistingBasketJoinsIt)
{
  Do(SellMessage("4009", StockedWorld::kTriple));
  basket_f* basket = Basket(StockedWorld::kTriple);
  ASSERT_EQ(basket->trades.CountItems(), 4);
  EXPECT_EQ(basket->LineAt(3)->product, Product(world.w));
  EXPECT_FALSE(basket->saved);
  EXPECT_EQ(basket->sum, Price(2.5 + 2.5 + 1.5 + 3.0));
}

// A line keeps the price it was created with. The second scan after the change joins the old line
// and still counts 2.50, giving 5.00, while the same barcode in another basket starts a new line
// at 3.00.
TEST_F(SellingTest, APriceChangeReachesNewLinesOnly)
{
  Do(SellMessage("4001", kNewBasket));
  // Works on a copy, so the till's own product changes only through the SAVE_PRODUCT message.
  product_f changed = *Product(world.a);
  changed.prize = Price(3.0);
  till.SendAndWait(ProductMessage(SAVE_PRODUCT, changed));
  EXPECT_EQ(Basket(kNewBasket)->LineAt(0)->trade->prize, Price(2.5));
  EXPECT_EQ(Basket(kNewBasket)->sum, Price(2.5));

  Do(SellMessage("4001", kNewBasket));
  EXPECT_EQ(Basket(kNewBasket)->sum, Price(5.0));
  Do(SellMessage("4001", kNewBasket + 1));
  EXPECT_EQ(Basket(kNewBasket + 1)->LineAt(0)->trade->prize, Price(3.0));
  EXPECT_EQ(Basket(kNewBasket + 1)->sum, Price(3.0));
}

// Typing zero is not the same as removing. The line goes to the update state, its row stays with
// the number 0, and the basket survives the save; a removed line would take its row, and here the
// basket, with it. The two pieces sold before return to stock: 10 + 2 - 0 = 12.
TEST_F(SellingTest, TypingZeroKeepsTheLineAndStoresZero)
{
  basket_f* basket = Basket(StockedWorld::kSingle);
  trade_info* line = basket->LineAt(0);
  Do(UpdateTradeMessage(line, 0));
  EXPECT_EQ(basket->sum, Price(0.0));
  EXPECT_EQ(line->state, TRADE_STATE_UPDATE);
  Do(SaveTradeMessage(basket));
  ASSERT_EQ(Basket(StockedWorld::kSingle), basket);
  EXPECT_EQ(basket->trades.CountItems(), 1);
  EXPECT_EQ(StoredNumbers(StockedWorld::kSingle, world.a), (std::vector<std::string>{"0"}));
  EXPECT_EQ(StoredSupplies(world.a), 12);
  EXPECT_EQ(Product(world.a)->supplies, 12);
}

// Every line is handled once, also when the line before it was deleted: removed, changed,
// removed, new.
TEST_F(SellingTest, SavingHandlesEveryLineOnceWhileDeleting)
{
  basket_f* basket = Basket(StockedWorld::kTriple);
  // The pointers are taken up front because the save deletes two of these lines and moves the
  // others to new indexes. Afterwards only the bread's pointer is still used.
  trade_info* apple = basket->LineAt(0);
  trade_info* bread = basket->LineAt(1);
  trade_info* chips = basket->LineAt(2);
  Do(RemoveTradeMessage(apple));
  Do(SellMessage("4002", StockedWorld::kTriple));
  Do(RemoveTradeMessage(chips));
  Do(SellMessage("4009", StockedWorld::kTriple));
  // Removed lines count nothing although they stay in the basket until the save: three breads at
  // 1.25 and one wine at 3.00 make 6.75.
  EXPECT_EQ(basket->sum, Price(3 * 1.25 + 3.0));
  NewMessages();

  // The save prints one trace line for each line it handles, so the output is captured around this
  // message alone.
  testing::internal::CaptureStdout();
  Do(SaveTradeMessage(basket));
  std::string trace = testing::internal::GetCapturedStdout();

  ASSERT_EQ(Basket(StockedWorld::kTriple), basket);
  ASSERT_EQ(basket->trades.CountItems(), 2);
  EXPECT_EQ(basket->LineAt(0), bread);
  EXPECT_EQ(basket->LineAt(1)->product, Product(world.w));
  for (int32 i = 0; i < 2; ++i) {
    // After a save the line's saved number equals its current one. The next save works out the
    // stock change from that difference.
    EXPECT_EQ(basket->LineAt(i)->state, TRADE_STATE_NONE);
    EXPECT_EQ(basket->LineAt(i)->savedNumber, basket->LineAt(i)->trade->number);
  }
  EXPECT_TRUE(basket->saved);
  EXPECT_NE(basket->LineAt(1)->trade->id, -1);

  EXPECT_TRUE(StoredNumbers(StockedWorld::kTriple, world.a).empty());
  EXPECT_EQ(StoredNumbers(StockedWorld::kTriple, world.b), (std::vector<std::string>{"3"}));
  EXPECT_TRUE(StoredNumbers(StockedWorld::kTriple, world.c).empty());
  EXPECT_EQ(StoredNumbers(StockedWorld::kTriple, world.w), (std::vector<std::string>{"1"}));
  // Stock moves by the saved number less the new one. The apple line held 1 and now holds 0, so 10
  // becomes 11; the bread line went from 2 to 3, which takes one more from stock.
  EXPECT_EQ(StoredSupplies(world.a), 11);
  EXPECT_EQ(StoredSupplies(world.b), 4);
  EXPECT_EQ(StoredSupplies(world.c), 23);
  EXPECT_EQ(StoredSupplies(world.w), 0);

  std::vector<BMessage> sent = NewMessages();
  // One UPDATE_PRODUCT for each of the four lines, the deleted ones included, in the order they
  // had before the save. BASKET_SAVED closes the answer.
  ASSERT_EQ(CodesOf(sent),
            (std::vector<uint32>{UPDATE_PRODUCT, UPDATE_PRODUCT, UPDATE_PRODUCT, UPDATE_PRODUCT, BASKET_SAVED}));
  EXPECT_EQ(sent[0].GetPointer("product"), Product(world.a));
  EXPECT_EQ(sent[1].GetPointer("product"), Product(world.b));
  EXPECT_EQ(sent[2].GetPointer("product"), Product(world.c));
  EXPECT_EQ(sent[3].GetPointer("product"), Product(world.w));

  std::string expectedOrder = "save : product id = " + std::to_string(world.a) + " \n";
  EXPECT_NE(trace.find(expectedOrder), std::string::npos) << trace;
  EXPECT_LT(trace.find("save : product id = " + std::to_string(world.b) + " \n"),
            trace.find("save : product id = " + std::to_string(world.c) + " \n"));
}

// With no line changed, the save runs no writing statement, yet it still sends one UPDATE_PRODUCT
// per line and the closing BASKET_SAVED.
TEST_F(SellingTest, SavingAnUnchangedBasketWritesNothing)
{
  basket_f* basket = Basket(StockedWorld::kTriple);
  testing::internal::CaptureStdout();
  Do(SaveTradeMessage(basket));
  std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace.find("SQLiteConnection::Exec("), std::string::npos) << trace;
  EXPECT_EQ(CodesOf(NewMessages()),
            (std::vector<uint32>{UPDATE_PRODUCT, UPDATE_PRODUCT, UPDATE_PRODUCT, BASKET_SAVED}));
  EXPECT_TRUE(basket->saved);
}

// The transitions of a line's save state, and what the next save stores. Product A starts with
// stock 10; the stored basket kSingle holds A x2.
enum class Start { kStored, kNew, kChanged, kRemoved, kRemovedNeverStored };
// What is done to the line once it is in its start state. kTypeFour sets the number to 4 outright,
// while kScan adds one to whatever is there.
enum class Action { kScan, kTypeFour, kRemove, kSave };

// One row of the state table. State, number and sent code describe the moment right after the
// action; the two last fields describe the store once the basket has been saved.
struct TransitionCase {
  const char* name;
  Start start;
  Action action;
  bool lineGone;  // after the action
  uint8 state;
  uint32 number;
  // The first message the action causes. For a save, the test itself appends BASKET_SAVED to the
  // expected codes.
  uint32 sentCode;
  // Empty means that no row is left. As these baskets have a single line, it also means that the
  // basket is gone.
  std::vector<std::string> storedAfterSave;
  // Start stock plus the number already stored, less the final number. A stored 2 typed to 4 gives
  // 10 + 2 - 4 = 8.
  int32 suppliesAfterSave;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TransitionCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const TransitionCase& c, std::ostream* out)
{
  *out << c.name;
}

// The fixture already derives from the GoogleTest base class, so only the parameter interface is
// added here.
class LineTransitions : public StockedTillTest, public ::testing::WithParamInterface<TransitionCase> {};

// Brings a line into the start state, performs one action, checks the line and the messages, then
// saves if the action was not a save and checks the store.
TEST_P(LineTransitions, FollowTheStateTable)
{
  const TransitionCase& param = GetParam();
  // These two starts need a line that was never stored, so they scan once into a new basket and
  // begin with the number 1. The others use the stored basket with its 2.
  const bool onNewBasket = param.start == Start::kNew || param.start == Start::kRemovedNeverStored;
  const int32 basketId = onNewBasket ? kNewBasket : StockedWorld::kSingle;
  if (onNewBasket)
    Do(SellMessage("4001", kNewBasket));
  basket_f* basket = Basket(basketId);
  ASSERT_NE(basket, nullptr);
  trade_info* line = basket->LineAt(0);
  if (param.start == Start::kChanged)
    Do(UpdateTradeMessage(line, 3));
  if (param.start == Start::kRemoved || param.start == Start::kRemovedNeverStored)
    Do(RemoveTradeMessage(line));
  // Drops the messages of the set-up, so that the next call returns only those of the action.
  NewMessages();

  switch (param.action) {
    case Action::kScan: Do(SellMessage("4001", basketId)); break;
    case Action::kTypeFour: Do(UpdateTradeMessage(line, 4)); break;
    case Action::kRemove: Do(RemoveTradeMessage(line)); break;
    case Action::kSave: Do(SaveTradeMessage(basket)); break;
  }

  std::vector<BMessage> sent = NewMessages();
  std::vector<uint32> expectedCodes{param.sentCode};
  if (param.action == Action::kSave) {
    expectedCodes.push_back(BASKET_SAVED);  // the answer to the save, after the lines
  }
  ASSERT_EQ(CodesOf(sent), expectedCodes);
  if (param.action == Action::kSave) {
    EXPECT_EQ(sent.back().GetPointer("basket"), basket);
  }
  // The code decides what the message carries: the product after a save, the line for added or
  // updated lines. For UPDATE_BASKET only the code is checked.
  if (param.sentCode == UPDATE_PRODUCT) {
    EXPECT_EQ(sent[0].GetPointer("product"), Product(world.a));
  } else if (param.sentCode != UPDATE_BASKET) {
    EXPECT_EQ(sent[0].GetPointer("tradeinfo"), line);
  }

  {
    // The lock is held while the guard is asked, and the block releases it before the next message
    // is sent.
    BAutolock lock(App().Guard().Lock());
    EXPECT_EQ(App().Guard().HoldsLine(line), !param.lineGone);
  }
  // A line that is gone has been deleted, so its pointer may be compared but not followed.
  if (!param.lineGone) {
    EXPECT_EQ(line->state, param.state);
    EXPECT_EQ(line->trade->number, param.number);
    // The line is the only one in its basket, so the basket's sum is the line's own: number x
    // 2.50.
    EXPECT_EQ(basket->sum, Price(param.number * 2.5));
    EXPECT_EQ(basket->saved, param.action == Action::kSave);
  }

  // When the action was a save, a second one must not be sent: it may already have deleted the
  // basket this pointer names.
  if (param.action != Action::kSave)
    Do(SaveTradeMessage(basket));
  EXPECT_EQ(StoredNumbers(basketId, world.a), param.storedAfterSave);
  EXPECT_EQ(StoredSupplies(world.a), param.suppliesAfterSave);
  EXPECT_EQ(Product(world.a)->supplies, param.suppliesAfterSave);

  basket_f* after = Basket(basketId);
  BAutolock lock(App().Guard().Lock());
  if (param.storedAfterSave.empty()) {
    // The basket's only line is gone, and so is the basket.
    EXPECT_EQ(after, nullptr);
    // From here the old pointers serve only as keys for lookups, because both objects are deleted.
    EXPECT_FALSE(App().Guard().HoldsBasket(basket));
    EXPECT_EQ(App().BasketsList().IndexOf(basket), -1);
    EXPECT_FALSE(App().Guard().HoldsLine(line));
  } else {
    ASSERT_EQ(after, basket);
    EXPECT_TRUE(basket->saved);
    EXPECT_EQ(line->state, TRADE_STATE_NONE);
    EXPECT_EQ(line->savedNumber, line->trade->number);
    EXPECT_EQ(std::to_string(line->trade->number), param.storedAfterSave.back());
    EXPECT_NE(line->trade->id, -1);
  }
}

using S = std::vector<std::string>;

// Each of the five start states meets each of the four actions, 20 cases in all. For StoredScan
// the number goes from 2 to 3 and the stock to 10 + 2 - 3 = 9. Where the line is gone, the zeros
// for state and number are fillers that the test does not read. The names become part of the test
// names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
  StateTable, LineTransitions,
  ::testing::Values(
    TransitionCase{"StoredScan", Start::kStored, Action::kScan, false, TRADE_STATE_UPDATE, 3, UPDATE_TRADE, S{"3"}, 9},
    TransitionCase{"StoredType", Start::kStored, Action::kTypeFour, false, TRADE_STATE_UPDATE, 4, UPDATE_TRADE, S{"4"}, 8},
    TransitionCase{"StoredRemove", Start::kStored, Action::kRemove, false, TRADE_STATE_REMOVE, 0, UPDATE_BASKET, S{}, 12},
    TransitionCase{"StoredSave", Start::kStored, Action::kSave, false, TRADE_STATE_NONE, 2, UPDATE_PRODUCT, S{"2"}, 10},
    TransitionCase{"NewScan", Start::kNew, Action::kScan, false, TRADE_STATE_ADD, 2, UPDATE_TRADE, S{"2"}, 8},
    TransitionCase{"NewType", Start::kNew, Action::kTypeFour, false, TRADE_STATE_ADD, 4, UPDATE_TRADE, S{"4"}, 6},
    TransitionCase{"NewRemove", Start::kNew, Action::kRemove, false, TRADE_STATE_REMOVE, 0, UPDATE_BASKET, S{}, 10},
    TransitionCase{"NewSave", Start::kNew, Action::kSave, false, TRADE_STATE_NONE, 1, UPDATE_PRODUCT, S{"1"}, 9},
    TransitionCase{"ChangedScan", Start::kChanged, Action::kScan, false, TRADE_STATE_UPDATE, 4, UPDATE_TRADE, S{"4"}, 8},
    TransitionCase{"ChangedType", Start::kChanged, Action::kTypeFour, false, TRADE_STATE_UPDATE, 4, UPDATE_TRADE, S{"4"}, 8},
    TransitionCase{"ChangedRemove", Start::kChanged, Action::kRemove, false, TRADE_STATE_REMOVE, 0, UPDATE_BASKET, S{}, 12},
    TransitionCase{"ChangedSave", Start::kChanged, Action::kSave, false, TRADE_STATE_NONE, 3, UPDATE_PRODUCT, S{"3"}, 9},
    TransitionCase{"RemovedScan", Start::kRemoved, Action::kScan, false, TRADE_STATE_UPDATE, 1, ADD_TRADE, S{"1"}, 11},
    TransitionCase{"RemovedType", Start::kRemoved, Action::kTypeFour, false, TRADE_STATE_UPDATE, 4, UPDATE_TRADE, S{"4"}, 8},
    TransitionCase{"RemovedRemove", Start::kRemoved, Action::kRemove, false, TRADE_STATE_REMOVE, 0, UPDATE_BASKET, S{}, 12},
    TransitionCase{"RemovedSave", Start::kRemoved, Action::kSave, true, 0, 0, UPDATE_PRODUCT, S{}, 12},
    // A line removed before it was ever stored: dropped without the store; scanned again, it is
    // inserted as a new line.
    TransitionCase{"NeverStoredScan", Start::kRemovedNeverStored, Action::kScan, false, TRADE_STATE_UPDATE, 1, ADD_TRADE, S{"1"}, 9},
    TransitionCase{"NeverStoredType", Start::kRemovedNeverStored, Action::kTypeFour, false, TRADE_STATE_UPDATE, 4, UPDATE_TRADE, S{"4"}, 6},
    TransitionCase{"NeverStoredRemove", Start::kRemovedNeverStored, Action::kRemove, false, TRADE_STATE_REMOVE, 0, UPDATE_BASKET, S{}, 10},
    TransitionCase{"NeverStoredSave", Start::kRemovedNeverStored, Action::kSave, true, 0, 0, UPDATE_PRODUCT, S{}, 10}),
  [](const auto& info) { return std::string(info.param.name); });

// Two scans and a removal before any save leave nothing to undo in the store. The save still
// visits the line, as its trace shows, and drops it together with the emptied basket; the stock
// ends at its start value of 10.
TEST_F(SellingTest, ANeverStoredRemovedLineLeavesTheStoreAlone)
{
  Do(SellMessage("4001", kNewBasket));
  Do(SellMessage("4001", kNewBasket));
  basket_f* basket = Basket(kNewBasket);
  Do(RemoveTradeMessage(basket->LineAt(0)));
  testing::internal::CaptureStdout();
  Do(SaveTradeMessage(basket));
  std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace.find("SQLiteConnection::Exec("), std::string::npos) << trace;
  EXPECT_NE(trace.find("save : product id = " + std::to_string(world.a) + " \n"), std::string::npos);
  EXPECT_EQ(Basket(kNewBasket), nullptr);
  EXPECT_EQ(Product(world.a)->supplies, 10);
}

TEST_F(SellingTest, ALineChangedAfterItsSaveIsStoredAgain)
{
  Do(SellMessage("4001", kNewBasket));
  basket_f* basket = Basket(kNewBasket);
  Do(SaveTradeMessage(basket));
  EXPECT_EQ(StoredNumbers(kNewBasket, world.a), (S{"1"}));
  EXPECT_EQ(StoredSupplies(world.a), 9);

  // Paged back and sold once more: the same row is updated and the stock lowered by one more.
  Do(SellMessage("4001", kNewBasket));
  EXPECT_EQ(basket->LineAt(0)->state, TRADE_STATE_UPDATE);
  EXPECT_FALSE(basket->saved);
  Do(SaveTradeMessage(basket));
  EXPECT_EQ(StoredNumbers(kNewBasket, world.a), (S{"2"}));
  EXPECT_EQ(StoredSupplies(world.a), 8);
  // The stocked world has four rows and this sale adds one. A second insert in place of the update
  // would make six.
  EXPECT_EQ(StoredValue("SELECT count(*) FROM trades"), "5");
}

}  // namespace
