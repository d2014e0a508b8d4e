// Tests of the SDL display's input translation: SDL's input events in, platform messages out.
#include "kit/display/InputTranslator.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/interface/InterfaceDefs.h"

namespace {

using Kind = kit::BackendInput::Kind;

// Feeds InputTranslator hand-made BackendInput events and checks the BMessages that come out.
// Small builders fill in the fields an event kind needs, Messages gives the events rising times
// and flushes what still waits, and Describe turns a message into a line that the case tables can
// state. One table holds single key presses, the other runs of events; two plain tests follow
// modifiers and waiting. The order of events matters, because a key press may be held back for the
// text that follows it, and buttons and modifiers carry over from one event to the next.
constexpr uint32 kLeftShift = B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
// A held modifier shows as two bits, the general one and that of its side, so comparing for
// equality also tells left from right.
constexpr uint32 kLeftControl = B_CONTROL_KEY | B_LEFT_CONTROL_KEY;

// Scancode is the key's place and keycode what the layout has on it; mod is SDL's modifier state,
// still untranslated.
kit::BackendInput Key(Kind kind, SDL_Scancode scancode, SDL_Keycode keycode, uint16 mod = KMOD_NONE,
                      bool repeat = false)
{
  kit::BackendInput input;
  input.kind = kind;
  input.scancode = scancode;
  input.keycode = keycode;
  input.keyModifiers = mod;
  input.repeat = repeat;
  return input;
}

// The text is UTF-8 and may hold several characters, each of which is then expected as a message
// of its own.
kit::BackendInput Text(const char* text)
{
  kit::BackendInput input;
  input.kind = Kind::Text;
  input.text = text;
  return input;
}

// A button event names the button that changed; a motion event instead tells in state which
// buttons are held, as an SDL mask. The defaults describe a motion with nothing held.
kit::BackendInput Pointer(Kind kind, int32 x, int32 y, int32 button = 0, int32 clicks = 0, uint32 state = 0)
{
  kit::BackendInput input;
  input.kind = kind;
  input.x = x;
  input.y = y;
  input.button = button;
  input.clicks = clicks;
  input.buttonState = state;
  return input;
}

// The direction says whether SDL's count is normal or flipped, which decides the sign of the
// expected result. The position must come back as the message's screen_where.
kit::BackendInput Wheel(int32 y, uint32 direction, int32 atX, int32 atY)
{
  kit::BackendInput input;
  input.kind = Kind::Wheel;
  input.wheelY = y;
  input.wheelDirection = direction;
  input.x = atX;
  input.y = atY;
  return input;
}

// One message as a line: what it is and every field the display routes it by but the
// modifiers (checked on their own).
std::string Describe(const BMessage& m)
{
  BPoint at;
  m.FindPoint("screen_where", &at);
  const std::string where = std::to_string(int(at.x)) + "," + std::to_string(int(at.y));
  switch (m.what) {
    case B_KEY_DOWN:
    case B_KEY_UP:
      // A missing field shows as ? or -1, so the comparison fails with a line that tells which
      // field was absent.
      return std::string(m.what == B_KEY_DOWN ? "key " : "key-up ") + m.GetString("bytes", "?") + " k" +
             std::to_string(m.GetInt32("key", -1));
    case B_UNMAPPED_KEY_DOWN:
    case B_UNMAPPED_KEY_UP:
      return std::string(m.what == B_UNMAPPED_KEY_DOWN ? "unmapped k" : "unmapped-up k") +
             std::to_string(m.GetInt32("key", -1));
    case B_MOUSE_DOWN:
    case B_MOUSE_UP:
    case B_MOUSE_MOVED: {
      const char* name = m.what == B_MOUSE_DOWN ? "down " : m.what == B_MOUSE_UP ? "up " : "moved ";
      return name + where + " b" + std::to_string(m.GetInt32("buttons", -1)) + " c" +
             std::to_string(m.GetInt32("clicks", -1));
    }
    case B_MOUSE_WHEEL_CHANGED: {
      // Stays 0 when the message has no wheel delta.
      float notches = 0;
      m.FindFloat("be:wheel_delta_y", &notches);
      return "wheel " + where + " " + std::to_string(int(notches));
    }
    default:
      return "other " + std::to_string(m.what);
  }
}

// Feeds the events in order, then gives up on any key press still waiting for its text.
std::vector<BMessage> Messages(kit::InputTranslator& translator, const std::vector<kit::BackendInput>& events)
{
  std::vector<BMessage> out;
  // The clock is advanced before each call, so the first event is at 2000, the second at 3000. The
  // time expected by the key press test rests on this.
  bigtime_t now = 1000;
  for (const kit::BackendInput& event : events)
    for (BMessage& m : translator.Translate(event, now += 1000))
      out.push_back(m);
  // With an age limit of 0 even a press that was the very last event is given up at once; the dead
  // key's case needs this to get its message.
  for (BMessage& m : translator.Flush(now, 0))
    out.push_back(m);
  return out;
}

std::vector<std::string> Translate(const std::vector<kit::BackendInput>& events)
{
  // A fresh translator for each run, so no held button, modifier or waiting press leaks from one
  // case into the next.
  kit::InputTranslator translator;
  std::vector<std::string> seen;
  for (const BMessage& m : Messages(translator, events))
    seen.push_back(Describe(m));
  return seen;
}

// One key press, the text that may follow it, and the single message both must give. The expected
// line is in Describe's form and leaves the modifiers to a field of their own.
struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode keycode;  // what the layout has on the key
  uint16 mod;           // SDL's modifier state
  const char* text;     // the text SDL sends after the key press (null: none)
  const char* expected;
  uint32 modifiers;  // the platform's
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of KeyCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out)
{
  *out << c.name;
}

