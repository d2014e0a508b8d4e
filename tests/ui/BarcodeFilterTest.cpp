#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Constants.h"
#include "kit/app/Message.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/kernel/OS.h"
#include "ui/BarcodeFilter.h"

namespace {

constexpr bigtime_t kMs = 1000;

BMessage KeyMessage(const char* bytes, int32 key = 0)
{
  BMessage message(B_KEY_DOWN);
  message.AddString("bytes", bytes);
  message.AddInt8("byte", int8(bytes[0]));
  message.AddInt32("key", key);
  message.AddInt32("modifiers", 0);
  return message;
}

BMessage UnmappedKey(int32 key)
{
  BMessage message(B_UNMAPPED_KEY_DOWN);
  message.AddInt32("key", key);
  message.AddInt32("modifiers", 0);
  return message;
}

// A barcode filter on a clock the test moves by hand; it starts far from boot, as the real one.
class BarcodeFilterTest : public ::testing::Test {
protected:
  filter_result Feed(BMessage* message) { return filter.Filter(message, &target); }

  // A framing key; returns the message as the filter left it.
  BMessage Framing(filter_result* result = nullptr)
  {
    BMessage message = UnmappedKey(PRE_POST_FIX);
    filter_result r = Feed(&message);
    if (result)
      *result = r;
    return message;
  }

  // Characters typed as key strokes, each of which the filter must swallow while reading.
  void Type(const std::vector<std::string>& keys)
  {
    for (const std::string& key : keys) {
      BMessage message = KeyMessage(key.c_str());
      EXPECT_EQ(Feed(&message), B_SKIP_MESSAGE) << "key " << key;
    }
  }

  // A whole scan: framing key, characters, framing key; returns the closing message.
  BMessage Scan(const std::vector<std::string>& keys)
  {
    filter_result start;
    BMessage opening = Framing(&start);
    EXPECT_EQ(start, B_DISPATCH_MESSAGE);
    EXPECT_EQ(opening.what, B_UNMAPPED_KEY_DOWN);
    EXPECT_TRUE(filter.IsReading());
    Type(keys);
    filter_result end;
    BMessage closing = Framing(&end);
    EXPECT_EQ(end, B_DISPATCH_MESSAGE);
    EXPECT_FALSE(filter.IsReading());
    return closing;
  }

