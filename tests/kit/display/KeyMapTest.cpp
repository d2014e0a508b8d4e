#include "kit/display/KeyMap.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/interface/InterfaceDefs.h"

namespace {

SDL_Event Key(uint32 type, SDL_Scancode scancode, SDL_Keycode sym, uint16 mod = KMOD_NONE, bool repeat = false)
{
  SDL_Event event{};
  event.type = type;
  event.key.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event Text(const char* text)
{
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  return event;
}

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  uint16 mod;
  const char* text;  // what SDL's text input gave for the key (null: nothing)
  uint32 what;
  const char* bytes;  // expected "bytes" (B_KEY_DOWN only)
  int32 key;
};

// Keys as a German keyboard types them: the text comes from the layout, the raw code from the
// physical place of the key.
const KeyCase kKeys[] = {
  {"a_umlaut", SDL_SCANCODE_APOSTROPHE, 0xe4, KMOD_NONE, "\xc3\xa4", B_KEY_DOWN, "\xc3\xa4", 0x46},
  {"o_umlaut", SDL_SCANCODE_SEMICOLON, 0xf6, KMOD_NONE, "\xc3\xb6", B_KEY_DOWN, "\xc3\xb6", 0x45},
  {"u_umlaut", SDL_SCANCODE_LEFTBRACKET, 0xfc, KMOD_NONE, "\xc3\xbc", B_KEY_DOWN, "\xc3\xbc", 0x31},
  {"sharp_s", SDL_SCANCODE_MINUS, 0xdf, KMOD_NONE, "\xc3\x9f", B_KEY_DOWN, "\xc3\x9f", 0x1c},
  {"z_on_the_y_key", SDL_SCANCODE_Y, SDLK_z, KMOD_NONE, "z", B_KEY_DOWN, "z", 0x2c},
  {"y_on_the_z_key", SDL_SCANCODE_Z, SDLK_y, KMOD_NONE, "y", B_KEY_DOWN, "y", 0x4c},
  {"capital_with_shift", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", B_KEY_DOWN, "A", 0x3c},
  {"digit", SDL_SCANCODE_4, SDLK_4, KMOD_NONE, "4", B_KEY_DOWN, "4", 0x15},
  {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " ", B_KEY_DOWN, " ", 0x5e},
  {"framing_key_left_control", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, nullptr, B_UNMAPPED_KEY_DOWN, nullptr, 92},
  {"shift_alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, B_UNMAPPED_KEY_DOWN, nullptr, 0x4b},
  {"right_control_alone", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, nullptr, B_UNMAPPED_KEY_DOWN, nullptr, 0x60},
  {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, nullptr, B_KEY_DOWN, "\x1b", 1},
  {"f1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, nullptr, B_KEY_DOWN, "\x10", 2},
  {"f2", SDL_SCANCODE_F2, SDLK_F2, KMOD_NONE, nullptr, B_KEY_DOWN, "\x10", 3},
  {"f9", SDL_SCANCODE_F9, SDLK_F9, KMOD_NONE, nullptr, B_KEY_DOWN, "\x10", 10},
  {"f12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, nullptr, B_KEY_DOWN, "\x10", 13},
  {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, nullptr, B_KEY_DOWN, "\x1c", 0x61},
  {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, nullptr, B_KEY_DOWN, "\x1d", 0x63},
  {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, nullptr, B_KEY_DOWN, "\x1e", 0x57},
  {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, nullptr, B_KEY_DOWN, "\x1f", 0x62},
  {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr, B_KEY_DOWN, "\n", 0x47},
  {"keypad_enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, nullptr, B_KEY_DOWN, "\n", 0x5b},
  {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr, B_KEY_DOWN, "\x08", 0x1e},
  {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, nullptr, B_KEY_DOWN, "\t", 0x26},
  {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, nullptr, B_KEY_DOWN, "\x7f", 0x34},
  {"home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, nullptr, B_KEY_DOWN, "\x01", 0x20},
  {"end", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, nullptr, B_KEY_DOWN, "\x04", 0x35},
  {"page_up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, nullptr, B_KEY_DOWN, "\x0b", 0x21},
  {"page_down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, nullptr, B_KEY_DOWN, "\x0c", 0x36},
  {"control_letter", SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL, nullptr, B_KEY_DOWN, "s", 0x3d},
  {"alt_letter", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, nullptr, B_KEY_DOWN, "q", 0x27},
  {"dead_key_without_text", SDL_SCANCODE_GRAVE, SDLK_CARET, KMOD_NONE, nullptr, B_UNMAPPED_KEY_DOWN, nullptr, 0x11},
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, KeyPressBecomesThePlatformMessage)
{
  const KeyCase& c = GetParam();
  const BMessage message = kit::KeyMessageFor(Key(SDL_KEYDOWN, c.scancode, c.sym, c.mod), c.text, 1234);
  EXPECT_EQ(message.what, c.what);
  EXPECT_EQ(message.GetInt32("key", -1), c.key);
  int64 when = 0;
  EXPECT_EQ(message.FindInt64("when", &when), B_OK);
  EXPECT_EQ(when, 1234);
  EXPECT_EQ(message.GetInt32("modifiers", -1), int32(kit::ModifiersFromSDL(c.mod)));
  if (c.what == B_KEY_DOWN) {
    EXPECT_STREQ(message.GetString("bytes", "<none>"), c.bytes);
    EXPECT_EQ(message.GetInt8("byte", 0), int8(c.bytes[0]));
  } else {
    EXPECT_FALSE(message.HasField("bytes"));
  }
}

INSTANTIATE_TEST_SUITE_P(GermanKeyboard, KeyTable, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(KeyMap, ModifierFlagsNameSideAndKind)
{
  EXPECT_EQ(kit::ModifiersFromSDL(KMOD_LCTRL), uint32(B_CONTROL_KEY | B_LEFT_CONTROL_KEY));
  EXPECT_EQ(kit::ModifiersFromSDL(KMOD_RSHIFT), uint32(B_SHIFT_KEY | B_RIGHT_SHIFT_KEY));
  EXPECT_EQ(kit::ModifiersFromSDL(KMOD_LALT), uint32(B_COMMAND_KEY | B_LEFT_COMMAND_KEY));
  EXPECT_EQ(kit::ModifiersFromSDL(KMOD_RALT), uint32(B_OPTION_KEY | B_RIGHT_OPTION_KEY));
  EXPECT_EQ(kit::ModifiersFromSDL(KMOD_NUM | KMOD_CAPS), uint32(B_NUM_LOCK | B_CAPS_LOCK));
}

TEST(KeyMap, KeyReleaseOfTheFramingKeyIsAnUnmappedKeyUp)
{
  const BMessage up = kit::KeyMessageFor(Key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL), nullptr, 5);
  EXPECT_EQ(up.what, B_UNMAPPED_KEY_UP);
  EXPECT_EQ(up.GetInt32("key", 0), 92);
}

// What reaches the windows for a run of SDL events, in order, as text: "u92" for an unmapped
// key down, the bytes for a key down; key ups are left out.
std::vector<std::string> Deliver(const std::vector<SDL_Event>& events)
{
  kit::KeyPairer pairer;
  std::vector<BMessage> out;
  bigtime_t when = 1000;
  for (const SDL_Event& event : events)
    for (BMessage& m : pairer.Feed(event, when += 1000))
      out.push_back(m);
  for (BMessage& m : pairer.Flush())
    out.push_back(m);
  std::vector<std::string> seen;
  for (const BMessage& m : out) {
    if (m.what == B_UNMAPPED_KEY_DOWN)
      seen.push_back(std::string("u").append(std::to_string(m.GetInt32("key", 0))));
    else if (m.what == B_KEY_DOWN)
      seen.push_back(m.GetString("bytes", "?"));
  }
  return seen;
}

// A key as xdotool strikes it: press, its text, release.
void Stroke(std::vector<SDL_Event>& events, SDL_Scancode scancode, SDL_Keycode sym, const char* text)
{
  events.push_back(Key(SDL_KEYDOWN, scancode, sym));
  if (text)
    events.push_back(Text(text));
  events.push_back(Key(SDL_KEYUP, scancode, sym));
}

TEST(KeyPairer, KeyAndItsTextMakeOneMessage)
{
  kit::KeyPairer pairer;
  EXPECT_TRUE(pairer.Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_Y, SDLK_z), 10).empty());
  std::vector<BMessage> out = pairer.Feed(Text("z"), 11);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].what, B_KEY_DOWN);
  EXPECT_STREQ(out[0].GetString("bytes", ""), "z");
  EXPECT_EQ(out[0].GetInt32("key", 0), 0x2c);
  int64 when = 0;
  out[0].FindInt64("when", &when);
  EXPECT_EQ(when, 10) << "the message carries the time of the key press";
  EXPECT_TRUE(pairer.Flush().empty());
}

TEST(KeyPairer, ScannerBurstKeepsEveryCharacterInOrder)
{
  const char* digits = "4012345678901";  // 13 characters, as fast as xdotool types them
  std::vector<SDL_Event> events;
  Stroke(events, SDL_SCANCODE_LCTRL, SDLK_LCTRL, nullptr);
  for (const char* d = digits; *d; ++d) {
    const SDL_Scancode code = *d == '0' ? SDL_SCANCODE_0 : SDL_Scancode(SDL_SCANCODE_1 + (*d - '1'));
    const char text[2] = {*d, '\0'};
    Stroke(events, code, SDL_Keycode(*d), text);
  }
  Stroke(events, SDL_SCANCODE_LCTRL, SDLK_LCTRL, nullptr);
  std::vector<std::string> expected{"u92"};
  for (const char* d = digits; *d; ++d)
    expected.push_back(std::string(1, *d));
  expected.push_back("u92");
  EXPECT_EQ(Deliver(events), expected);
}

TEST(KeyPairer, OverlappingStrokesKeepTheirOrder)
{
  // The second key goes down before the first comes up.
  const std::vector<SDL_Event> events = {
    Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), Text("a"), Key(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b), Text("b"),
    Key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a),   Key(SDL_KEYUP, SDL_SCANCODE_B, SDLK_b)};
  EXPECT_EQ(Deliver(events), (std::vector<std::string>{"a", "b"}));
}

TEST(KeyPairer, TextWithoutAKeyPressBecomesKeyDowns)
{
  // An input method commits two characters at once, with no key press of their own.
  std::vector<BMessage> out;
  kit::KeyPairer pairer;
  out = pairer.Feed(Text("\xe2\x82\xac\xc3\xa4"), 50);  // "€ä"
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].what, B_KEY_DOWN);
  EXPECT_STREQ(out[0].GetString("bytes", ""), "\xe2\x82\xac");
  EXPECT_STREQ(out[1].GetString("bytes", ""), "\xc3\xa4");
  EXPECT_EQ(out[0].GetInt32("key", -1), 0);
}

TEST(KeyPairer, KeyWithoutTextIsFlushedByTheNextKey)
{
  // A dead key gives no text; the next key must not wait behind it, nor take its place.
  const std::vector<SDL_Event> events = {Key(SDL_KEYDOWN, SDL_SCANCODE_GRAVE, SDLK_CARET),
                                         Key(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e), Text("\xc3\xaa")};
  EXPECT_EQ(Deliver(events), (std::vector<std::string>{"u17", "\xc3\xaa"}));
}

TEST(KeyPairer, FlushWaitsForTextOfAYoungKeyPress)
{
  kit::KeyPairer pairer;
  pairer.Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), 1000);
  EXPECT_TRUE(pairer.Flush(5000, 20000).empty()) << "4 ms old: its text may still come";
  ASSERT_TRUE(pairer.HasPending());
  std::vector<BMessage> out = pairer.Flush(30000, 20000);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].what, B_UNMAPPED_KEY_DOWN) << "no text came: the key typed nothing";
  EXPECT_EQ(out[0].GetInt32("key", 0), 0x3c);
}

TEST(KeyPairer, RepeatGivesFurtherMessagesButHeldModifiersDoNotRepeat)
{
  const std::vector<SDL_Event> events = {
    Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
    Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, true),
    Key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL),
    Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE),
    Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, true),
    Key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x),
    Text("x"),
    Key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_NONE, true),
    Text("x"),
  };
  EXPECT_EQ(Deliver(events), (std::vector<std::string>{"u92", "\x08", "\x08", "x", "x"}));
}

TEST(KeyPairer, ControlWithALetterDoesNotWaitForText)
{
  kit::KeyPairer pairer;
  pairer.Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), 1);
  std::vector<BMessage> out = pairer.Feed(Key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), 2);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_STREQ(out[0].GetString("bytes", ""), "c");
  EXPECT_TRUE(out[0].GetInt32("modifiers", 0) & B_CONTROL_KEY);
  EXPECT_FALSE(pairer.HasPending());
}

}  // namespace
