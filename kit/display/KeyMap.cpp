// The table of keys the kit knows, and turning key presses and their text into key messages.

#include "kit/display/KeyMap.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "kit/app/AppDefs.h"
#include "kit/interface/InterfaceDefs.h"

namespace kit {
namespace {

// Every key the kit knows, by its place on the keyboard: SDL's scancode, the raw key code the
// screens see, what a German layout types with it unshifted (for keys whose text the headless
// display has to make up), the platform byte of a key without printable text, and whether it
// is a modifier key.
struct KeyDef {
  SDL_Scancode scancode;
  int32 raw;
  const char* german = nullptr;
  uint8 control = 0;
  bool modifier = false;
};

const KeyDef kKeys[] = {
  {SDL_SCANCODE_ESCAPE, 0x01, nullptr, B_ESCAPE},
  {SDL_SCANCODE_F1, 0x02, nullptr, B_FUNCTION_KEY}, {SDL_SCANCODE_F2, 0x03, nullptr, B_FUNCTION_KEY},
  {SDL_SCANCODE_F3, 0x04, nullptr, B_FUNCTION_KEY}, {SDL_SCANCODE_F4, 0x05, nullptr, B_FUNCTION_KEY},
  {SDL_SCANCODE_F5, 0x06, nullptr, B_FUNCTION_KEY}, {SDL_SCANCODE_F6, 0x07, nullptr, B_FUNCTION_KEY},
  {SDL_SCANCODE_F7, 0x08, nullptr, B_FUNCTION_KEY}, {SDL_SCANCODE_F8, 0x09, nullptr, B_FUNCTION_KEY},
  {SDL_SCANCODE_F9, 0x0a, nullptr, B_FUNCTION_KEY}, {SDL_SCANCODE_F10, 0x0b, nullptr, B_FUNCTION_KEY},
  {SDL_SCANCODE_F11, 0x0c, nullptr, B_FUNCTION_KEY}, {SDL_SCANCODE_F12, 0x0d, nullptr, B_FUNCTION_KEY},
  {SDL_SCANCODE_PRINTSCREEN, 0x0e, nullptr, B_FUNCTION_KEY}, {SDL_SCANCODE_SCROLLLOCK, 0x0f, nullptr, 0, true},
  {SDL_SCANCODE_PAUSE, 0x10, nullptr, B_FUNCTION_KEY},
  {SDL_SCANCODE_GRAVE, 0x11},
  {SDL_SCANCODE_1, 0x12, "1"}, {SDL_SCANCODE_2, 0x13, "2"}, {SDL_SCANCODE_3, 0x14, "3"}, {SDL_SCANCODE_4, 0x15, "4"},
  {SDL_SCANCODE_5, 0x16, "5"}, {SDL_SCANCODE_6, 0x17, "6"}, {SDL_SCANCODE_7, 0x18, "7"}, {SDL_SCANCODE_8, 0x19, "8"},
  {SDL_SCANCODE_9, 0x1a, "9"}, {SDL_SCANCODE_0, 0x1b, "0"},
  {SDL_SCANCODE_MINUS, 0x1c, "\xc3\x9f"}, {SDL_SCANCODE_EQUALS, 0x1d},
  {SDL_SCANCODE_BACKSPACE, 0x1e, nullptr, B_BACKSPACE},
  {SDL_SCANCODE_INSERT, 0x1f, nullptr, B_INSERT}, {SDL_SCANCODE_HOME, 0x20, nullptr, B_HOME},
  {SDL_SCANCODE_PAGEUP, 0x21, nullptr, B_PAGE_UP},
  {SDL_SCANCODE_NUMLOCKCLEAR, 0x22, nullptr, 0, true}, {SDL_SCANCODE_KP_DIVIDE, 0x23},
  {SDL_SCANCODE_KP_MULTIPLY, 0x24}, {SDL_SCANCODE_KP_MINUS, 0x25},
  {SDL_SCANCODE_TAB, 0x26, nullptr, B_TAB},
  {SDL_SCANCODE_Q, 0x27, "q"}, {SDL_SCANCODE_W, 0x28, "w"}, {SDL_SCANCODE_E, 0x29, "e"}, {SDL_SCANCODE_R, 0x2a, "r"},
  {SDL_SCANCODE_T, 0x2b, "t"}, {SDL_SCANCODE_Y, 0x2c, "z"}, {SDL_SCANCODE_U, 0x2d, "u"}, {SDL_SCANCODE_I, 0x2e, "i"},
  {SDL_SCANCODE_O, 0x2f, "o"}, {SDL_SCANCODE_P, 0x30, "p"},
  {SDL_SCANCODE_LEFTBRACKET, 0x31, "\xc3\xbc"}, {SDL_SCANCODE_RIGHTBRACKET, 0x32, "+"},
  {SDL_SCANCODE_BACKSLASH, 0x33},
  {SDL_SCANCODE_DELETE, 0x34, nullptr, B_DELETE}, {SDL_SCANCODE_END, 0x35, nullptr, B_END},
  {SDL_SCANCODE_PAGEDOWN, 0x36, nullptr, B_PAGE_DOWN},
  {SDL_SCANCODE_KP_7, 0x37}, {SDL_SCANCODE_KP_8, 0x38}, {SDL_SCANCODE_KP_9, 0x39}, {SDL_SCANCODE_KP_PLUS, 0x3a},
  {SDL_SCANCODE_CAPSLOCK, 0x3b, nullptr, 0, true},
  {SDL_SCANCODE_A, 0x3c, "a"}, {SDL_SCANCODE_S, 0x3d, "s"}, {SDL_SCANCODE_D, 0x3e, "d"}, {SDL_SCANCODE_F, 0x3f, "f"},
  {SDL_SCANCODE_G, 0x40, "g"}, {SDL_SCANCODE_H, 0x41, "h"}, {SDL_SCANCODE_J, 0x42, "j"}, {SDL_SCANCODE_K, 0x43, "k"},
  {SDL_SCANCODE_L, 0x44, "l"}, {SDL_SCANCODE_SEMICOLON, 0x45, "\xc3\xb6"}, {SDL_SCANCODE_APOSTROPHE, 0x46, "\xc3\xa4"},
  {SDL_SCANCODE_NONUSHASH, 0x33, "#"},
  {SDL_SCANCODE_RETURN, 0x47, nullptr, B_ENTER},
  {SDL_SCANCODE_KP_4, 0x48}, {SDL_SCANCODE_KP_5, 0x49}, {SDL_SCANCODE_KP_6, 0x4a},
  {SDL_SCANCODE_LSHIFT, 0x4b, nullptr, 0, true},
  {SDL_SCANCODE_Z, 0x4c, "y"}, {SDL_SCANCODE_X, 0x4d, "x"}, {SDL_SCANCODE_C, 0x4e, "c"}, {SDL_SCANCODE_V, 0x4f, "v"},
  {SDL_SCANCODE_B, 0x50, "b"}, {SDL_SCANCODE_N, 0x51, "n"}, {SDL_SCANCODE_M, 0x52, "m"},
  {SDL_SCANCODE_COMMA, 0x53, ","}, {SDL_SCANCODE_PERIOD, 0x54, "."}, {SDL_SCANCODE_SLASH, 0x55, "-"},
  {SDL_SCANCODE_RSHIFT, 0x56, nullptr, 0, true}, {SDL_SCANCODE_UP, 0x57, nullptr, B_UP_ARROW},
  {SDL_SCANCODE_KP_1, 0x58}, {SDL_SCANCODE_KP_2, 0x59}, {SDL_SCANCODE_KP_3, 0x5a},
  {SDL_SCANCODE_KP_ENTER, 0x5b, nullptr, B_ENTER},
  {SDL_SCANCODE_LCTRL, 0x5c, nullptr, 0, true}, {SDL_SCANCODE_LALT, 0x5d, nullptr, 0, true},
  {SDL_SCANCODE_SPACE, 0x5e, " "},
  {SDL_SCANCODE_RALT, 0x5f, nullptr, 0, true}, {SDL_SCANCODE_RCTRL, 0x60, nullptr, 0, true},
  {SDL_SCANCODE_LEFT, 0x61, nullptr, B_LEFT_ARROW}, {SDL_SCANCODE_DOWN, 0x62, nullptr, B_DOWN_ARROW},
  {SDL_SCANCODE_RIGHT, 0x63, nullptr, B_RIGHT_ARROW},
  {SDL_SCANCODE_KP_0, 0x64}, {SDL_SCANCODE_KP_PERIOD, 0x65},
  {SDL_SCANCODE_LGUI, 0x66, nullptr, 0, true}, {SDL_SCANCODE_RGUI, 0x67, nullptr, 0, true},
  {SDL_SCANCODE_APPLICATION, 0x68, nullptr, 0, true},
  {SDL_SCANCODE_NONUSBACKSLASH, 0x69, "<"},
};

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
  message.AddInt8("byte", int8(bytes.empty() ? 0 : bytes[0]));
  message.AddInt32("raw_char", bytes.size() == 1 ? int32(uint8(bytes[0])) : 0);
  if (repeat)
    message.AddInt32("be:key_repeat", 1);
  return message;
}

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
    char c = char(character);
    if ((mods & B_SHIFT_KEY) && c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
    return Mapped(down, raw, mods, std::string(1, c), when, repeat);
  }
  return Unmapped(down, raw, mods, when);
}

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

