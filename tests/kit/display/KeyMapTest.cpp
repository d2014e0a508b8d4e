// Tests of the key translation: platform messages, modifiers, German keys, bursts, text and repeats.

#include "kit/display/KeyMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/interface/InterfaceDefs.h"

namespace {

// Raw key codes of the keys used below, by their place on the keyboard.
constexpr int32 kEscapeKey = 0x01, kF1Key = 0x02, kF2Key = 0x03, kF9Key = 0x0a, kF12Key = 0x0d, kGraveKey = 0x11;
constexpr int32 kDigit4Key = 0x15, kSharpSKey = 0x1c, kBackspaceKey = 0x1e, kHomeKey = 0x20, kPageUpKey = 0x21;
// The letters are named as on a German keyboard: kZKey, 0x2c, is the key where the US layout has
// Y, and kYKey, 0x4c, the one where it has Z.
constexpr int32 kTabKey = 0x26, kQKey = 0x27, kEKey = 0x29, kZKey = 0x2c, kUUmlautKey = 0x31, kDeleteKey = 0x34;
constexpr int32 kEndKey = 0x35, kPageDownKey = 0x36, kAKey = 0x3c, kSKey = 0x3d, kOUmlautKey = 0x45;
constexpr int32 kAUmlautKey = 0x46, kEnterKey = 0x47, kLeftShiftKey = 0x4b, kYKey = 0x4c, kXKey = 0x4d;
// The left Control key, 0x5c, is the 92 that the expected results below show as u92.
constexpr int32 kCKey = 0x4e, kBKey = 0x50, kUpKey = 0x57, kKeypadEnterKey = 0x5b, kLeftControlKey = 0x5c;
constexpr int32 kSpaceKey = 0x5e, kRightControlKey = 0x60, kLeftKey = 0x61, kDownKey = 0x62, kRightKey = 0x63;

// Each of these states joins the general bit with the bit of the side, and messages must carry
// both unchanged.
constexpr uint32 kLeftShift = B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
constexpr uint32 kLeftControl = B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
constexpr uint32 kRightControl = B_CONTROL_KEY | B_RIGHT_CONTROL_KEY;
constexpr uint32 kLeftAlt = B_COMMAND_KEY | B_LEFT_COMMAND_KEY;

// Fills in a press or release; the text stays unset, because it arrives as an event of its own or
// as a separate argument.
kit::KeyInput Key(kit::KeyInput::Kind kind, int32 raw, int32 character, uint32 modifiers = 0, bool repeat = false)
{
  kit::KeyInput key;
  key.kind = kind;
  key.rawKey = raw;
  key.character = character;
  key.modifiers = modifiers;
  key.repeat = repeat;
  return key;
}

kit::KeyInput Down(int32 raw, int32 character, uint32 modifiers = 0, bool repeat = false)
{
  return Key(kit::KeyInput::Kind::Down, raw, character, modifiers, repeat);
}

kit::KeyInput Up(int32 raw, int32 character, uint32 modifiers = 0)
{
  return Key(kit::KeyInput::Kind::Up, raw, character, modifiers);
}

// Carries no raw key and no modifiers. KeyPairer has to find the press that the text belongs to by
// the order of the events.
kit::KeyInput Text(const char* text)
{
  kit::KeyInput key;
  key.kind = kit::KeyInput::Kind::Text;
  key.text = text;
  return key;
}

// The row gives the press, the text typed with it and the message due. Where text is null but
// bytes is not, the bytes have to come from the key's code or its character.
struct KeyCase {
  const char* name;
  int32 raw;
  int32 character;    // the layout's character on the key
  uint32 modifiers;
  const char* text;  // what the layout typed with the key (null: nothing)
  uint32 what;
  const char* bytes;  // expected "bytes" (B_KEY_DOWN only)
  // Equals raw in every row: the message reports the key's place whatever the layout typed.
  int32 key;
};

void PrintTo(const KeyCase& c, std::ostream* out)
{
  *out << c.name;
}

// Keys as a German keyboard types them: the text comes from the layout, the raw code from the
// physical place of the key.
const KeyCase kKeys[] = {
  {"a_umlaut", kAUmlautKey, 0, 0, "\xc3\xa4", B_KEY_DOWN, "\xc3\xa4", 0x46},
  {"o_umlaut", kOUmlautKey, 0, 0, "\xc3\xb6", B_KEY_DOWN, "\xc3\xb6", 0x45},
  {"u_umlaut", kUUmlautKey, 0, 0, "\xc3\xbc", B_KEY_DOWN, "\xc3\xbc", 0x31},
  {"sharp_s", kSharpSKey, 0, 0, "\xc3\x9f", B_KEY_DOWN, "\xc3\x9f", 0x1c},
  {"z_on_the_y_key", kZKey, 'z', 0, "z", B_KEY_DOWN, "z", 0x2c},
  {"y_on_the_z_key", kYKey, 'y', 0, "y", B_KEY_DOWN, "y", 0x4c},
  {"capital_with_shift", kAKey, 'a', kLeftShift, "A", B_KEY_DOWN, "A", 0x3c},
  {"digit", kDigit4Key, '4', 0, "4", B_KEY_DOWN, "4", 0x15},
  {"space", kSpaceKey, ' ', 0, " ", B_KEY_DOWN, " ", 0x5e},
  {"framing_key_left_control", kLeftControlKey, 0, kLeftControl, nullptr, B_UNMAPPED_KEY_DOWN, nullptr, 92},
  {"shift_alone", kLeftShiftKey, 0, kLeftShift, nullptr, B_UNMAPPED_KEY_DOWN, nullptr, 0x4b},
  {"right_control_alone", kRightControlKey, 0, kRightControl, nullptr, B_UNMAPPED_KEY_DOWN, nullptr, 0x60},
  {"escape", kEscapeKey, 0, 0, nullptr, B_KEY_DOWN, "\x1b", 1},
  {"f1", kF1Key, 0, 0, nullptr, B_KEY_DOWN, "\x10", 2},
  {"f2", kF2Key, 0, 0, nullptr, B_KEY_DOWN, "\x10", 3},
  {"f9", kF9Key, 0, 0, nullptr, B_KEY_DOWN, "\x10", 10},
  {"f12", kF12Key, 0, 0, nullptr, B_KEY_DOWN, "\x10", 13},
  {"left", kLeftKey, 0, 0, nullptr, B_KEY_DOWN, "\x1c", 0x61},
  {"right", kRightKey, 0, 0, nullptr, B_KEY_DOWN, "\x1d", 0x63},
  {"up", kUpKey, 0, 0, nullptr, B_KEY_DOWN, "\x1e", 0x57},
  {"down", kDownKey, 0, 0, nullptr, B_KEY_DOWN, "\x1f", 0x62},
  {"enter", kEnterKey, 0, 0, nullptr, B_KEY_DOWN, "\n", 0x47},
  {"keypad_enter", kKeypadEnterKey, 0, 0, nullptr, B_KEY_DOWN, "\n", 0x5b},
  {"backspace", kBackspaceKey, 0, 0, nullptr, B_KEY_DOWN, "\x08", 0x1e},
  {"tab", kTabKey, 0, 0, nullptr, B_KEY_DOWN, "\t", 0x26},
  {"delete", kDeleteKey, 0, 0, nullptr, B_KEY_DOWN, "\x7f", 0x34},
  {"home", kHomeKey, 0, 0, nullptr, B_KEY_DOWN, "\x01", 0x20},
  {"end", kEndKey, 0, 0, nullptr, B_KEY_DOWN, "\x04", 0x35},
  {"page_up", kPageUpKey, 0, 0, nullptr, B_KEY_DOWN, "\x0b", 0x21},
  {"page_down", kPageDownKey, 0, 0, nullptr, B_KEY_DOWN, "\x0c", 0x36},
  {"control_letter", kSKey, 's', kLeftControl, nullptr, B_KEY_DOWN, "s", 0x3d},
  {"alt_letter", kQKey, 'q', kLeftAlt, nullptr, B_KEY_DOWN, "q", 0x27},
  {"dead_key_without_text", kGraveKey, '^', 0, nullptr, B_UNMAPPED_KEY_DOWN, nullptr, 0x11},
};

// Binds the row type to the parameterised test; it needs no set-up, since KeyMessageFor is a plain
// function.
class KeyTable : public ::testing::TestWithParam<KeyCase> {};

// Calls the translation directly, without a KeyPairer, so the text is handed over together with
// its key press and no waiting is involved.
TEST_P(KeyTable, KeyPressBecomesThePlatformMessage)
{
  const KeyCase& c = GetParam();
  const BMessage message = kit::KeyMessageFor(Down(c.raw, c.character, c.modifiers), c.text, 1234);
  EXPECT_EQ(message.what, c.what);
  EXPECT_EQ(message.GetInt32("key", -1), c.key);
  int64 when = 0;
  EXPECT_EQ(message.FindInt64("when", &when), B_OK);
  // The given time must pass through unchanged.
  EXPECT_EQ(when, 1234);
  EXPECT_EQ(message.GetInt32("modifiers", -1), int32(c.modifiers));
  if (c.what == B_KEY_DOWN) {
    EXPECT_STREQ(message.GetString("bytes", "<none>"), c.bytes);
    // This field holds the first byte alone. For a two-byte umlaut that is 0xc3, which is -61 as
    // an int8, so both sides are compared as signed bytes.
    EXPECT_EQ(message.GetInt8("byte", 0), int8(c.bytes[0]));
  } else {
    // An unmapped key must lack the field altogether; an empty string in it would fail here.
    EXPECT_FALSE(message.HasField("bytes"));
  }
}

INSTANTIATE_TEST_SUITE_P(GermanKeyboard, KeyTable, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The headless display types text with the keys a German keyboard has for it.
TEST(KeyMap, GermanKeysForCharactersAndPlatformBytes)
{
  // Small and capital z share a key, so both give kZKey. The euro sign and the empty text give 0,
  // which stands for no key.
  const struct {
    const char* text;
    int32 raw;
  } characters[] = {{"z", kZKey}, {"Z", kZKey}, {"y", kYKey}, {"\xc3\xa4", kAUmlautKey}, {"\xc3\xb6", kOUmlautKey},
                    {"\xc3\xbc", kUUmlautKey}, {"\xc3\x9f", kSharpSKey}, {"4", kDigit4Key}, {" ", kSpaceKey},
                    {"#", 0x33}, {"-", 0x55}, {"\xe2\x82\xac", 0}, {"", 0}};
  for (const auto& c : characters)
    EXPECT_EQ(kit::RawKeyForGermanText(c.text), c.raw) << c.text;
  // The function keys in the table above share one byte, so B_FUNCTION_KEY cannot name a single
  // key and gives 0.
  const struct {
    uint8 byte;
    int32 raw;
  } bytes[] = {{B_ENTER, kEnterKey}, {B_ESCAPE, kEscapeKey}, {B_BACKSPACE, kBackspaceKey}, {B_TAB, kTabKey},
               {B_SPACE, kSpaceKey}, {B_LEFT_ARROW, kLeftKey}, {B_DOWN_ARROW, kDownKey}, {B_DELETE, kDeleteKey},
               {B_HOME, kHomeKey}, {B_PAGE_DOWN, kPageDownKey}, {B_FUNCTION_KEY, 0}};
  for (const auto& b : bytes) {
    EXPECT_EQ(kit::RawKeyForByte(b.byte), b.raw) << int(b.byte);
    // And the key gives that byte back.
    if (b.raw != 0 && b.byte != B_SPACE) {
      // Pressed with neither character nor text, so the byte has to come from the raw code alone.
      // Space is left out; in the table above it is struck with its text.
      const BMessage message = kit::KeyMessageFor(Down(b.raw, 0), nullptr, 1);
      EXPECT_EQ(message.GetInt8("byte", 0), int8(b.byte)) << int(b.byte);
    }
  }
}

// A release keeps its raw code, so a program that watches for the framing key can match it with
// the press, which also carries 92.
TEST(KeyMap, KeyReleaseOfTheFramingKeyIsAnUnmappedKeyUp)
{
  const BMessage up = kit::KeyMessageFor(Up(kLeftControlKey, 0), nullptr, 5);
  EXPECT_EQ(up.what, B_UNMAPPED_KEY_UP);
  EXPECT_EQ(up.GetInt32("key", 0), 92);
}

// What reaches the windows for a run of keyboard events, in order, as text: "u92" for an unmapped
// key down, the bytes for a key down; key ups are left out.
std::vector<std::string> Deliver(const std::vector<kit::KeyInput>& events)
{
  kit::KeyPairer pairer;
  std::vector<BMessage> out;
  // Advanced before each event, so the first is fed at 2000 and no two share a time.
  bigtime_t when = 1000;
  for (const kit::KeyInput& event : events)
    for (BMessage& m : pairer.Feed(event, when += 1000))
      out.push_back(m);
  // Gives out a press that still waits for its text when the run ends, so that it is not missing
  // from the result.
  for (BMessage& m : pairer.Flush())
    out.push_back(m);
  std::vector<std::string> seen;
  for (const BMessage& m : out) {
    // A key down shows its bytes, an unmapped one its number, so Deliver's result tells both kinds
    // apart in one list.
    if (m.what == B_UNMAPPED_KEY_DOWN)
      seen.push_back(std::string("u").append(std::to_string(m.GetInt32("key", 0))));
    else if (m.what == B_KEY_DOWN)
      seen.push_back(m.GetString("bytes", "?"));
  }
  return seen;
}

// A key as xdotool strikes it: press, its text, release.
void Stroke(std::vector<kit::KeyInput>& events, int32 raw, int32 character, const char* text)
{
  events.push_back(Down(raw, character));
  // Keys that type nothing pass null, and their release follows the press directly.
  if (text)
    events.push_back(Text(text));
  events.push_back(Up(raw, character));
}

// The press at 10 gives nothing yet and is held; the text at 11 completes it. The message joins
// the text's bytes with the key code and time of the press.
TEST(KeyPairer, KeyAndItsTextMakeOneMessage)
{
  kit::KeyPairer pairer;
  EXPECT_TRUE(pairer.Feed(Down(kZKey, 'z'), 10).empty());
  std::vector<BMessage> out = pairer.Feed(Text("z"), 11);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].what, B_KEY_DOWN);
  EXPECT_STREQ(out[0].GetString("bytes", ""), "z");
  EXPECT_EQ(out[0].GetInt32("key", 0), 0x2c);
  int64 when = 0;
  out[0].FindInt64("when", &when);
  EXPECT_EQ(when, 10) << "the message carries the time of the key press";
  // The text has used up the waiting press, so a flush must not give the key a second time.
  EXPECT_TRUE(pairer.Flush().empty());
}

