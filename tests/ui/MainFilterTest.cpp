// Tests of the shortcut keys: messages changed in place, basket keys, and their order with scans.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/interface/InterfaceDefs.h"
#include "tests/support/RecordingLooper.h"
#include "tests/support/Watchdog.h"
#include "ui/BarcodeFilter.h"
#include "ui/MainFilter.h"
#include "ui/Theme.h"

using namespace std::chrono_literals;

namespace {

BMessage KeyMessage(int8 byte, int32 key, const char* bytes = nullptr)
{
  BMessage message(B_KEY_DOWN);
  const char text[2] = {char(byte), 0};
  message.AddString("bytes", bytes ? bytes : text);
  message.AddInt8("byte", byte);
  message.AddInt32("key", key);
  return message;
}

BMessage Framing()
{
  BMessage message(B_UNMAPPED_KEY_DOWN);
  message.AddInt32("key", PRE_POST_FIX);
  return message;
}

constexpr uint32 kNothing = 0;

struct KeyCase {
  const char* name;
  int8 byte;
  int32 key;
  uint32 delivered;  // the code the key message goes on with
  uint32 posted;     // the message posted after it, or kNothing
};

// Raw codes of a German PC keyboard for the plain keys below.
const std::vector<KeyCase> kKeyCases = {
  {"escape", B_ESCAPE, B_ESCAPE_KEY, ESCAPE_PRESSED, kNothing},
  {"left arrow", B_LEFT_ARROW, 0x61, B_KEY_DOWN, PREV_BASKET},
  {"right arrow", B_RIGHT_ARROW, 0x63, B_KEY_DOWN, NEXT_BASKET},
  {"space", B_SPACE, 0x5e, B_KEY_DOWN, SAVE_BASKET},
  {"F2", B_FUNCTION_KEY, B_F2_KEY, MANUAL_ENTER_REQUEST, kNothing},
  {"F9", B_FUNCTION_KEY, B_F9_KEY, INVALID_REQUEST, kNothing},
  {"F1", B_FUNCTION_KEY, B_F1_KEY, B_KEY_DOWN, kNothing},
  {"F10", B_FUNCTION_KEY, B_F10_KEY, B_KEY_DOWN, kNothing},
  {"digit", '4', 0x15, B_KEY_DOWN, kNothing},
  {"backspace", B_BACKSPACE, 0x1e, B_KEY_DOWN, kNothing},
  {"enter", B_ENTER, 0x47, B_KEY_DOWN, kNothing},
  {"up arrow", B_UP_ARROW, 0x57, B_KEY_DOWN, kNothing},
};

TEST(MainFilterTest, ShortcutKeysChangeTheMessageInPlaceAndAlwaysDispatch)
{
  for (const KeyCase& c : kKeyCases) {
    MainFilter filter;  // in no looper: nothing can be posted, nothing breaks
    BMessage message = KeyMessage(c.byte, c.key);
    const std::vector<std::string> fields = message.FieldNames();
    BHandler* target = nullptr;
    EXPECT_EQ(filter.Filter(&message, &target), B_DISPATCH_MESSAGE) << c.name;
    EXPECT_EQ(message.what, c.delivered) << c.name;
    EXPECT_EQ(message.FieldNames(), fields) << c.name;
    EXPECT_EQ(target, nullptr);
  }
}

TEST(MainFilterTest, AKeyMessageWithoutFieldsPassesUnchanged)
{
  MainFilter filter;
  BMessage message(B_KEY_DOWN);
  BHandler* target = nullptr;
  EXPECT_EQ(filter.Filter(&message, &target), B_DISPATCH_MESSAGE);
  EXPECT_EQ(message.what, B_KEY_DOWN);
}

// Filters installed on a looper as on a window: the log shows what reached the handler, in order.
class InstalledFilterTest : public ::testing::Test {
protected:
  InstalledFilterTest()
  {
    looper = new RecordingLooper(log, {}, "filtered window");
    looper->AddCommonFilter(new MainFilter);
  }
  ~InstalledFilterTest() override
  {
    looper->Lock();
    looper->Quit();
  }

