// The table of keys the kit knows, and turning key presses and their text into key messages.

#include "kit/display/KeyMap.h"

#include <cstring>

#include "kit/app/AppDefs.h"
#include "kit/interface/InterfaceDefs.h"

namespace kit {
namespace {

// Every key the kit knows, by its raw key code (its place on the keyboard), row by row: what a
// German layout types with it unshifted (for keys whose text the headless display has to make
// up), the platform byte of a key without printable text, and whether it is a modifier key.
// Which key of the keyboard each raw code is, the display backend's own code tells
// (InputTranslatorSDL.cpp).
struct KeyDef {
  int32 raw;
  // UTF-8, so an umlaut takes two bytes. Null leaves the key out of the search by text, as with
  // the keypad keys.
  const char* german = nullptr;
  // Zero means the key has no such byte.
  uint8 control = 0;
  bool modifier = false;
};

const KeyDef kKeys[] = {
  // Escape, F1 to F12, print, scroll lock, pause.
  {0x01, nullptr, B_ESCAPE},
  {0x02, nullptr, B_FUNCTION_KEY}, {0x03, nullptr, B_FUNCTION_KEY}, {0x04, nullptr, B_FUNCTION_KEY},
  {0x05, nullptr, B_FUNCTION_KEY}, {0x06, nullptr, B_FUNCTION_KEY}, {0x07, nullptr, B_FUNCTION_KEY},
  {0x08, nullptr, B_FUNCTION_KEY}, {0x09, nullptr, B_FUNCTION_KEY}, {0x0a, nullptr, B_FUNCTION_KEY},
  {0x0b, nullptr, B_FUNCTION_KEY}, {0x0c, nullptr, B_FUNCTION_KEY}, {0x0d, nullptr, B_FUNCTION_KEY},
  {0x0e, nullptr, B_FUNCTION_KEY}, {0x0f, nullptr, 0, true}, {0x10, nullptr, B_FUNCTION_KEY},
  // ^, the digits, sharp s, acute, backspace; insert, home, page up; num lock, keypad / * -.
  {0x11},
  {0x12, "1"}, {0x13, "2"}, {0x14, "3"}, {0x15, "4"}, {0x16, "5"},
  {0x17, "6"}, {0x18, "7"}, {0x19, "8"}, {0x1a, "9"}, {0x1b, "0"},
  {0x1c, "\xc3\x9f"}, {0x1d},
  {0x1e, nullptr, B_BACKSPACE},
  {0x1f, nullptr, B_INSERT}, {0x20, nullptr, B_HOME}, {0x21, nullptr, B_PAGE_UP},
  {0x22, nullptr, 0, true}, {0x23}, {0x24}, {0x25},
  // Tab, Q to P (Z where the US layout has Y), u umlaut, +, #; delete, end, page down; keypad 7 8 9 +.
  {0x26, nullptr, B_TAB},
  {0x27, "q"}, {0x28, "w"}, {0x29, "e"}, {0x2a, "r"}, {0x2b, "t"},
  {0x2c, "z"}, {0x2d, "u"}, {0x2e, "i"}, {0x2f, "o"}, {0x30, "p"},
  {0x31, "\xc3\xbc"}, {0x32, "+"}, {0x33, "#"},
  {0x34, nullptr, B_DELETE}, {0x35, nullptr, B_END}, {0x36, nullptr, B_PAGE_DOWN},
  {0x37}, {0x38}, {0x39}, {0x3a},
  // Caps lock, A to L, o umlaut, a umlaut, return; keypad 4 5 6.
  {0x3b, nullptr, 0, true},
  {0x3c, "a"}, {0x3d, "s"}, {0x3e, "d"}, {0x3f, "f"}, {0x40, "g"},
  {0x41, "h"}, {0x42, "j"}, {0x43, "k"}, {0x44, "l"},
  {0x45, "\xc3\xb6"}, {0x46, "\xc3\xa4"},
  {0x47, nullptr, B_ENTER},
  {0x48}, {0x49}, {0x4a},
  // Left shift, Y to M, comma, full stop, minus, right shift, up; keypad 1 2 3, enter.
  {0x4b, nullptr, 0, true},
  {0x4c, "y"}, {0x4d, "x"}, {0x4e, "c"}, {0x4f, "v"}, {0x50, "b"}, {0x51, "n"}, {0x52, "m"},
  {0x53, ","}, {0x54, "."}, {0x55, "-"},
  {0x56, nullptr, 0, true}, {0x57, nullptr, B_UP_ARROW},
  {0x58}, {0x59}, {0x5a},
  {0x5b, nullptr, B_ENTER},
  // Left control (the scanner's framing key), left alt, space, right alt, right control, left,
  // down, right; keypad 0 and its comma.
  {0x5c, nullptr, 0, true}, {0x5d, nullptr, 0, true},
  {0x5e, " "},
  {0x5f, nullptr, 0, true}, {0x60, nullptr, 0, true},
  {0x61, nullptr, B_LEFT_ARROW}, {0x62, nullptr, B_DOWN_ARROW}, {0x63, nullptr, B_RIGHT_ARROW},
  {0x64}, {0x65},
  // The two system keys, the menu key, and < (left of Y).
  {0x66, nullptr, 0, true}, {0x67, nullptr, 0, true}, {0x68, nullptr, 0, true},
  {0x69, "<"},
};

// Raw code 0 stands for "no known key" throughout, so it must never be given to a table entry.
const KeyDef* KeyByRaw(int32 raw)
{
  if (raw == 0)
    return nullptr;
  for (const KeyDef& key : kKeys)
    if (key.raw == raw)
      return &key;
  return nullptr;
}

bool IsModifierKey(int32 raw)
{
  const KeyDef* key = KeyByRaw(raw);
  return key && key->modifier;
}

uint8 ControlByte(int32 raw)
{
  const KeyDef* key = KeyByRaw(raw);
  return key ? key->control : 0;
}

// Carries no text fields at all, so receivers can't mistake the key for a typed character.
BMessage Unmapped(bool down, int32 raw, uint32 mods, bigtime_t when)
{
  BMessage message(down ? B_UNMAPPED_KEY_DOWN : B_UNMAPPED_KEY_UP);
  message.AddInt64("when", when);
  message.AddInt32("key", raw);
  message.AddInt32("modifiers", int32(mods));
  return message;
}

BMessage Mapped(bool down, int32 raw, uint32 mods, const std::string& bytes, bigtime_t when, bool repeat)
{
  BMessage message(down ? B_KEY_DOWN : B_KEY_UP);
  message.AddInt64("when", when);
  message.AddInt32("key", raw);
  message.AddInt32("modifiers", int32(mods));
  message.AddString("bytes", bytes.c_str());
  // Only the first byte, and signed: for "ß" (0xc3 0x9f) the field holds -61, and the whole
  // character is in "bytes".
  message.AddInt8("byte", int8(bytes.empty() ? 0 : bytes[0]));
  // Set for single-byte text only; longer characters and empty text give 0.
  message.AddInt32("raw_char", bytes.size() == 1 ? int32(uint8(bytes[0])) : 0);
  // The field is present only on repeats, so its absence means a first press.
  if (repeat)
    message.AddInt32("be:key_repeat", 1);
  return message;
}

// The order of the tests is the rule: modifier keys are unmapped whatever else is known, a
// platform byte wins over any text that came along, and text wins over the key's plain character.
BMessage StrokeMessage(bool down, int32 raw, int32 character, uint32 mods, bool repeat, const char* text,
                       bigtime_t when)
{
  if (IsModifierKey(raw))
    return Unmapped(down, raw, mods, when);
  if (const uint8 control = ControlByte(raw))
    return Mapped(down, raw, mods, std::string(1, char(control)), when, repeat);
  if (text && *text)
    return Mapped(down, raw, mods, text, when, repeat);
  // No text: with Control (or Alt) held the layout types nothing, but the key still means its
  // letter. Without them a key that typed nothing is a dead key or the like: unmapped.
  if ((mods & (B_CONTROL_KEY | B_COMMAND_KEY)) && character >= 32 && character < 127) {
    // The character itself is sent, not a control code: Control with C gives "c", and with Shift
    // held as well "C".
    char c = char(character);
    if ((mods & B_SHIFT_KEY) && c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
    return Mapped(down, raw, mods, std::string(1, c), when, repeat);
  }
  return Unmapped(down, raw, mods, when);
}

// Reads the length from the lead byte: 0xc3 gives 2, 0xe2 gives 3, 0xf0 gives 4. A stray
// continuation byte or an invalid lead counts as 1, so a caller stepping by the result always
// moves forward.
size_t CharacterLength(unsigned char lead)
{
  if (lead < 0x80)
    return 1;
  if ((lead >> 5) == 0x6)
    return 2;
  if ((lead >> 4) == 0xe)
    return 3;
  if ((lead >> 3) == 0x1e)
    return 4;
  return 1;
}

}  // namespace

// Builds exactly the message asked for, without the choices StrokeMessage makes. Unmapped messages
// ignore `bytes`; for mapped ones null counts as empty text.
BMessage MakeKeyMessage(uint32 what, int32 rawKey, const char* bytes, uint32 modifiers, bigtime_t when)
{
  if (what == B_UNMAPPED_KEY_DOWN || what == B_UNMAPPED_KEY_UP)
    return Unmapped(what == B_UNMAPPED_KEY_DOWN, rawKey, modifiers, when);
  return Mapped(what == B_KEY_DOWN, rawKey, modifiers, bytes ? bytes : "", when, false);
}

// Finds the key by what it types unshifted, so "z" gives 0x2c, the key SDL names Y. Text that
// needs Shift, such as "!", is not in the table and gives 0.
int32 RawKeyForGermanText(const std::string& text)
{
  std::string lower = text;
  // Folds single ASCII capitals only: "A" finds the key of "a", but a two-byte "Ä" stays as it is
  // and finds none.
  if (lower.size() == 1 && lower[0] >= 'A' && lower[0] <= 'Z')
    lower[0] = char(lower[0] - 'A' + 'a');
  for (const KeyDef& key : kKeys)
    if (key.german && lower == key.german)
      return key.raw;
  return 0;
}

int32 RawKeyForByte(uint8 byte)
{
  if (byte == B_FUNCTION_KEY)
    return 0;  // which function key is in the message's "key", not in its byte
  // Platform bytes are tried first; a printable byte falls through to the text search, so a space
  // ends at 0x5e.
  for (const KeyDef& key : kKeys)
    if (key.control == byte)
      return key.raw;
  return RawKeyForGermanText(std::string(1, char(byte)));
}

// Feed uses this to tell which keys need not wait for a text event.
bool IsNonTextKey(int32 raw)
{
  return IsModifierKey(raw) || ControlByte(raw) != 0;
}

BMessage KeyMessageFor(const KeyInput& key, const char* text, bigtime_t when)
{
  return StrokeMessage(key.kind == KeyInput::Kind::Down, key.rawKey, key.character, key.modifiers, key.repeat, text,
                       when);
}

// Makes one key-down per character, with raw key 0 because no key press is known for the text.
// "aß" gives two messages, the second with two bytes.
std::vector<BMessage> TextMessagesFor(const char* text, uint32 modifiers, bigtime_t when)
{
  std::vector<BMessage> messages;
  if (!text)
    return messages;
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    // A sequence cut off at the end of the text is shortened to the bytes that are left, so the
    // copy never reads past the terminator.
    const size_t n = std::min(CharacterLength(static_cast<unsigned char>(text[i])), length - i);
    const std::string character(text + i, n);
    i += n;
    // Control characters have keys of their own; text input never stands for them.
    if (n == 1 && (uint8(character[0]) < 32 || character[0] == 127))
      continue;
    messages.push_back(Mapped(true, 0, modifiers, character, when, false));
  }
  return messages;
}

std::vector<BMessage> KeyPairer::Feed(const KeyInput& key, bigtime_t when)
{
  std::vector<BMessage> out;
  switch (key.kind) {
    case KeyInput::Kind::Down: {
      // The new press proves that the held one typed nothing, so that one goes out first and the
      // order is kept. With a dead accent followed by E, the accent leaves here as unmapped, and
      // the text "é" then pairs with E.
      out = Flush();
      fModifiers = key.modifiers;
      // A held modifier repeats; a repeated framing key would start a second barcode.
      if (key.repeat && IsModifierKey(key.rawKey))
        break;
      const bool controlHeld = (key.modifiers & B_CONTROL_KEY) != 0;
      // These strokes are complete without text, since Control keeps the layout from typing. Alt
      // strokes do wait below, and get their letter when they are flushed.
      if (IsNonTextKey(key.rawKey) || controlHeld) {
        out.push_back(KeyMessageFor(key, nullptr, when));
        break;
      }
      // At most one stroke is ever held, because the flush above has emptied the slot. If no
      // further event comes, only a call to Flush releases it.
      fPending = Stroke{key.rawKey, key.character, key.modifiers, when, key.repeat};
      break;
    }
    case KeyInput::Kind::Text:
      if (fPending) {
        const Stroke stroke = *fPending;
        fPending.reset();
        // The message carries the time and modifiers of the press, not those of the later text
        // event. All of the text goes into this one message.
        out.push_back(StrokeMessage(true, stroke.rawKey, stroke.character, stroke.modifiers, stroke.repeat,
                                    key.text.c_str(), stroke.when));
      } else {
        // Text without a held press, as from an input method, takes the modifiers last seen on a
        // key event.
        out = TextMessagesFor(key.text.c_str(), fModifiers, when);
      }
      break;
    case KeyInput::Kind::Up:
      // A press still held must be sent before its release, or the receiver would see the key go
      // up before it went down.
      out = Flush();
      fModifiers = key.modifiers;
      out.push_back(KeyMessageFor(key, nullptr, when));
      break;
  }
  return out;
}

// Releases a held stroke that got no text. With a maxAge of 500, a stroke from time 1000 stays at
// 1400 and goes at 1500; a maxAge of 0 or less releases it at once.
std::vector<BMessage> KeyPairer::Flush(bigtime_t now, bigtime_t maxAge)
{
  std::vector<BMessage> out;
  if (fPending && (maxAge <= 0 || now - fPending->when >= maxAge)) {
    // Copied first, because the reset destroys the held stroke.
    const Stroke stroke = *fPending;
    fPending.reset();
    out.push_back(
      StrokeMessage(true, stroke.rawKey, stroke.character, stroke.modifiers, stroke.repeat, nullptr, stroke.when));
  }
  return out;
}

}  // namespace kit
