// The SDL display's input events turned into platform messages: SDL's scancodes, modifier and
// button bits and wheel direction in the kit's terms.
#include "kit/display/InputTranslator.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "kit/app/AppDefs.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Point.h"

namespace kit {
namespace {

// The raw key code (KeyMap.cpp) of each of SDL's scancodes the kit knows.
struct ScancodeKey {
  SDL_Scancode scancode;
  // No entry uses 0, which RawKeyForScancode returns for a key not in the table.
  int32 raw;
};

// The codes follow a key's place, not its letter: the key that types z on a German layout is
// SDL_SCANCODE_Y and gives 0x2c. Each scancode appears once, so the order of entries does not
// affect the result. Backslash and the non-US hash key share 0x33, so a raw code does not always
// lead back to one scancode.
const ScancodeKey kScancodes[] = {
  {SDL_SCANCODE_ESCAPE, 0x01},
  {SDL_SCANCODE_F1, 0x02}, {SDL_SCANCODE_F2, 0x03},
  {SDL_SCANCODE_F3, 0x04}, {SDL_SCANCODE_F4, 0x05},
  {SDL_SCANCODE_F5, 0x06}, {SDL_SCANCODE_F6, 0x07},
  {SDL_SCANCODE_F7, 0x08}, {SDL_SCANCODE_F8, 0x09},
  {SDL_SCANCODE_F9, 0x0a}, {SDL_SCANCODE_F10, 0x0b},
  {SDL_SCANCODE_F11, 0x0c}, {SDL_SCANCODE_F12, 0x0d},
  {SDL_SCANCODE_PRINTSCREEN, 0x0e}, {SDL_SCANCODE_SCROLLLOCK, 0x0f},
  {SDL_SCANCODE_PAUSE, 0x10},
  {SDL_SCANCODE_GRAVE, 0x11},
  {SDL_SCANCODE_1, 0x12}, {SDL_SCANCODE_2, 0x13}, {SDL_SCANCODE_3, 0x14}, {SDL_SCANCODE_4, 0x15},
  {SDL_SCANCODE_5, 0x16}, {SDL_SCANCODE_6, 0x17}, {SDL_SCANCODE_7, 0x18}, {SDL_SCANCODE_8, 0x19},
  {SDL_SCANCODE_9, 0x1a}, {SDL_SCANCODE_0, 0x1b},
  {SDL_SCANCODE_MINUS, 0x1c}, {SDL_SCANCODE_EQUALS, 0x1d},
  {SDL_SCANCODE_BACKSPACE, 0x1e},
  {SDL_SCANCODE_INSERT, 0x1f}, {SDL_SCANCODE_HOME, 0x20},
  {SDL_SCANCODE_PAGEUP, 0x21},
  {SDL_SCANCODE_NUMLOCKCLEAR, 0x22}, {SDL_SCANCODE_KP_DIVIDE, 0x23},
  {SDL_SCANCODE_KP_MULTIPLY, 0x24}, {SDL_SCANCODE_KP_MINUS, 0x25},
  {SDL_SCANCODE_TAB, 0x26},
  {SDL_SCANCODE_Q, 0x27}, {SDL_SCANCODE_W, 0x28}, {SDL_SCANCODE_E, 0x29}, {SDL_SCANCODE_R, 0x2a},
  {SDL_SCANCODE_T, 0x2b}, {SDL_SCANCODE_Y, 0x2c}, {SDL_SCANCODE_U, 0x2d}, {SDL_SCANCODE_I, 0x2e},
  {SDL_SCANCODE_O, 0x2f}, {SDL_SCANCODE_P, 0x30},
  {SDL_SCANCODE_LEFTBRACKET, 0x31}, {SDL_SCANCODE_RIGHTBRACKET, 0x32},
  {SDL_SCANCODE_BACKSLASH, 0x33},
  {SDL_SCANCODE_DELETE, 0x34}, {SDL_SCANCODE_END, 0x35},
  {SDL_SCANCODE_PAGEDOWN, 0x36},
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
  {SDL_SCANCODE_KP_1, 0x58}, {SDL_SCANCODE_KP_2, 0x59}, {SDL_SCANCODE_KP_3, 0x5a},
  {SDL_SCANCODE_KP_ENTER, 0x5b},
  {SDL_SCANCODE_LCTRL, 0x5c}, {SDL_SCANCODE_LALT, 0x5d},
  {SDL_SCANCODE_SPACE, 0x5e},
  {SDL_SCANCODE_RALT, 0x5f}, {SDL_SCANCODE_RCTRL, 0x60},
  {SDL_SCANCODE_LEFT, 0x61}, {SDL_SCANCODE_DOWN, 0x62},
  {SDL_SCANCODE_RIGHT, 0x63},
  {SDL_SCANCODE_KP_0, 0x64}, {SDL_SCANCODE_KP_PERIOD, 0x65},
  {SDL_SCANCODE_LGUI, 0x66}, {SDL_SCANCODE_RGUI, 0x67},
  {SDL_SCANCODE_APPLICATION, 0x68},
  {SDL_SCANCODE_NONUSBACKSLASH, 0x69},
};

int32 RawKeyForScancode(int32 scancode)
{
  for (const ScancodeKey& key : kScancodes)
    if (key.scancode == scancode)
      return key.raw;
  return 0;
}

// Platform modifiers from SDL's key modifier state.
uint32 ModifiersFor(uint16 mod)
{
  // A held modifier sets a general flag and one for its side, so a test for B_SHIFT_KEY matches
  // either Shift. Left Alt becomes Command, while right Alt, AltGr (KMOD_MODE) and the GUI keys
  // become Option. The locks have a single flag.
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

// The platform's buttons for SDL's button state mask.
int32 ButtonsFor(uint32 state)
{
  // The bits are translated one by one because SDL orders them left, middle, right. A mask of 5,
  // left and right held, gives primary and secondary; SDL's extra side buttons give nothing.
  int32 buttons = 0;
  if (state & SDL_BUTTON_LMASK)
    buttons |= B_PRIMARY_MOUSE_BUTTON;
  if (state & SDL_BUTTON_RMASK)
    buttons |= B_SECONDARY_MOUSE_BUTTON;
  if (state & SDL_BUTTON_MMASK)
    buttons |= B_TERTIARY_MOUSE_BUTTON;
  return buttons;
}

// A keyboard event in the kit's terms, for the key pairer.
KeyInput KeyFor(const BackendInput& input, uint32 modifiers)
{
  KeyInput key;
  // Text belongs to no key here: raw code, character, modifiers and repeat keep their KeyInput
  // defaults, and the modifiers argument goes unused.
  if (input.kind == BackendInput::Kind::Text) {
    key.kind = KeyInput::Kind::Text;
    key.text = input.text;
    return key;
  }
  key.kind = input.kind == BackendInput::Kind::KeyDown ? KeyInput::Kind::Down : KeyInput::Kind::Up;
  key.rawKey = RawKeyForScancode(input.scancode);
  // SDL's key code for a printable ASCII key is its unshifted character, so a gives 97. Return
  // (13), Delete (127) and ä (228) fall outside the range and give 0.
  key.character = input.keycode >= 32 && input.keycode < 127 ? input.keycode : 0;
  key.modifiers = modifiers;
  key.repeat = input.repeat;
  return key;
}

BMessage MouseMessage(uint32 what, const BackendInput& input, int32 clicks, int32 buttons, uint32 modifiers)
{
  BMessage message(what);
  message.AddPoint("screen_where", BPoint(float(input.x), float(input.y)));
  message.AddInt32("buttons", buttons);
  message.AddInt32("modifiers", int32(modifiers));
  message.AddInt32("clicks", clicks);
  return message;
}

}  // namespace

// Key, button and motion events leave state that later calls read, so events must come in order.
// Keys and text go through the pairer, which may hold a press back until its text arrives; pointer
// events yield their message at once and leave a waiting press alone.
std::vector<BMessage> InputTranslator::Translate(const BackendInput& input, bigtime_t now)
{
  using Kind = BackendInput::Kind;
  switch (input.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp:
      // Stored before feeding, so the press carries its own modifiers and later pointer messages
      // reuse them.
      fModifiers = ModifiersFor(input.keyModifiers);
      return fPairer.Feed(KeyFor(input, fModifiers), now);
    case Kind::Text:
      // keyModifiers belongs to key events; reading it here could clear a Shift that is still
      // held.
      return fPairer.Feed(KeyFor(input, fModifiers), now);
    case Kind::ButtonDown:
    case Kind::ButtonUp: {
      const bool down = input.kind == Kind::ButtonDown;
      // SDL_BUTTON turns button n into bit n - 1: right is 3, mask 4. With left held, pressing
      // right makes the state 1 | 4 = 5, and releasing it makes it 1 again. The state changes
      // before the message is built, so "buttons" leaves out a button just released.
      const uint32 mask = SDL_BUTTON(uint32(input.button));
      fButtonState = down ? fButtonState | mask : fButtonState & ~mask;
      // A third click in a row is sent as 2, and a count of 0 as 1.
      return {MouseMessage(down ? B_MOUSE_DOWN : B_MOUSE_UP, input, std::clamp(input.clicks, 1, 2),
                           ButtonsFor(fButtonState), fModifiers)};
    }
    case Kind::Motion:
      // Motion reports the whole button state, so it replaces the mask and corrects for a press or
      // release that never arrived.
      fButtonState = input.buttonState;
      return {MouseMessage(B_MOUSE_MOVED, input, 0, ButtonsFor(fButtonState), fModifiers)};
    case Kind::Wheel: {
      // SDL counts away from the user as positive; the kit counts towards the user.
      const float notches = float(input.wheelDirection == SDL_MOUSEWHEEL_FLIPPED ? input.wheelY : -input.wheelY);
      if (notches == 0)
        return {};
      // One notch away from the user (wheelY 1) gives -1, or 1 when the direction is flipped.
      BMessage message(B_MOUSE_WHEEL_CHANGED);
      message.AddPoint("screen_where", BPoint(float(input.x), float(input.y)));
      message.AddFloat("be:wheel_delta_y", notches);
      return {message};
    }
  }
  // Reached only for a kind outside the enum, as each case above returns.
  return {};
}

}  // namespace kit
