// Tests of the barcode filter: framing keys, bursts at scanner speed and keys that end a scan.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MessageCodes.h"
#include "kit/app/Message.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/kernel/OS.h"
#include "ui/BarcodeFilter.h"
#include "ui/Theme.h"
#include "ui/Timer.h"

namespace {

constexpr bigtime_t kMs = 1000;

BMessage KeyMessage(const char* bytes, int32 key = 0, uint32 modifiers = 0)
{
  BMessage message(B_KEY_DOWN);
  message.AddString("bytes", bytes);
  message.AddInt8("byte", int8(bytes[0]));
  message.AddInt32("key", key);
  message.AddInt32("modifiers", int32(modifiers));
  return message;
}

BMessage UnmappedKey(int32 key, uint32 modifiers = 0)
{
  BMessage message(B_UNMAPPED_KEY_DOWN);
  message.AddInt32("key", key);
  message.AddInt32("modifiers", int32(modifiers));
  return message;
}

// A key message as the display makes it: stamped with the time the key was struck.
BMessage Stamped(BMessage message, bigtime_t when)
{
  message.AddInt64("when", when);
  return message;
}

constexpr int32 kLeftShiftKey = 0x4b;
constexpr int32 kLeftAltKey = 0x5d;
constexpr int32 kAltGrKey = 0x5f;

// A clock that reads the test's time; the filter in no window starts no wake-up on it.
class HandClock : public TimerClock {
public:
  explicit HandClock(const bigtime_t& now) : fNow(now) {}
  bigtime_t Now() override { return fNow; }
  kit::PendingWork::Hold SleepUntil(bigtime_t) override
  {
    ADD_FAILURE() << "a filter in no window waits for nothing";
    return {};
  }

private:
  const bigtime_t& fNow;
};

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
  BarcodeFilter filter{std::make_shared<HandClock>(now)};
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
    UnmappedKey(93), UnmappedKey(PRE_POST_FIX - 1), UnmappedKey(0), KeyMessage("\x08", 0x1e),
    BMessage(B_KEY_UP), BMessage(B_MOUSE_DOWN), BMessage(SAVE_BASKET), BMessage(B_UNMAPPED_KEY_DOWN),
  };
  for (const BMessage& original : messages) {
    BMessage message(original);
    EXPECT_EQ(Feed(&message), B_DISPATCH_MESSAGE);
    EXPECT_EQ(message.what, original.what);
    EXPECT_EQ(message.FieldNames(), original.FieldNames());
    EXPECT_FALSE(filter.IsReading());
  }

  // While reading, only key presses are swallowed; Shift (a scanner types capitals with it) and
  // a key release go on and leave the barcode alone.
  Framing();
  for (const BMessage& original : {UnmappedKey(kLeftShiftKey), BMessage(B_KEY_UP)}) {
    BMessage message(original);
    EXPECT_EQ(Feed(&message), B_DISPATCH_MESSAGE);
    EXPECT_EQ(message.what, original.what);
  }
  Type({"5"});
  EXPECT_STREQ(Framing().GetString("barcode", ""), "5");
}