BMessage MakeKeyMessage(uint32 what, int32 rawKey, const char* bytes, uint32 modifiers, bigtime_t when)
{
  if (what == B_UNMAPPED_KEY_DOWN || what == B_UNMAPPED_KEY_UP)
    return Unmapped(what == B_UNMAPPED_KEY_DOWN, rawKey, modifiers, when);
  return Mapped(what == B_KEY_DOWN, rawKey, modifiers, bytes ? bytes : "", when, false);
}

int32 RawKeyForScancode(int32 scancode)
{
  for (const KeyDef& key : kKeys)
    if (key.scancode == scancode)
      return key.raw;
  return 0;
}

int32 RawKeyForGermanText(const std::string& text)
{
  std::string lower = text;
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
  for (const KeyDef& key : kKeys)
    if (key.control == byte)
      return key.raw;
  return RawKeyForGermanText(std::string(1, char(byte)));
}

bool IsNonTextKey(int32 raw)
{
  return IsModifierKey(raw) || ControlByte(raw) != 0;
}

uint32 ModifiersFromSDL(uint16 mod)
{
  uint32 m = 0;
  if (mod & KMOD_LSHIFT)
    m |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
  if (mod & KMOD_RSHIFT)
    m |= B_SHIFT_KEY | B_RIGHT_SHIFT_KEY;
  if (mod & KMOD_LCTRL)
    m |= B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
  if (mod & KMOD_RCTRL)
    m |= B_CONTROL_KEY | B_RIGHT_CONTROL_KEY;
  if (mod & KMOD_LALT)
    m |= B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
  if (mod & (KMOD_RALT | KMOD_MODE))
    m |= B_OPTION_KEY | B_RIGHT_OPTION_KEY;
  if (mod & KMOD_LGUI)
    m |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
  if (mod & KMOD_RGUI)
    m |= B_OPTION_KEY | B_RIGHT_OPTION_KEY;
  if (mod & KMOD_CAPS)
    m |= B_CAPS_LOCK;
  if (mod & KMOD_NUM)
    m |= B_NUM_LOCK;
  return m;
}