// The expected list has 15 entries: the framing key, 13 digits and the framing key again. A lost,
// doubled or overtaken character changes the list.
TEST(KeyPairer, ScannerBurstKeepsEveryCharacterInOrder)
{
  const char* digits = "4012345678901";  // 13 characters, as fast as xdotool types them
  std::vector<kit::KeyInput> events;
  Stroke(events, kLeftControlKey, 0, nullptr);
  for (const char* d = digits; *d; ++d) {
    const char text[2] = {*d, '\0'};
    // The digit serves both as the layout's character and as the text; the raw key is looked up so
    // that the stroke looks like one from a German keyboard.
    Stroke(events, kit::RawKeyForGermanText(text), *d, text);
  }
  Stroke(events, kLeftControlKey, 0, nullptr);
  std::vector<std::string> expected{"u92"};
  for (const char* d = digits; *d; ++d)
    expected.push_back(std::string(1, *d));
  expected.push_back("u92");
  EXPECT_EQ(Deliver(events), expected);
}

// Each text follows its own press, and the late releases of both keys must neither add characters
// nor change the order.
TEST(KeyPairer, OverlappingStrokesKeepTheirOrder)
{
  // The second key goes down before the first comes up.
  const std::vector<kit::KeyInput> events = {Down(kAKey, 'a'), Text("a"), Down(kBKey, 'b'), Text("b"),
                                             Up(kAKey, 'a'),   Up(kBKey, 'b')};
  EXPECT_EQ(Deliver(events), (std::vector<std::string>{"a", "b"}));
}