// A framing key whose next key never comes in time (a stray press of the left Control key, a
// lost end key) swallows nothing after a scanner's longest pause: what comes later is handled as
// if no barcode had been begun.
TEST_F(BarcodeFilterTest, ABarcodeWhoseNextKeyComesTooLateIsGivenUp)
{
  struct Case {
    const char* name;
    bigtime_t pause;
    bool givenUp;
  };
  const std::vector<Case> cases = {
    {"a scanner's pause", 20 * kMs, false},
    {"the longest pause", BarcodeFilter::kLongestPause, false},
    {"just longer", BarcodeFilter::kLongestPause + 1, true},
    {"ten seconds", 10 * 1000 * kMs, true},
  };
  for (const Case& c : cases) {
    // After the start key alone: a key typed later (backspace, which this filter never holds
    // back as typing, so that what it does with it shows at once).
    Framing();
    now += c.pause;
    BMessage key = KeyMessage("\x08", 0x1e);
    EXPECT_EQ(Feed(&key), c.givenUp ? B_DISPATCH_MESSAGE : B_SKIP_MESSAGE) << c.name;
    EXPECT_EQ(filter.IsReading(), !c.givenUp) << c.name;
    if (!c.givenUp) {
      EXPECT_STREQ(Framing().GetString("barcode", "<none>"), "\x08") << c.name;
    }
    now += 1000 * kMs;

    // After a start key and two characters, the next framing key: the end of the barcode, or,
    // given up, the start of the next scan, which then reads whole.
    Framing();
    Type({"1", "2"});
    now += c.pause;
    BMessage next = Framing();
    if (c.givenUp) {
      EXPECT_EQ(next.what, B_UNMAPPED_KEY_DOWN) << c.name;
      EXPECT_TRUE(filter.IsReading()) << c.name;
      Type({"4", "0", "0", "3"});
      EXPECT_STREQ(Framing().GetString("barcode", "<none>"), "4003") << c.name;
    } else {
      EXPECT_STREQ(next.GetString("barcode", "<none>"), "12") << c.name;
    }
    EXPECT_FALSE(filter.IsReading()) << c.name;
    now += 1000 * kMs;
  }
}

// Keys a scanner never sends inside a barcode end the reading, and the key goes on as usual;
// what a scanner may send (capitals with Shift, AltGr characters, escape, which keeps its
// meaning) leaves the barcode alone.
TEST_F(BarcodeFilterTest, AKeyNoScannerSendsGivesTheBarcodeUpAndGoesOn)
{
  BMessage manualEntry = KeyMessage("\x10", B_F2_KEY);
  manualEntry.what = MANUAL_ENTER_REQUEST;  // what MainFilter made of F2
  BMessage escape = KeyMessage("\x1b", B_ESCAPE_KEY);
  escape.what = ESCAPE_PRESSED;
  struct Case {
    const char* name;
    BMessage key;
    bool givesUp;
  };
  const std::vector<Case> cases = {
    {"F1", KeyMessage("\x10", B_F1_KEY), true},
    {"F2 as MainFilter left it", manualEntry, true},
    {"left arrow", KeyMessage("\x1c", 0x61), true},
    {"right arrow", KeyMessage("\x1d", 0x63), true},
    {"up arrow", KeyMessage("\x1e", 0x57), true},
    {"down arrow", KeyMessage("\x1f", 0x62), true},
    {"home", KeyMessage("\x01", 0x20), true},
    {"delete", KeyMessage("\x7f", 0x34), true},
    {"Ctrl+C", KeyMessage("c", 0x4e, B_CONTROL_KEY | B_LEFT_CONTROL_KEY), true},
    {"Alt+4", KeyMessage("4", 0x15, B_COMMAND_KEY), true},
    {"the Alt key", UnmappedKey(kLeftAltKey, B_CONTROL_KEY), true},
    {"the AltGr key", UnmappedKey(kAltGrKey), false},
    {"Shift+A", KeyMessage("A", 0x3c, B_SHIFT_KEY | B_LEFT_SHIFT_KEY), false},
    {"AltGr+Q", KeyMessage("@", 0x27, B_OPTION_KEY | B_RIGHT_OPTION_KEY), false},
    {"the Shift key", UnmappedKey(kLeftShiftKey), false},
    {"escape", escape, false},
  };
  for (const Case& c : cases) {
    Framing();
    Type({"4", "0"});
    BMessage key(c.key);
    const filter_result result = Feed(&key);
    EXPECT_EQ(filter.IsReading(), !c.givesUp) << c.name;
    if (c.givesUp) {
      EXPECT_EQ(result, B_DISPATCH_MESSAGE) << c.name;
      EXPECT_EQ(key.what, c.key.what) << c.name;
      EXPECT_EQ(key.FieldNames(), c.key.FieldNames()) << c.name;
      // The next framing key opens a barcode, which reads whole.
      now += 100 * kMs;
      EXPECT_EQ(Scan({"4", "0", "0", "3"}).GetString("barcode", "<none>"), std::string("4003")) << c.name;
    } else {
      Type({"1"});
      const std::string expected = c.key.what == B_KEY_DOWN ? std::string("40") + c.key.GetString("bytes", "") + "1"
                                                            : std::string("401");
      EXPECT_EQ(Framing().GetString("barcode", "<none>"), expected) << c.name;
    }
    now += 1000 * kMs;
  }
}