constexpr uint32 kNone = 0;
constexpr uint32 kRightShift = B_SHIFT_KEY | B_RIGHT_SHIFT_KEY;
constexpr uint32 kRightControl = B_CONTROL_KEY | B_RIGHT_CONTROL_KEY;
// Alt is the platform's command key, while AltGr and the system keys are option keys.
constexpr uint32 kLeftAlt = B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
// Three inputs lead to this one state: SDL's right Alt, its mode key and the right system key.
constexpr uint32 kAltGr = B_OPTION_KEY | B_RIGHT_OPTION_KEY;
constexpr uint32 kLeftSystem = B_OPTION_KEY | B_LEFT_OPTION_KEY;

// Key presses as SDL reports them from a German keyboard: the scancode names the key's place
// by the US layout (Y and Z swapped), the text is the German layout's.
const KeyCase kKeys[] = {
  {"z_on_the_us_y_key", SDL_SCANCODE_Y, SDLK_y, KMOD_NONE, "z", "key z k44", kNone},
  {"y_on_the_us_z_key", SDL_SCANCODE_Z, SDLK_z, KMOD_NONE, "y", "key y k76", kNone},
  {"a_umlaut", SDL_SCANCODE_APOSTROPHE, 0xe4, KMOD_NONE, "\xc3\xa4", "key \xc3\xa4 k70", kNone},
  {"sharp_s", SDL_SCANCODE_MINUS, 0xdf, KMOD_NONE, "\xc3\x9f", "key \xc3\x9f k28", kNone},
  {"hash_beside_return", SDL_SCANCODE_NONUSHASH, SDLK_HASH, KMOD_NONE, "#", "key # k51", kNone},
  {"hash_on_the_backslash_key", SDL_SCANCODE_BACKSLASH, SDLK_HASH, KMOD_NONE, "#", "key # k51", kNone},
  {"less_than_left_of_y", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, KMOD_NONE, "<", "key < k105", kNone},
  {"digit", SDL_SCANCODE_4, SDLK_4, KMOD_NONE, "4", "key 4 k21", kNone},
  {"keypad_digit_keeps_its_own_key", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM, "4", "key 4 k72", B_NUM_LOCK},
  {"left_shift_letter", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", "key A k60", kLeftShift},
  {"right_shift_letter", SDL_SCANCODE_A, SDLK_a, KMOD_RSHIFT, "A", "key A k60", kRightShift},
  {"caps_lock_letter", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, "A", "key A k60", B_CAPS_LOCK},
  {"altgr_letter", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", "key @ k39", kAltGr},
  {"altgr_as_mode_key", SDL_SCANCODE_E, SDLK_e, KMOD_MODE, "\xe2\x82\xac", "key \xe2\x82\xac k41", kAltGr},
  {"framing_key_alone", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, nullptr, "unmapped k92", kLeftControl},
  {"right_control_alone", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, nullptr, "unmapped k96", kRightControl},
  {"control_letter_without_text", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, "key c k78", kLeftControl},
  {"control_shift_letter", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, nullptr, "key C k78",
   kLeftControl | kLeftShift},
  {"alt_letter_without_text", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, nullptr, "key q k39", kLeftAlt},
  {"left_system_key", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI, nullptr, "unmapped k102", kLeftSystem},
  {"right_system_key", SDL_SCANCODE_RGUI, SDLK_RGUI, KMOD_RGUI, nullptr, "unmapped k103", kAltGr},
  {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr, "key \n k71", kNone},
  {"keypad_enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, nullptr, "key \n k91", kNone},
  {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, nullptr, "key \x1b k1", kNone},
  {"f5", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, nullptr, "key \x10 k6", kNone},
  {"left_arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, nullptr, "key \x1c k97", kNone},
  {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, nullptr, "key \x7f k52", kNone},
  {"dead_key_gives_no_text", SDL_SCANCODE_GRAVE, SDLK_CARET, KMOD_NONE, nullptr, "unmapped k17", kNone},
  {"key_the_kit_does_not_know", SDL_SCANCODE_F13, SDLK_F13, KMOD_NONE, nullptr, "unmapped k0", kNone},
};

// Adds nothing to the fixture; it ties the table's row type to the TEST_P below.
class KeyEvents : public ::testing::TestWithParam<KeyCase> {};

// With text, the press enters at 2000 and the text at 3000, and one message must come of the two.
// Without text, the message comes from the press itself or from the final flush; either way there
// is exactly one.
TEST_P(KeyEvents, KeyPressAndItsTextBecomeOneMessage)
{
  const KeyCase& c = GetParam();
  std::vector<kit::BackendInput> events{Key(Kind::KeyDown, c.scancode, c.keycode, c.mod)};
  if (c.text)
    events.push_back(Text(c.text));
  kit::InputTranslator translator;
  const std::vector<BMessage> messages = Messages(translator, events);
  // Must stop the test here, since the lines below read the first message.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(Describe(messages[0]), c.expected);
  // A missing field gives -1, which as uint32 has all bits set and matches no row of the table.
  EXPECT_EQ(uint32(messages[0].GetInt32("modifiers", -1)), c.modifiers);
  EXPECT_EQ(translator.Modifiers(), c.modifiers) << "the display takes the modifiers of the last key event";
  if (c.text) {
    int64 when = 0;
    EXPECT_EQ(messages[0].FindInt64("when", &when), B_OK);
    EXPECT_EQ(when, 2000) << "the message carries the time of the key press, not of its text";
  }
}

// GoogleTest takes the row's name as the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(GermanKeyboard, KeyEvents, ::testing::ValuesIn(kKeys),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A run of events, and the messages it gives in order.
struct RunCase {
  const char* name;
  std::vector<kit::BackendInput> events;
  std::vector<std::string> expected;
};

void PrintTo(const RunCase& c, std::ostream* out)
{
  *out << c.name;
}

// The release is sent with no modifiers, so a stroke of Control ends with Control no longer held.
std::vector<kit::BackendInput> Stroke(SDL_Scancode scancode, SDL_Keycode keycode, const char* text,
                                      uint16 mod = KMOD_NONE)
{
  std::vector<kit::BackendInput> events{Key(Kind::KeyDown, scancode, keycode, mod)};
  if (text)
    events.push_back(Text(text));
  events.push_back(Key(Kind::KeyUp, scancode, keycode));
  return events;
}

// Flattens strokes into one list, so that a table row can be written as a series of keys.
std::vector<kit::BackendInput> Join(std::initializer_list<std::vector<kit::BackendInput>> parts)
{
  std::vector<kit::BackendInput> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Buttons add up as bits, left 1, right 2 and middle 4: pressed in that order they give 1, 3, 7,
// and letting go of left and then right leaves 6 and 4. A motion replaces the remembered buttons,
// so a right press after a motion with none held gives 2, not 3. Click counts are kept between 1
// and 2 on button events: 0 becomes 1 and 3 becomes 2. The wheel's sign is turned round, 1 to -1,
// unless SDL reports it flipped, where 3 stays 3; a count of 0 gives no message.
const RunCase kRuns[] = {
  {"scanner_burst_between_framing_keys",
   Join({Stroke(SDL_SCANCODE_LCTRL, SDLK_LCTRL, nullptr, KMOD_LCTRL), Stroke(SDL_SCANCODE_4, SDLK_4, "4"),
         Stroke(SDL_SCANCODE_0, SDLK_0, "0"), Stroke(SDL_SCANCODE_1, SDLK_1, "1"),
         Stroke(SDL_SCANCODE_LCTRL, SDLK_LCTRL, nullptr, KMOD_LCTRL)}),
   // A key's release has no text, so it is an unmapped key up.
   {"unmapped k92", "unmapped-up k92", "key 4 k21", "unmapped-up k21", "key 0 k27", "unmapped-up k27", "key 1 k18",
    "unmapped-up k18", "unmapped k92", "unmapped-up k92"}},
  {"held_modifier_does_not_repeat_but_a_held_key_does",
   {Key(Kind::KeyDown, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
    Key(Kind::KeyDown, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, true),
    Key(Kind::KeyUp, SDL_SCANCODE_LCTRL, SDLK_LCTRL), Key(Kind::KeyDown, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE),
    Key(Kind::KeyDown, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, true)},
   {"unmapped k92", "unmapped-up k92", "key \x08 k30", "key \x08 k30"}},
  {"text_without_a_key_press", {Text("\xe2\x82\xac\xc3\xa4")}, {"key \xe2\x82\xac k0", "key \xc3\xa4 k0"}},
  {"pointer_moves_and_clicks",
   {Pointer(Kind::Motion, 10, 20), Pointer(Kind::ButtonDown, 11, 21, SDL_BUTTON_LEFT, 1),
    Pointer(Kind::Motion, 12, 22, 0, 0, SDL_BUTTON_LMASK), Pointer(Kind::ButtonUp, 12, 22, SDL_BUTTON_LEFT, 1)},
   {"moved 10,20 b0 c0", "down 11,21 b1 c1", "moved 12,22 b1 c0", "up 12,22 b0 c1"}},
  {"buttons_held_together",
   {Pointer(Kind::ButtonDown, 5, 5, SDL_BUTTON_LEFT, 1), Pointer(Kind::ButtonDown, 5, 5, SDL_BUTTON_RIGHT, 1),
    Pointer(Kind::ButtonDown, 5, 5, SDL_BUTTON_MIDDLE, 1), Pointer(Kind::ButtonUp, 5, 5, SDL_BUTTON_LEFT, 1),
    Pointer(Kind::ButtonUp, 5, 5, SDL_BUTTON_RIGHT, 1)},
   {"down 5,5 b1 c1", "down 5,5 b3 c1", "down 5,5 b7 c1", "up 5,5 b6 c1", "up 5,5 b4 c1"}},
  {"clicks_count_one_or_two",
   {Pointer(Kind::ButtonDown, 1, 1, SDL_BUTTON_LEFT, 0), Pointer(Kind::ButtonUp, 1, 1, SDL_BUTTON_LEFT, 0),
    Pointer(Kind::ButtonDown, 1, 1, SDL_BUTTON_LEFT, 2), Pointer(Kind::ButtonDown, 1, 1, SDL_BUTTON_LEFT, 3)},
   {"down 1,1 b1 c1", "up 1,1 b0 c1", "down 1,1 b1 c2", "down 1,1 b1 c2"}},
  {"motion_tells_the_buttons_held_afresh",
   {Pointer(Kind::ButtonDown, 1, 1, SDL_BUTTON_LEFT, 1), Pointer(Kind::Motion, 2, 2, 0, 0, 0),
    Pointer(Kind::ButtonDown, 2, 2, SDL_BUTTON_RIGHT, 1)},
   {"down 1,1 b1 c1", "moved 2,2 b0 c0", "down 2,2 b2 c1"}},
  {"wheel_counts_towards_the_user",
   {Wheel(1, SDL_MOUSEWHEEL_NORMAL, 30, 40), Wheel(-2, SDL_MOUSEWHEEL_NORMAL, 30, 41),
    Wheel(3, SDL_MOUSEWHEEL_FLIPPED, 30, 42), Wheel(0, SDL_MOUSEWHEEL_NORMAL, 30, 43)},
   {"wheel 30,40 -1", "wheel 30,41 2", "wheel 30,42 3"}},
};

class EventRuns : public ::testing::TestWithParam<RunCase> {};

// Comparing whole lists checks the number and order of the messages as well as their content.
TEST_P(EventRuns, GiveTheirMessagesInOrder)
{
  EXPECT_EQ(Translate(GetParam().events), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Input, EventRuns, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The translator has to remember the modifiers: the button events here carry none, yet the
// messages between the shift key's press and release must show shift held. The motion before the
// press and the one after the release show none.
TEST(InputTranslator, PointerMessagesCarryTheModifiersOfTheLastKeyEvent)
{
  kit::InputTranslator translator;
  const std::vector<BMessage> messages = Messages(
    translator,
    {Pointer(Kind::Motion, 1, 1), Key(Kind::KeyDown, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT),
     Pointer(Kind::ButtonDown, 1, 1, SDL_BUTTON_LEFT, 1), Text("x"), Pointer(Kind::ButtonUp, 1, 1, SDL_BUTTON_LEFT, 1),
     Key(Kind::KeyUp, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE), Pointer(Kind::Motion, 2, 2)});
  // Describe leaves the modifiers out, so they are paired with its line here.
  std::vector<std::pair<std::string, uint32>> seen;
  for (const BMessage& m : messages)
    seen.emplace_back(Describe(m), uint32(m.GetInt32("modifiers", -1)));
  const std::vector<std::pair<std::string, uint32>> expected{
    {"moved 1,1 b0 c0", kNone},   {"unmapped k75", kLeftShift}, {"down 1,1 b1 c1", kLeftShift},
    {"key x k0", kLeftShift},  // text without a key press of its own takes them too
    {"up 1,1 b0 c1", kLeftShift}, {"unmapped-up k75", kNone},   {"moved 2,2 b0 c0", kNone}};
  EXPECT_EQ(seen, expected);
}

// The press is at 1000 and the limit is 20000. A flush at 5000 finds it 4000 old and keeps it; one
// at 21000 finds it exactly 20000 old and gives it up, so reaching the limit is enough.
TEST(InputTranslator, KeyPressWaitsForItsTextOnlyUntilFlushed)
{
  kit::InputTranslator translator;
  EXPECT_TRUE(translator.Translate(Key(Kind::KeyDown, SDL_SCANCODE_A, SDLK_a), 1000).empty());
  EXPECT_TRUE(translator.HasPending());
  EXPECT_TRUE(translator.Flush(5000, 20000).empty()) << "4 ms old: its text may still come";
  const std::vector<BMessage> late = translator.Flush(21000, 20000);
  ASSERT_EQ(late.size(), 1u);
  // Given up without text, the letter becomes an unmapped key: its code 60 is known, but not what
  // it typed.
  EXPECT_EQ(Describe(late[0]), "unmapped k60");
  EXPECT_FALSE(translator.HasPending());
}

}  // namespace