TEST(KeyPairer, TextWithoutAKeyPressBecomesKeyDowns)
{
  // An input method commits two characters at once, with no key press of their own.
  std::vector<BMessage> out;
  kit::KeyPairer pairer;
  // The text is split by character, not by byte: five bytes become one message of three bytes and
  // one of two.
  out = pairer.Feed(Text("\xe2\x82\xac\xc3\xa4"), 50);  // "€ä"
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].what, B_KEY_DOWN);
  EXPECT_STREQ(out[0].GetString("bytes", ""), "\xe2\x82\xac");
  EXPECT_STREQ(out[1].GetString("bytes", ""), "\xc3\xa4");
  // Key code 0 says that no key is known for the character.
  EXPECT_EQ(out[0].GetInt32("key", -1), 0);
}

// The press of the dead key, code 0x11 or 17, is held until the press of E pushes it out as u17.
// The text that comes next then belongs to E, not to the dead key.
TEST(KeyPairer, KeyWithoutTextIsFlushedByTheNextKey)
{
  // A dead key gives no text; the next key must not wait behind it, nor take its place.
  const std::vector<kit::KeyInput> events = {Down(kGraveKey, '^'), Down(kEKey, 'e'), Text("\xc3\xaa")};
  EXPECT_EQ(Deliver(events), (std::vector<std::string>{"u17", "\xc3\xaa"}));
}