BMessage KeyMessageFor(const KeyInput& key, const char* text, bigtime_t when)
{
  return StrokeMessage(key.kind == KeyInput::Kind::Down, key.rawKey, key.character, key.modifiers, key.repeat, text,
                       when);
}

std::vector<BMessage> TextMessagesFor(const char* text, uint32 modifiers, bigtime_t when)
{
  std::vector<BMessage> messages;
  if (!text)
    return messages;
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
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
      out = Flush();
      fModifiers = key.modifiers;
      // A held modifier repeats; a repeated framing key would start a second barcode.
      if (key.repeat && IsModifierKey(key.rawKey))
        break;
      const bool controlHeld = (key.modifiers & B_CONTROL_KEY) != 0;
      if (IsNonTextKey(key.rawKey) || controlHeld) {
        out.push_back(KeyMessageFor(key, nullptr, when));
        break;
      }
      fPending = Stroke{key.rawKey, key.character, key.modifiers, when, key.repeat};
      break;
    }
    case KeyInput::Kind::Text:
      if (fPending) {
        const Stroke stroke = *fPending;
        fPending.reset();
        out.push_back(StrokeMessage(true, stroke.rawKey, stroke.character, stroke.modifiers, stroke.repeat,
                                    key.text.c_str(), stroke.when));
      } else {
        out = TextMessagesFor(key.text.c_str(), fModifiers, when);
      }
      break;
    case KeyInput::Kind::Up:
      out = Flush();
      fModifiers = key.modifiers;
      out.push_back(KeyMessageFor(key, nullptr, when));
      break;
  }
  return out;
}

std::vector<BMessage> KeyPairer::Flush(bigtime_t now, bigtime_t maxAge)
{
  std::vector<BMessage> out;
  if (fPending && (maxAge <= 0 || now - fPending->when >= maxAge)) {
    const Stroke stroke = *fPending;
    fPending.reset();
    out.push_back(
      StrokeMessage(true, stroke.rawKey, stroke.character, stroke.modifiers, stroke.repeat, nullptr, stroke.when));
  }
  return out;
}

}  // namespace kit
