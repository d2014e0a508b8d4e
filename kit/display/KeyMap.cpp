#include "kit/display/KeyMap.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "kit/app/AppDefs.h"
#include "kit/interface/InterfaceDefs.h"

namespace kit {
namespace {

struct RawKey {
  SDL_Scancode scancode;
  int32 raw;
};

// Physical keys by their place on the keyboard; the text they type comes from the layout.
constexpr RawKey kRawKeys[] = {
  {SDL_SCANCODE_ESCAPE, 0x01},
  {SDL_SCANCODE_F1, 0x02}, {SDL_SCANCODE_F2, 0x03}, {SDL_SCANCODE_F3, 0x04}, {SDL_SCANCODE_F4, 0x05},
  {SDL_SCANCODE_F5, 0x06}, {SDL_SCANCODE_F6, 0x07}, {SDL_SCANCODE_F7, 0x08}, {SDL_SCANCODE_F8, 0x09},
  {SDL_SCANCODE_F9, 0x0a}, {SDL_SCANCODE_F10, 0x0b}, {SDL_SCANCODE_F11, 0x0c}, {SDL_SCANCODE_F12, 0x0d},
  {SDL_SCANCODE_PRINTSCREEN, 0x0e}, {SDL_SCANCODE_SCROLLLOCK, 0x0f}, {SDL_SCANCODE_PAUSE, 0x10},
  {SDL_SCANCODE_GRAVE, 0x11},
  {SDL_SCANCODE_1, 0x12}, {SDL_SCANCODE_2, 0x13}, {SDL_SCANCODE_3, 0x14}, {SDL_SCANCODE_4, 0x15},
  {SDL_SCANCODE_5, 0x16}, {SDL_SCANCODE_6, 0x17}, {SDL_SCANCODE_7, 0x18}, {SDL_SCANCODE_8, 0x19},
  {SDL_SCANCODE_9, 0x1a}, {SDL_SCANCODE_0, 0x1b},
  {SDL_SCANCODE_MINUS, 0x1c}, {SDL_SCANCODE_EQUALS, 0x1d}, {SDL_SCANCODE_BACKSPACE, 0x1e},
  {SDL_SCANCODE_INSERT, 0x1f}, {SDL_SCANCODE_HOME, 0x20}, {SDL_SCANCODE_PAGEUP, 0x21},
  {SDL_SCANCODE_NUMLOCKCLEAR, 0x22}, {SDL_SCANCODE_KP_DIVIDE, 0x23}, {SDL_SCANCODE_KP_MULTIPLY, 0x24},
  {SDL_SCANCODE_KP_MINUS, 0x25},
  {SDL_SCANCODE_TAB, 0x26},
  {SDL_SCANCODE_Q, 0x27}, {SDL_SCANCODE_W, 0x28}, {SDL_SCANCODE_E, 0x29}, {SDL_SCANCODE_R, 0x2a},
  {SDL_SCANCODE_T, 0x2b}, {SDL_SCANCODE_Y, 0x2c}, {SDL_SCANCODE_U, 0x2d}, {SDL_SCANCODE_I, 0x2e},
  {SDL_SCANCODE_O, 0x2f}, {SDL_SCANCODE_P, 0x30},
  {SDL_SCANCODE_LEFTBRACKET, 0x31}, {SDL_SCANCODE_RIGHTBRACKET, 0x32}, {SDL_SCANCODE_BACKSLASH, 0x33},
  {SDL_SCANCODE_DELETE, 0x34}, {SDL_SCANCODE_END, 0x35}, {SDL_SCANCODE_PAGEDOWN, 0x36},
  {SDL_SCANCODE_KP_7, 0x37}, {SDL_SCANCODE_KP_8, 0x38}, {SDL_SCANCODE_KP_9, 0x39}, {SDL_SCANCODE_KP_PLUS, 0x3a},
  {SDL_SCANCODE_CAPSLOCK, 0x3b},
  {SDL_SCANCODE_A, 0x3c}, {SDL_SCANCODE_S, 0x3d}, {SDL_SCANCODE_D, 0x3e}, {SDL_SCANCODE_F, 0x3f},
  {SDL_SCANCODE_G, 0x40}, {SDL_SCANCODE_H, 0x41}, {SDL_SCANCODE_J, 0x42}, {SDL_SCANCODE_K, 0x43},
  {SDL_SCANCODE_L, 0x44}, {SDL_SCANCODE_SEMICOLON, 0x45}, {SDL_SCANCODE_APOSTROPHE, 0x46},
  {SDL_SCANCODE_NONUSHASH, 0x33},
  {SDL_SCANCODE_RETURN, 0x47},
  {SDL_SCANCODE_KP_4, 0x48}, {SDL_SCANCODE_KP_5, 0x49}, {SDL_SCANCODE_KP_6, 0x4a},
  {SDL_SCANCODE_LSHIFT, 0x4b},
  {SDL_SCANCODE_Z, 0x4c}, {SDL_SCANCODE_X, 0x4d}, {SDL_SCANCODE_C, 0x4e}, {SDL_SCANCODE_V, 0x4f},
  {SDL_SCANCODE_B, 0x50}, {SDL_SCANCODE_N, 0x51}, {SDL_SCANCODE_M, 0x52},
  {SDL_SCANCODE_COMMA, 0x53}, {SDL_SCANCODE_PERIOD, 0x54}, {SDL_SCANCODE_SLASH, 0x55},
  {SDL_SCANCODE_RSHIFT, 0x56}, {SDL_SCANCODE_UP, 0x57},
  {SDL_SCANCODE_KP_1, 0x58}, {SDL_SCANCODE_KP_2, 0x59}, {SDL_SCANCODE_KP_3, 0x5a}, {SDL_SCANCODE_KP_ENTER, 0x5b},
  {SDL_SCANCODE_LCTRL, 0x5c}, {SDL_SCANCODE_LALT, 0x5d}, {SDL_SCANCODE_SPACE, 0x5e},
  {SDL_SCANCODE_RALT, 0x5f}, {SDL_SCANCODE_RCTRL, 0x60},
  {SDL_SCANCODE_LEFT, 0x61}, {SDL_SCANCODE_DOWN, 0x62}, {SDL_SCANCODE_RIGHT, 0x63},
  {SDL_SCANCODE_KP_0, 0x64}, {SDL_SCANCODE_KP_PERIOD, 0x65},
  {SDL_SCANCODE_LGUI, 0x66}, {SDL_SCANCODE_RGUI, 0x67}, {SDL_SCANCODE_APPLICATION, 0x68},
  {SDL_SCANCODE_NONUSBACKSLASH, 0x69},
};

// The platform byte of a key that produces no printable character; 0 for other keys.
uint8 ControlByte(SDL_Scancode scancode)
{
  switch (scancode) {
    case SDL_SCANCODE_BACKSPACE: return B_BACKSPACE;
    case SDL_SCANCODE_TAB: return B_TAB;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return B_ENTER;
    case SDL_SCANCODE_ESCAPE: return B_ESCAPE;
    case SDL_SCANCODE_LEFT: return B_LEFT_ARROW;
    case SDL_SCANCODE_RIGHT: return B_RIGHT_ARROW;
    case SDL_SCANCODE_UP: return B_UP_ARROW;
    case SDL_SCANCODE_DOWN: return B_DOWN_ARROW;
    case SDL_SCANCODE_DELETE: return B_DELETE;
    case SDL_SCANCODE_HOME: return B_HOME;
    case SDL_SCANCODE_END: return B_END;
    case SDL_SCANCODE_PAGEUP: return B_PAGE_UP;
    case SDL_SCANCODE_PAGEDOWN: return B_PAGE_DOWN;
    case SDL_SCANCODE_INSERT: return B_INSERT;
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_PAUSE: return B_FUNCTION_KEY;
    default:
      if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return B_FUNCTION_KEY;
      return 0;
  }
}

bool IsModifierKey(SDL_Scancode scancode)
{
  switch (scancode) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_APPLICATION:
      return true;
    default:
      return false;
  }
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

BMessage StrokeMessage(bool down, int32 scancode, int32 keycode, uint16 mod, bool repeat, const char* text,
                       bigtime_t when)
{
  const auto code = SDL_Scancode(scancode);
  const int32 raw = RawKeyForScancode(scancode);
  const uint32 mods = ModifiersFromSDL(mod);
  if (IsModifierKey(code))
    return Unmapped(down, raw, mods, when);
  if (const uint8 control = ControlByte(code))
    return Mapped(down, raw, mods, std::string(1, char(control)), when, repeat);
  if (text && *text)
    return Mapped(down, raw, mods, text, when, repeat);
  // No text: with Control (or Alt) held the layout types nothing, but the key still means its
  // letter. Without them a key that typed nothing is a dead key or the like: unmapped.
  if ((mods & (B_CONTROL_KEY | B_COMMAND_KEY)) && keycode >= 32 && keycode < 127) {
    char c = char(keycode);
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
  for (const RawKey& key : kRawKeys)
    if (key.scancode == scancode)
      return key.raw;
  return 0;
}

bool IsNonTextKey(int32 scancode)
{
  const auto code = SDL_Scancode(scancode);
  return IsModifierKey(code) || ControlByte(code) != 0;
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

BMessage KeyMessageFor(const SDL_Event& event, const char* text, bigtime_t when)
{
  const SDL_KeyboardEvent& key = event.key;
  return StrokeMessage(event.type == SDL_KEYDOWN, key.keysym.scancode, key.keysym.sym, key.keysym.mod,
                       key.repeat != 0, text, when);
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

std::vector<BMessage> KeyPairer::Feed(const SDL_Event& event, bigtime_t when)
{
  std::vector<BMessage> out;
  switch (event.type) {
    case SDL_KEYDOWN: {
      out = Flush();
      const SDL_Keysym& sym = event.key.keysym;
      fModifiers = ModifiersFromSDL(sym.mod);
      // A held modifier repeats in SDL; a repeated framing key would start a second barcode.
      if (event.key.repeat && IsModifierKey(sym.scancode))
        break;
      const bool controlHeld = (sym.mod & KMOD_CTRL) != 0;
      if (IsNonTextKey(sym.scancode) || controlHeld) {
        out.push_back(KeyMessageFor(event, nullptr, when));
        break;
      }
      fPending = Stroke{sym.scancode, sym.sym, sym.mod, when, event.key.repeat != 0};
      break;
    }
    case SDL_TEXTINPUT:
      if (fPending) {
        const Stroke stroke = *fPending;
        fPending.reset();
        out.push_back(StrokeMessage(true, stroke.scancode, stroke.keycode, stroke.mod, stroke.repeat,
                                    event.text.text, stroke.when));
      } else {
        out = TextMessagesFor(event.text.text, fModifiers, when);
      }
      break;
    case SDL_KEYUP: {
      out = Flush();
      const SDL_Keysym& sym = event.key.keysym;
      fModifiers = ModifiersFromSDL(sym.mod);
      out.push_back(KeyMessageFor(event, nullptr, when));
      break;
    }
    default:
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
    out.push_back(StrokeMessage(true, stroke.scancode, stroke.keycode, stroke.mod, stroke.repeat, nullptr, stroke.when));
  }
  return out;
}

}  // namespace kit