// Times are in microseconds. Pressed at 1000, the key is 4000 old at the first flush, under the
// limit of 20000, and stays; at 30000 it is 29000 old and is given up.
TEST(KeyPairer, FlushWaitsForTextOfAYoungKeyPress)
{
  kit::KeyPairer pairer;
  pairer.Feed(Down(kAKey, 'a'), 1000);
  EXPECT_TRUE(pairer.Flush(5000, 20000).empty()) << "4 ms old: its text may still come";
  // The first flush must leave the press waiting, or the second would have nothing to give.
  ASSERT_TRUE(pairer.HasPending());
  std::vector<BMessage> out = pairer.Flush(30000, 20000);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].what, B_UNMAPPED_KEY_DOWN) << "no text came: the key typed nothing";
  EXPECT_EQ(out[0].GetInt32("key", 0), 0x3c);
}

// Nine events come down to five results. The repeat of Control is dropped and its release is left
// out by Deliver; Backspace needs no text, so its press and repeat give one message each; the
// repeated x comes with a text of its own and pairs like the first.
TEST(KeyPairer, RepeatGivesFurtherMessagesButHeldModifiersDoNotRepeat)
{
  const std::vector<kit::KeyInput> events = {
    Down(kLeftControlKey, 0, kLeftControl),
    Down(kLeftControlKey, 0, kLeftControl, true),
    Up(kLeftControlKey, 0),
    Down(kBackspaceKey, 0),
    Down(kBackspaceKey, 0, 0, true),
    Down(kXKey, 'x'),
    Text("x"),
    Down(kXKey, 'x', 0, true),
    Text("x"),
  };
  EXPECT_EQ(Deliver(events), (std::vector<std::string>{"u92", "\x08", "\x08", "x", "x"}));
}

// No text is to be expected for a letter struck with Control, so holding the press back would
// merely delay it.
TEST(KeyPairer, ControlWithALetterDoesNotWaitForText)
{
  kit::KeyPairer pairer;
  pairer.Feed(Down(kLeftControlKey, 0, kLeftControl), 1);
  std::vector<BMessage> out = pairer.Feed(Down(kCKey, 'c', kLeftControl), 2);
  ASSERT_EQ(out.size(), 1u);
  // The bytes are the plain letter, not a control code; that Control was held shows in the
  // modifiers alone.
  EXPECT_STREQ(out[0].GetString("bytes", ""), "c");
  EXPECT_TRUE(out[0].GetInt32("modifiers", 0) & B_CONTROL_KEY);
  EXPECT_FALSE(pairer.HasPending());
}

}  // namespace