  // Posts the messages, then waits until the looper has handled them and what they posted.
  std::vector<BMessage> Deliver(const std::vector<BMessage>& messages, size_t expected)
  {
    log->Clear();
    // Holding the lock keeps the looper from starting on them until all are queued, so what the
    // filters post comes after them.
    looper->Lock();
    for (BMessage message : messages)
      looper->PostMessage(&message);
    looper->Unlock();
    EXPECT_TRUE(log->WaitForCount(expected, 30s));
    BMessage barrier(kBarrierCode);
    BMessenger(looper).SendMessage(&barrier, &barrier);
    return log->Messages();
  }

  Watchdog watchdog{30s, "installed filter test"};
  std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
  RecordingLooper* looper;
};

TEST_F(InstalledFilterTest, BasketKeysPostTheirMessageToTheWindowAfterTheKey)
{
  looper->Run();
  for (const KeyCase& c : kKeyCases) {
    const size_t expected = c.posted == kNothing ? 1 : 2;
    std::vector<BMessage> got = Deliver({KeyMessage(c.byte, c.key)}, expected);
    ASSERT_EQ(got.size(), expected) << c.name;
    EXPECT_EQ(got[0].what, c.delivered) << c.name;
    if (c.posted != kNothing) {
      EXPECT_EQ(got[1].what, c.posted) << c.name;
      EXPECT_TRUE(got[1].IsEmpty()) << c.name;
    }
  }
}

TEST_F(InstalledFilterTest, OnlyKeyPressesAreLookedAt)
{
  looper->Run();
  BMessage release = KeyMessage(B_ESCAPE, B_ESCAPE_KEY);
  release.what = B_KEY_UP;
  BMessage unmapped(B_UNMAPPED_KEY_DOWN);
  unmapped.AddInt32("key", B_F2_KEY);
  BMessage other(B_MOUSE_DOWN);
  other.AddInt8("byte", B_SPACE);
  std::vector<BMessage> got = Deliver({release, unmapped, other}, 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].what, B_KEY_UP);
  EXPECT_EQ(got[1].what, B_UNMAPPED_KEY_DOWN);
  EXPECT_EQ(got[2].what, B_MOUSE_DOWN);
}

// The main window's order: the shortcut filter sees a scan's keys before the barcode filter
// swallows them.
TEST_F(InstalledFilterTest, BeforeTheBarcodeFilterEscapeAndSpaceActInTheMiddleOfAScan)
{
  looper->AddCommonFilter(new BarcodeFilter);
  looper->Run();
  std::vector<BMessage> got = Deliver(
    {
      Framing(),
      KeyMessage('4', 0x15),
      KeyMessage(B_ESCAPE, B_ESCAPE_KEY),
      KeyMessage('0', 0x1b),
      KeyMessage(B_SPACE, 0x5e),
      KeyMessage('1', 0x12),
      Framing(),
    },
    4);
  std::vector<uint32> codes;
  for (const BMessage& m : got)
    codes.push_back(m.what);
  // The opening framing key goes on; escape was turned into ESCAPE_PRESSED before the barcode
  // filter saw it; space was swallowed into the barcode but had posted its message already.
  EXPECT_EQ(codes, (std::vector<uint32>{B_UNMAPPED_KEY_DOWN, ESCAPE_PRESSED, BARCODE_ENTERED, SAVE_BASKET}));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_STREQ(got[2].GetString("barcode", "<none>"), "40 1");
}

// An arrow is nothing a scanner sends: the barcode is given up, and the arrow acts as it does
// outside a scan, as do the keys after it.
TEST_F(InstalledFilterTest, AnArrowInTheMiddleOfAScanEndsItAndActs)
{
  looper->AddCommonFilter(new BarcodeFilter);
  looper->Run();
  std::vector<BMessage> got = Deliver({Framing(), KeyMessage('4', 0x15), KeyMessage(B_LEFT_ARROW, 0x61),
                                       KeyMessage('5', 0x16)},
                                      4);
  std::vector<uint32> codes;
  for (const BMessage& m : got)
    codes.push_back(m.what);
  EXPECT_EQ(codes, (std::vector<uint32>{B_UNMAPPED_KEY_DOWN, B_KEY_DOWN, B_KEY_DOWN, PREV_BASKET}));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].GetInt8("byte", 0), B_LEFT_ARROW);
  EXPECT_EQ(got[2].GetInt8("byte", 0), '5');
}

}  // namespace