// The left Control key is the framing key; used as a modifier it must leave nothing swallowed.
TEST_F(BarcodeFilterTest, TheControlKeyUsedAsAModifierSwallowsNothingAfterwards)
{
  struct Case {
    const char* name;
    std::vector<BMessage> keys;  // struck 1 ms apart
  };
  const std::vector<Case> cases = {
    {"Ctrl+Alt+F2",
     {UnmappedKey(PRE_POST_FIX), UnmappedKey(kLeftAltKey, B_CONTROL_KEY),
      KeyMessage("\x10", B_F2_KEY, B_CONTROL_KEY | B_COMMAND_KEY)}},
    {"Ctrl+C", {UnmappedKey(PRE_POST_FIX), KeyMessage("c", 0x4e, B_CONTROL_KEY)}},
    {"Alt, then Ctrl", {UnmappedKey(kLeftAltKey), UnmappedKey(PRE_POST_FIX, B_COMMAND_KEY)}},
    {"a lone Ctrl", {UnmappedKey(PRE_POST_FIX)}},
  };
  for (const Case& c : cases) {
    for (const BMessage& original : c.keys) {
      BMessage key(original);
      EXPECT_EQ(Feed(&key), B_DISPATCH_MESSAGE) << c.name;
      now += kMs;
    }
    // A person's next keys, at a person's pace: an arrow and backspace reach the views.
    now += BarcodeFilter::kLongestPause;
    for (const char* typed : {"\x1f", "\x08"}) {
      BMessage key = KeyMessage(typed);
      EXPECT_EQ(Feed(&key), B_DISPATCH_MESSAGE) << c.name << " " << int(typed[0]);
    }
    EXPECT_FALSE(filter.IsReading()) << c.name;
    // And the next scan is read as a scan.
    now += 100 * kMs;
    EXPECT_EQ(Scan({"4", "0", "0", "2"}).GetString("barcode", "<none>"), std::string("4002")) << c.name;
    now += 1000 * kMs;
  }
}

// What counts is when a key was struck, not when the window got to it: a busy window that
// handles a scan's keys late still reads them as one scan, and a framing key struck twice within
// the start gap is still one.
TEST_F(BarcodeFilterTest, KeysAreTimedByWhenTheyWereStruck)
{
  const bigtime_t struck = now;
  now += 10 * 1000 * kMs;  // the window handles them ten seconds later
  BMessage start = Stamped(UnmappedKey(PRE_POST_FIX), struck);
  EXPECT_EQ(Feed(&start), B_DISPATCH_MESSAGE);
  EXPECT_TRUE(filter.IsReading());
  for (const char* digit : {"4", "0", "0", "1"}) {
    BMessage key = Stamped(KeyMessage(digit), struck + kMs);
    EXPECT_EQ(Feed(&key), B_SKIP_MESSAGE);
    now += 1000 * kMs;
  }
  BMessage end = Stamped(UnmappedKey(PRE_POST_FIX), struck + 2 * kMs);
  Feed(&end);
  EXPECT_STREQ(end.GetString("barcode", "<none>"), "4001");

  BMessage doubled = Stamped(UnmappedKey(PRE_POST_FIX), struck + 30 * kMs);
  Feed(&doubled);
  EXPECT_EQ(doubled.what, BARCODE_ENTERED) << "within the start gap of the last start";
  EXPECT_FALSE(filter.IsReading());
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