  bigtime_t now = 5000000;
  BarcodeFilter filter{[this] { return now; }};
  BHandler* target = nullptr;
};

TEST_F(BarcodeFilterTest, DigitsBetweenFramingKeysBecomeOneBarcodeAndAreSkipped)
{
  testing::internal::CaptureStdout();
  BMessage closing = Scan({"4", "0", "1", "2"});
  const std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(closing.what, BARCODE_ENTERED);
  EXPECT_STREQ(closing.GetString("barcode", "<none>"), "4012");
  // The key message's own fields stay.
  EXPECT_EQ(closing.GetInt32("key", 0), PRE_POST_FIX);
  EXPECT_TRUE(closing.HasField("modifiers"));
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(output,
            "unmapped barcode key: 92\n"
            "barcode key: 4\n"
            "barcode key: 0\n"
            "barcode key: 1\n"
            "barcode key: 2\n"
            "unmapped barcode key: 92\n"
            "barcode readed: 4012\n");
}

TEST_F(BarcodeFilterTest, KeysWhoseTextHoldsALowerCaseBAreLeftOut)
{
  struct Case {
    std::vector<std::string> keys;
    const char* barcode;
  };
  const std::vector<Case> cases = {
    {{"a", "b", "c"}, "ac"},
    {{"B", "b", "1"}, "B1"},
    {{"ab", "1"}, "1"},  // a key text with a "b" anywhere is skipped whole
    {{"b"}, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    BMessage closing = Scan(c.keys);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(closing.GetString("barcode", "<none>"), c.barcode);
    // Skipped keys are still reported.
    for (const std::string& key : c.keys)
      EXPECT_NE(output.find("barcode key: " + key + "\n"), std::string::npos) << key;
    now += 100 * kMs;
  }
}

TEST_F(BarcodeFilterTest, ASecondFramingKeyTooSoonAfterAStartGivesAnEmptyBarcode)
{
  struct Case {
    bigtime_t afterStart;
    bool startsNewBarcode;
  };
  const std::vector<Case> cases = {
    {30 * kMs, false},
    {49999, false},
    {50 * kMs, true},
    {60 * kMs, true},
  };
  for (const Case& c : cases) {
    const bigtime_t start = now;
    Framing();
    Type({"7"});
    now = start + 10 * kMs;
    BMessage closing = Framing();
    ASSERT_EQ(closing.what, BARCODE_ENTERED);
    ASSERT_STREQ(closing.GetString("barcode", ""), "7");

    now = start + c.afterStart;
    filter_result result;
    BMessage third = Framing(&result);
    EXPECT_EQ(result, B_DISPATCH_MESSAGE);
    if (c.startsNewBarcode) {
      EXPECT_EQ(third.what, B_UNMAPPED_KEY_DOWN) << c.afterStart;
      EXPECT_FALSE(third.HasField("barcode"));
      EXPECT_TRUE(filter.IsReading());
      now += 10 * kMs;
      EXPECT_EQ(Framing().what, BARCODE_ENTERED);  // back to idle for the next case
    } else {
      EXPECT_EQ(third.what, BARCODE_ENTERED) << c.afterStart;
      EXPECT_STREQ(third.GetString("barcode", "<none>"), "");
      EXPECT_FALSE(filter.IsReading());
    }
    now += 1000 * kMs;
  }
}

TEST_F(BarcodeFilterTest, AFramingKeyRightAfterBootEndsAnEmptyBarcode)
{
  // The last start counts from 0, so within 50 ms of boot a framing key cannot start a barcode.
  now = 20 * kMs;
  BMessage first = Framing();
  EXPECT_EQ(first.what, BARCODE_ENTERED);
  EXPECT_STREQ(first.GetString("barcode", "<none>"), "");
}

TEST_F(BarcodeFilterTest, OtherKeysAndMessagesPassUntouched)
{
  const std::vector<BMessage> messages = {
    UnmappedKey(93), UnmappedKey(PRE_POST_FIX - 1), UnmappedKey(0), KeyMessage("4", 0x14),
    BMessage(B_KEY_UP), BMessage(B_MOUSE_DOWN), BMessage(SAVE_BASKET), BMessage(B_UNMAPPED_KEY_DOWN),
  };
  for (const BMessage& original : messages) {
    BMessage message(original);
    EXPECT_EQ(Feed(&message), B_DISPATCH_MESSAGE);
    EXPECT_EQ(message.what, original.what);
    EXPECT_EQ(message.FieldNames(), original.FieldNames());
    EXPECT_FALSE(filter.IsReading());
  }

  // While reading, only key presses are swallowed; an unmapped key other than the framing key
  // and a key release go on and leave the barcode alone.
  Framing();
  for (const BMessage& original : {UnmappedKey(93), BMessage(B_KEY_UP)}) {
    BMessage message(original);
    EXPECT_EQ(Feed(&message), B_DISPATCH_MESSAGE);
    EXPECT_EQ(message.what, original.what);
  }
  Type({"5"});
  EXPECT_STREQ(Framing().GetString("barcode", ""), "5");
}

TEST_F(BarcodeFilterTest, ALostEndKeySwallowsAllTypingIntoTheNextBarcode)
{
  Framing();
  Type({"1", "2"});
  now += 10 * 1000 * kMs;  // the end key never came; the assistant types on later
  Type({"3", " ", "x"});
  BMessage closing = Framing();
  EXPECT_STREQ(closing.GetString("barcode", ""), "123 x");
}

TEST_F(BarcodeFilterTest, AKeyWithoutTextIsSkippedAndAddsNothing)
{
  Framing();
  BMessage bare(B_KEY_DOWN);
  bare.AddInt32("key", 0x14);
  EXPECT_EQ(Feed(&bare), B_SKIP_MESSAGE);
  Type({"9"});
  EXPECT_STREQ(Framing().GetString("barcode", ""), "9");
}

TEST_F(BarcodeFilterTest, LongAndOddBarcodesAreTakenAsTyped)
{
  std::vector<std::string> keys;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    std::string key(1, char('0' + i % 10));
    keys.push_back(key);
    expected += key;
  }
  for (const char* odd : {"\"", "'", "\t", "ü", "€", "\\", "%s", ";"}) {
    keys.push_back(odd);
    expected += odd;
  }
  testing::internal::CaptureStdout();
  BMessage closing = Scan(keys);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(closing.GetString("barcode", "")), expected);
  // The text goes out as an argument, never as a format.
  EXPECT_NE(output.find("barcode key: %s\n"), std::string::npos);
  EXPECT_NE(output.find("barcode readed: " + expected + "\n"), std::string::npos);
}

TEST(BarcodeFilterClockTest, TheDefaultClockIsTheSystemTime)
{
  BarcodeFilter filter;
  BHandler* target = nullptr;
  snooze(60 * kMs);  // well past any start, whatever the uptime of a fresh process
  BMessage start = UnmappedKey(PRE_POST_FIX);
  ASSERT_EQ(filter.Filter(&start, &target), B_DISPATCH_MESSAGE);
  ASSERT_TRUE(filter.IsReading());
  BMessage end = UnmappedKey(PRE_POST_FIX);
  filter.Filter(&end, &target);
  ASSERT_EQ(end.what, BARCODE_ENTERED);

  snooze(60 * kMs);
  BMessage next = UnmappedKey(PRE_POST_FIX);
  filter.Filter(&next, &target);
  EXPECT_EQ(next.what, B_UNMAPPED_KEY_DOWN);
  EXPECT_TRUE(filter.IsReading());
}

}  // namespace
